#pragma once
// A fresh folder under $TMPDIR (or /tmp) for one test, removed with everything in it, so that
// test cases running in parallel never share a path.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

class TempFolder {
  public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qmv-test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            FPath = pattern;
        }
    }
    ~TempFolder() {
        if (FPath.empty()) {
            return;
        }
        std::error_code ignored;
        // A test may leave read-only folders behind; give them back their write permission first.
        for (auto it = std::filesystem::recursive_directory_iterator(FPath, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
            }
        }
        std::filesystem::remove_all(FPath, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Valid() const { return !FPath.empty(); }
    const std::string& Path() const { return FPath; }
    std::string operator/(const std::string& name) const { return FPath + "/" + name; }

  private:
    std::string FPath;
};
