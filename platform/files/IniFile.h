#pragma once
// An INI file on disk, read and written a key at a time; nothing is kept open between calls.
// The first read takes the whole file at once (platform/RegularFile.h: a regular file of at
// most MaxIniFileBytes, else EFileRefused) and later reads look in what it took, until a write
// through the same object: every read of one object sees one version of the file, whole, even
// when the file is replaced meanwhile, and a load of many keys reads the file once. Since a
// read may take the snapshot, one object is not for two threads at once.
// What a line means, where a write puts its line and what stays of the file are the rules of
// IniText.h: lines may end CR LF, LF or CR, a UTF-8 byte-order mark is skipped and kept, and a
// UTF-16 LE file with its mark is read as text and written back as UTF-16 LE with its mark.
//
// Each write replaces the file: a temporary file beside it (mkostemp), flushed, then renamed
// over it, keeping the file's permission bits and following symbolic links to their target, so
// that a failure or a crash leaves the old file or the new one. A TIniBatch gathers several
// writes into one such replace.

#include <memory>
#include <string>
#include <vector>

namespace platform {

class TIniText;

// The largest INI file read or rewritten: every INI file of the programs is a song or a recovery
// copy, a few kilobytes, and a bigger one is not theirs.
inline constexpr std::size_t MaxIniFileBytes = std::size_t{1} << 20;

// Who the file is for. Shared: the writes follow a symbolic link to its target and keep the
// file's permission bits (a song). Private: the file is the path itself, in a folder of the
// program's own: a link there is refused by reads and writes alike (never followed), and a
// write makes a file of mode 0600 (a recovery copy).
enum class TIniAccess { Shared, Private };

class TIniFile {
  public:
    explicit TIniFile(std::string fileName, TIniAccess access = TIniAccess::Shared);

    const std::string& FileName() const { return FFileName; }

    // The value under section and key with one pair of enclosing double quotes removed, at most
    // its first 2047 bytes; defaultValue when the file, the section or the key is missing.
    // Writes held by a batch count as made. Raises EFileRefused (RegularFile.h) when the path
    // names something that is no regular file, a file over MaxIniFileBytes or one that cannot
    // be read.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

    // Writes value under section and key, or holds the write while a batch is open. Raises
    // EIniFileException "Unable to write to <path>" when the file cannot be written, and for
    // names and values that could not be read back: a line break or a NUL anywhere, a section
    // holding "]", a key that starts with ";" or "[" or holds "=", and, in a UTF-16 file, text
    // that is not valid UTF-8.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

    // Takes the section out of the file, its header and all its lines, as a write of no key
    // does to a private profile; or holds the erase while a batch is open. The rest of the file
    // stays byte for byte. A file without the section is left as it was, not written. Raises
    // EIniFileException "Unable to write to <path>" when the file cannot be written.
    void EraseSection(const std::string& section);

  private:
    friend class TIniBatch;
    struct THeldWrite {
        std::string Section;
        std::string Key;
        std::string Value;
        bool Erase = false; // of the whole section; key and value unused
    };

    // False when the line cannot be written in the file's encoding.
    static bool Apply(TIniText& text, const THeldWrite& write);
    // Applies writes, in order, to the file as it now stands, with one replace; none when they
    // are all erases of sections the file does not hold.
    void Update(const std::vector<THeldWrite>& writes);
    // The file as the first read after construction or after the last write found it.
    const TIniText* Snapshot() const;

    std::string FFileName;
    TIniAccess FAccess;
    // Taken by the first read; shared by copies of the object, so that they read one version.
    mutable std::shared_ptr<const TIniText> FSnapshot;
    mutable bool FSnapshotTaken = false;
    bool FHolding = false;
    std::vector<THeldWrite> FHeld;
};

// While a batch lives, the writes made through its TIniFile are held instead of made; Commit
// makes them all with one replace of the file, so that the file on disk holds either none of
// them or all. A batch that ends without a Commit drops them and leaves the file as it was. One
// batch at a time per object: opening a second one raises std::logic_error.
class TIniBatch {
  public:
    explicit TIniBatch(TIniFile& ini);
    ~TIniBatch();
    TIniBatch(const TIniBatch&) = delete;
    TIniBatch& operator=(const TIniBatch&) = delete;

    // Makes the held writes and erases, as WriteString and EraseSection would one by one, and ends
    // the holding. Raises EIniFileException "Unable to write to <path>" when the file cannot be
    // written; the file then stays as it was.
    void Commit();

  private:
    TIniFile& FIni;
};

} // namespace platform
