#pragma once
// An INI file on disk, read and written one key at a time; nothing is kept open between calls.
// Section and key names compare without regard to case (ASCII), blanks around names and values
// are ignored when reading, lines may end LF or CR LF, a line starting with ";" is a comment, and
// the first section and the first key of a name count. A write replaces the key's line in place,
// or adds the key after the last non-blank line of its section, or appends the section at the
// end of the file, or creates the file; every other line stays byte for byte, and the lines it
// writes end CR LF. Each write replaces the file atomically (a temporary file beside it, flushed,
// then renamed over it, keeping the file's permission bits and following symbolic links to their
// target), so a failure or a crash leaves the old file or the new one.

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
