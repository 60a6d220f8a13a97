#pragma once
// An INI file on disk, read and written one key at a time. Section and key names compare without
// regard to case. A write replaces the key's line in place, or appends the key at the end of its
// section, or appends the section at the end of the file, or creates the file; every other line
// stays byte for byte, and lines end CR LF. Each write replaces the file atomically (a temporary
// file beside it, flushed, then renamed over it, keeping the file's permissions and following a
// symbolic link to its target), so a failure or a crash leaves the old file or the new one.

#include <string>

namespace platform {

class TIniFile {
  public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return FFileName; }

    // The value under section and key with one pair of enclosing double quotes removed, at most
    // its first 2047 characters; defaultValue when the file, the section or the key is missing.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

    // Writes value under section and key. Raises EIniFileException "Unable to write to <path>"
    // when the file cannot be written, and for a section, key or value that would carry a line
    // break into the file.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

  private:
    std::string FFileName;
};

} // namespace platform
