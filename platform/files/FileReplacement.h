#pragma once
// Replacing a file so that it appears whole or not at all: the one way the project writes its
// files (song files, WAV exports, the programs' outputs).
//
// The bytes go to a new file beside the target (mkostemp, so ours alone), which is flushed and
// then renamed over the target; the folder is flushed last, so that the rename survives a power
// loss. A path that is a symbolic link, or a chain of them, replaces the file the chain ends at
// (which need not exist yet), and the links keep pointing at it. The new file keeps the
// permission bits of the file it replaces, or gets those that the umask gives a new file. A
// replacement that fails, or is abandoned before Commit, removes its temporary file and leaves
// the target as it was.
//
// Refused: a target that is there but is no regular file (a folder, a device, a FIFO: a rename
// over it would take its place) and a target that the process may not write (a rename needs no
// right to the file itself, so a read-only file would be replaced without this check).
//
// Every failure raises std::system_error whose what() reads "cannot write 'PATH': REASON" (PATH
// as given, REASON from strerror), or "cannot write to standard output: REASON".

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace platform {

class FileReplacement {
  public:
    // What the path "-" names: a file of that name, or standard output, which is written
    // directly (it cannot be replaced) for the command-line programs.
    enum class Dash { File, StandardOutput };
    // What a symbolic link at the path is to the replacement. Follow: as above. Replace: the
    // path itself is the file, for a folder of the program's own; a link there is refused
    // (ELOOP) rather than followed, and the new file has mode 0600 whatever the old one had.
    enum class Links { Follow, Replace };

    // Follows the links (or not), checks the target and creates the temporary file beside it.
    explicit FileReplacement(std::string path, Dash dash = Dash::File, Links links = Links::Follow);
    // Removes the temporary file unless Commit has put it in place.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The file that Commit replaces, links followed; empty for standard output.
    const std::string& Target() const { return FTarget; }

    void Write(const void* data, std::size_t size);
    // Gives the new file the mode, flushes it, renames it over the target and flushes the
    // folder. A failure to flush the folder is no failure: the file is in place by then.
    void Commit();

  private:
    [[noreturn]] void Fail(int error) const;

    std::string FPath;
    std::string FTarget;
    std::string FTemporary;
    mode_t FMode = 0;
    int FFd = -1;
    bool FToStandardOutput = false;
};

// Replaces path with the size bytes at data in one replacement.
void ReplaceFile(const std::string& path, const void* data, std::size_t size,
                 FileReplacement::Dash dash = FileReplacement::Dash::File);

} // namespace platform
