#pragma once
// DOS drives and paths on the host file system, the way a compatibility layer maps them.
//
// A drive table maps letters to host directories (default C: = the user's home, Z: = /;
// PICTAVO_DRIVES replaces it, e.g. "C=/home/me;D=/media/usb;Z=/"). A DOS path such as
// C:\PICTURES\bird.bmp resolves component by component, case-insensitively where the exact name is
// missing. Each drive keeps a current directory, as DOS does; the process's working directory
// chooses the current drive at start.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

enum class DriveKind { Fixed, Removable, Remote, CdRom, RamDisk };

struct Drive {
    char letter;                // upper case
    std::filesystem::path root;  // host directory
    DriveKind kind;
    std::string volumeName;      // a removable drive's volume label; empty for none
};

class DriveTable {
public:
    // The table from PICTAVO_DRIVES, or the default one.
    static DriveTable FromEnvironment();
    // Entries like "C=/home/me;Z=/"; kinds from the entry's suffix ",removable" / ",remote" /
    // ",cdrom" / ",ram" (default fixed).
    static DriveTable Parse(std::string_view spec);

    const std::vector<Drive>& Drives() const { return drives_; }
    const Drive* Find(char letter) const;  // any case

private:
    // False (and nothing added) when the letter is taken already: the first entry wins.
    bool Add(char letter, const std::filesystem::path& root, DriveKind kind);

    std::vector<Drive> drives_;
};

// The table in force for the process; tests replace it.
DriveTable& Drives();
void SetDrives(DriveTable table);

// DOS path -> host path. Relative paths and drive-relative paths ("C:foo", "\foo", "foo") use
// the current drive and that drive's current directory. Throws base::EInOutError naming the path
// when the drive is not mapped. Missing components are kept as written (the file may be created).
std::filesystem::path ResolveDosPath(std::string_view dosPath);

// Host path -> DOS path on the drive with the longest matching root ("C:\PICTURES\bird.bmp").
// Empty when no drive holds it.
std::string HostToDosPath(const std::filesystem::path& host);

// The user's home directory ($HOME, else the password entry's); empty when neither is known.
std::filesystem::path HomeDirectory();

// The DOS path of the running executable (its host path through HostToDosPath).
std::string ExecutableDosPath();

// Current drive and per-drive current directories ("C:\PICTURES", root "C:\").
char CurrentDrive();
void SetCurrentDrive(char letter);
std::string CurrentDirectory(char drive);  // throws EInOutError for an unmapped drive
// Checks that the directory exists and is readable (EInOutError otherwise), then makes it the
// drive's current directory and its drive the current drive. Returns the normalised DOS path.
std::string ChangeDirectory(std::string_view dosPath);

// Name masks: one or more patterns separated by ';', '*' and '?' wildcards, case-insensitive.
bool MatchesMask(std::string_view name, std::string_view mask);

// A mask made ready once for the names of a folder: its patterns split and folded, and the
// commonest kind ("*.BMP": a star, then letters only) matched by comparing the name's end.
// Matches as MatchesMask does, without allocating.
class NameMask {
public:
    explicit NameMask(std::string_view mask);
    bool Matches(std::string_view name) const;

private:
    struct Pattern {
        std::string text;  // folded
        bool starThenLiteral;
    };
    std::vector<Pattern> patterns_;
};

// The order of names in the file and directory lists: ASCII letters compared without case, names
// that differ only in case in byte order (so the order never depends on the directory's).
bool NameLessIgnoreCase(std::string_view a, std::string_view b);
// Sorts names into that order, each name's sort key made once rather than its letters folded at
// every comparison.
void SortNamesIgnoreCase(std::vector<std::string>& names);
// Copies of names in that order.
std::vector<std::string> SortedNamesIgnoreCase(const std::vector<std::string_view>& names);

struct DirectoryEntry {
    std::string name;
    bool isDirectory;
};
// The entries of a directory (no "." or "..", no names beginning with "."), in no given order.
// Throws EInOutError "I/O error N" with the detail "<path>: Permission denied" / "No such
// directory" etc. longRead, when
// set, is called once while the read goes on, as soon as it has met many entries (so that the
// caller may show that it is busy).
std::vector<DirectoryEntry> ListDirectory(std::string_view dosPath, const std::function<void()>& longRead = {});

} // namespace win
