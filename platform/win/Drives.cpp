/*
 * Turns DOS paths into host paths and back through a table of lettered drives. One process-wide
 * State holds the table, the current drive and each drive's current directory, all filled on first
 * use. LocateDosPath and LocateHost both yield a DosLocation, a drive plus the names below its
 * root, which Host() and Dos() then write out in either notation. Failures reach the caller as
 * EInOutError through ThrowIoError, except in the host-to-DOS direction, where an empty string
 * means that no drive holds the path.
 */
#include "platform/win/Drives.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Text.h"
#include "platform/win/DosPath.h"
#include "platform/win/VolumeLabel.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace win {

namespace fs = std::filesystem;

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Parse drops the whole entry when this gives no kind, so an unknown suffix never falls back to a
// fixed drive.
std::optional<DriveKind> KindNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, DriveKind> kKinds[] = {
        {"fixed", DriveKind::Fixed}, {"removable", DriveKind::Removable},
        {"remote", DriveKind::Remote}, {"cdrom", DriveKind::CdRom}, {"ram", DriveKind::RamDisk}};
    for (const auto& [kindName, kind] : kKinds)
        if (EqualsIgnoreCase(name, kindName))
            return kind;
    return std::nullopt;
}

// Roots are kept with their symbolic links resolved, so that the working directory and
// /proc/self/exe (which the kernel gives resolved) fall on the drive that holds them.
fs::path NormalRoot(const fs::path& root)
{
    std::error_code error;
    // Only the part that exists is resolved, so a root that is not there yet still gives a usable
    // path; on an error the root stays as written.
    fs::path resolved = fs::weakly_canonical(root, error);
    fs::path normal = (error ? root : resolved).lexically_normal();
    // A trailing slash counts as an empty last component, which MatchRoot would fail to find in a
    // host path. "/" has no relative part and is left alone.
    if (normal.has_relative_path() && !normal.has_filename())
        normal = normal.parent_path();  // "/a/b/" -> "/a/b"
    return normal;
}

// The class library reports a failed directory or drive operation as its input/output error,
// "I/O error N" with the runtime's code for what went wrong; the path and the host's reason go
// below it, as for a file.
enum class IoCode { PathNotFound = 3, AccessDenied = 5, InvalidDrive = 15, DiskReadError = 100, DriveNotReady = 152 };

[[noreturn]] void ThrowIoError(IoCode code, std::string detail)
{
    throw base::EInOutError("I/O error " + std::to_string(static_cast<int>(code)), std::move(detail));
}

// Host errors without a case of their own are reported as a disk read error, 100.
IoCode IoCodeOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return IoCode::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return IoCode::AccessDenied;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
        return IoCode::DriveNotReady;
    default:
        return IoCode::DiskReadError;
    }
}

std::string NotMapped(char letter)
{
    return std::string("Drive ") + letter + ": is not mapped";
}

// The reference points into the table's vector, so it holds only until SetDrives puts another
// table in place.
const Drive& DriveOrThrow(char letter, std::string_view dosPath)
{
    if (const Drive* drive = Drives().Find(letter))
        return *drive;
    std::string detail = NotMapped(FoldCase(letter));
    if (!dosPath.empty())
        detail += " (" + std::string(dosPath) + ")";
    ThrowIoError(IoCode::InvalidDrive, detail);
}

// The drive with the longest root that holds the (absolute, normal) host path.
std::optional<DosLocation> MatchRoot(const fs::path& host)
{
    const Drive* best = nullptr;
    std::ptrdiff_t bestDepth = -1;
    for (const Drive& drive : Drives().Drives()) {
        // Compares whole components, not characters: the root /home/me holds /home/me/pics but not
        // /home/meg.
        auto [rootEnd, hostAt] = std::mismatch(drive.root.begin(), drive.root.end(), host.begin(), host.end());
        if (rootEnd != drive.root.end())
            continue;
        std::ptrdiff_t depth = std::distance(drive.root.begin(), drive.root.end());
        // With C=/home/me and Z=/, the host path /home/me/pics matches Z at depth 1 and C at depth
        // 3 ("/", "home", "me"), so C wins and "pics" is left as the name. At equal depth the
        // lower letter stays, since the drives are sorted.
        if (depth > bestDepth) {
            best = &drive;
            bestDepth = depth;
        }
    }
    if (!best)
        return std::nullopt;
    DosLocation location{best->letter, best->root, {}};
    auto it = host.begin();
    std::advance(it, bestDepth);
    // Skips the empty component that a trailing slash leaves, as a DosLocation's names are never
    // empty.
    for (; it != host.end(); ++it)
        if (!it->empty())
            location.names.push_back(it->string());
    return location;
}

std::optional<DosLocation> LocateHost(const fs::path& host)
{
    std::error_code error;
    fs::path absolute = fs::absolute(host, error);
    if (error)
        return std::nullopt;
    // The path as written is tried first, so a symbolic link below a root keeps its own name in
    // the DOS path instead of its target's.
    if (auto location = MatchRoot(absolute.lexically_normal()))
        return location;
    // A path through a symbolic link to somewhere inside a drive.
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error)
        return std::nullopt;
    return MatchRoot(resolved);
}

// The process-wide drive state. Built on first use (never during static initialisation); the
// current drive and directory come from the working directory at that moment.
struct State {
    std::optional<DriveTable> table;
    bool started = false;
    // Zero while no drive is mapped; CurrentDrive turns that into an exception.
    char currentDrive = 0;
    std::map<char, std::vector<std::string>> currentNames;  // absent: the drive's root
};

State& RawState()
{
    static State state;
    return state;
}

// Functions that read or change the current drive or directories come through here; Drives() uses
// RawState instead, as the table is needed while this start is still under way.
State& StartedState()
{
    State& state = RawState();
    if (state.started)
        return state;
    state.started = true;
    std::error_code error;
    fs::path cwd = fs::current_path(error);
    if (!error)
        if (auto location = LocateHost(cwd)) {
            state.currentDrive = location->letter;
            state.currentNames[location->letter] = std::move(location->names);
            return state;
        }
    // The working directory is unknown or on no drive: the lowest letter becomes current, at its
    // root.
    if (!Drives().Drives().empty())
        state.currentDrive = Drives().Drives().front().letter;
    return state;
}

std::vector<std::string> CurrentNames(char letter)
{
    const State& state = StartedState();
    auto it = state.currentNames.find(letter);
    return it == state.currentNames.end() ? std::vector<std::string>{} : it->second;
}

// The entry's name as it is on disk: the exact name when it exists, else the first (in byte
// order) that matches without case, else the name as written.
std::string OnDiskName(const fs::path& dir, std::string_view name)
{
    std::string exact(name);
    struct stat status;
    // lstat does not follow links, so a link whose target is gone still counts as an existing
    // name.
    if (::lstat((dir / exact).c_str(), &status) == 0)
        return exact;
    DirHandle handle(::opendir(dir.c_str()));
    if (!handle)
        return exact;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(handle.get())) {
        std::string_view candidate = entry->d_name;
        // Taking the least name makes the result independent of the directory's order: with
        // "Bird.bmp" and "BIRD.BMP" on disk, "bird.bmp" finds "BIRD.BMP".
        if (EqualsIgnoreCase(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    return best ? *best : exact;
}

} // namespace

// Growing and sorting the vector moves its drives, so pointers from Find do not outlast an Add.
// MatchRoot and StartedState rely on the order by letter.
bool DriveTable::Add(char letter, const fs::path& root, DriveKind kind)
{
    letter = FoldCase(letter);
    if (Find(letter))
        return false;
    fs::path normal = NormalRoot(root);
    const bool mediaDrive = kind == DriveKind::Removable || kind == DriveKind::CdRom;
    drives_.push_back({letter, normal, kind, mediaDrive ? VolumeLabel(normal) : std::string()});
    std::sort(drives_.begin(), drives_.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return true;
}

// An entry that is malformed is passed over and the others still count; the result may be an empty
// table.
DriveTable DriveTable::Parse(std::string_view spec)
{
    DriveTable table;
    while (!spec.empty()) {
        std::size_t end = spec.find(';');
        std::string_view entry = spec.substr(0, end);
        spec = end == std::string_view::npos ? std::string_view{} : spec.substr(end + 1);

        if (entry.size() < 3 || !IsAsciiLetter(entry[0]) || entry[1] != '=')
            continue;
        std::string_view root = entry.substr(2);
        DriveKind kind = DriveKind::Fixed;
        // The text after the last comma must name a kind, so a root that contains a comma needs
        // one spelled out: "D=/media/a,b" is dropped, while "D=/media/a,b,fixed" maps /media/a,b.
        if (std::size_t comma = root.rfind(','); comma != std::string_view::npos) {
            std::optional<DriveKind> named = KindNamed(root.substr(comma + 1));
            if (!named)
                continue;
            kind = *named;
            root = root.substr(0, comma);
        }
        if (root.empty() || root.find('\0') != std::string_view::npos || !fs::path(root).is_absolute())
            continue;
        table.Add(entry[0], fs::path(root), kind);
    }
    return table;
}

DriveTable DriveTable::FromEnvironment()
{
    if (const char* spec = std::getenv("PICTAVO_DRIVES"); spec && *spec) {
        DriveTable table = Parse(spec);
        // A specification without one usable entry counts as none, and the default table applies.
        if (!table.drives_.empty())
            return table;
    }
    DriveTable table;
    const fs::path home = HomeDirectory();
    // With no home known, C and Z share the root "/", and host paths then come back on C.
    table.Add('C', home.empty() ? fs::path("/") : home, DriveKind::Fixed);
    table.Add('Z', "/", DriveKind::Fixed);
    return table;
}

const Drive* DriveTable::Find(char letter) const
{
    letter = FoldCase(letter);
    auto it = std::find_if(drives_.begin(), drives_.end(), [letter](const Drive& d) { return d.letter == letter; });
    return it == drives_.end() ? nullptr : &*it;
}

DriveTable& Drives()
{
    State& state = RawState();
    if (!state.table)
        state.table = DriveTable::FromEnvironment();
    return *state.table;
}

// The whole state is reset, since the current directories belong to the old table's drives. The
// next use takes the current drive from the working directory again.
void SetDrives(DriveTable table)
{
    State& state = RawState();
    state = State{};
    state.table = std::move(table);
}

fs::path DosLocation::Host() const
{
    fs::path host = root;
    // Appending an absolute name would replace the root; names hold no '/', so this cannot happen.
    for (const std::string& name : names)
        host /= name;
    return host;
}

std::string DosLocation::Dos() const
{
    std::string dos = std::string(1, letter) + ":";
    if (names.empty())
        return dos + "\\";
    for (const std::string& name : names)
        dos += "\\" + name;
    return dos;
}

// With C:\PICTURES current, "..\MUSIC\a.mid" starts from the names [PICTURES], drops that one at
// "..", then adds MUSIC and a.mid, giving C:\MUSIC\a.mid. "C:" alone gives the drive's current
// directory.
DosLocation LocateDosPath(std::string_view dosPath)
{
    // Host calls would take the path to end at the zero byte and so act on a different file.
    if (std::size_t nul = dosPath.find('\0'); nul != std::string_view::npos)
        ThrowIoError(IoCode::PathNotFound, std::string(dosPath.substr(0, nul)) + ": Invalid file name");
    std::string_view rest = dosPath;
    char letter;
    if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == ':') {
        letter = FoldCase(rest[0]);
        rest.remove_prefix(2);
    } else {
        letter = CurrentDrive();
    }
    const Drive& drive = DriveOrThrow(letter, dosPath);

    DosLocation location{drive.letter, drive.root, {}};
    if (rest.empty() || !IsSeparator(rest.front()))
        location.names = CurrentNames(drive.letter);
    while (!rest.empty()) {
        auto separator = std::find_if(rest.begin(), rest.end(), IsSeparator);
        std::string_view name(rest.begin(), separator);
        // The last name has no separator after it, so its size plus one would pass the end.
        rest.remove_prefix(std::min(rest.size(), name.size() + 1));
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            if (!location.names.empty())
                location.names.pop_back();  // the root's parent is the root, as in DOS
            continue;
        }
        // Looked up in the directory found so far, so the names before it already have their
        // on-disk spelling.
        location.names.push_back(OnDiskName(location.Host(), name));
    }
    return location;
}

void ThrowHostError(const std::string& dosPath, int error)
{
    const char* reason = error == ENOENT ? "No such directory" : std::strerror(error);
    ThrowIoError(IoCodeOf(error), dosPath + ": " + reason);
}

fs::path ResolveDosPath(std::string_view dosPath)
{
    return LocateDosPath(dosPath).Host();
}

std::string HostToDosPath(const fs::path& host)
{
    std::optional<DosLocation> location = LocateHost(host);
    return location ? location->Dos() : std::string{};
}

std::string ExecutableDosPath()
{
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string{} : HostToDosPath(exe);
}

char CurrentDrive()
{
    char letter = StartedState().currentDrive;
    if (letter == 0)
        ThrowIoError(IoCode::InvalidDrive, "No drive is mapped");
    return letter;
}

void SetCurrentDrive(char letter)
{
    State& state = StartedState();
    // An unmapped letter throws before the assignment, leaving the current drive as it was. The
    // drive's own current directory is kept.
    state.currentDrive = DriveOrThrow(letter, {}).letter;
}

std::string CurrentDirectory(char drive)
{
    const Drive& mapped = DriveOrThrow(drive, {});
    return DosLocation{mapped.letter, mapped.root, CurrentNames(mapped.letter)}.Dos();
}

std::string ChangeDirectory(std::string_view dosPath)
{
    // Started before anything is stored: an absolute path with a letter does not start the state
    // by itself, and a later start would overwrite the change.
    State& state = StartedState();
    DosLocation location = LocateDosPath(dosPath);
    fs::path host = location.Host();
    std::string shown = location.Dos();
    struct stat status;
    if (::stat(host.c_str(), &status) != 0)
        ThrowHostError(shown, errno);
    if (!S_ISDIR(status.st_mode))
        ThrowHostError(shown, ENOTDIR);
    // Listing needs read permission and entering needs search permission, both tested for the
    // effective user. Nothing in the state has changed up to here, so a failure keeps the old
    // directory.
    if (::faccessat(AT_FDCWD, host.c_str(), R_OK | X_OK, AT_EACCESS) != 0)
        ThrowHostError(shown, errno);
    state.currentDrive = location.letter;
    state.currentNames[location.letter] = std::move(location.names);
    return shown;
}

fs::path HomeDirectory()
{
    // A relative HOME is ignored, as a drive's root has to be absolute.
    if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute())
        return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && fs::path(user->pw_dir).is_absolute())
        return user->pw_dir;
    return {};
}

} // namespace win
