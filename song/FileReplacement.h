#pragma once
// Writing a file so that it appears whole or not at all: the bytes go to a new file beside the
// target (a name from mkostemp in the same folder), which replaces the target by a rename only
// once every byte has been written. A replacement that is abandoned, or fails, removes its
// temporary file and leaves the target as it was. The path "-" names standard output, written
// directly.
//
// Every failure raises std::system_error whose message reads "cannot write 'PATH': REASON" (the
// reason from strerror), or "cannot write to standard output: REASON".

#include <cstddef>
#include <string>

class FileReplacement {
  public:
    // Creates the temporary file beside path.
    explicit FileReplacement(std::string path);
    // Removes the temporary file unless Commit has put it in place.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void Write(const void* data, std::size_t size);
    // Flushes the file to the disk and renames it over the target, with the permissions a new
    // file gets from the umask.
    void Commit();

  private:
    [[noreturn]] void Fail(int error);

    std::string FPath;
    std::string FTemporary;
    int FFd = -1;
    bool FToStandardOutput = false;
};
