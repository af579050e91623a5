#include "platform/win/Profile.h"

#include "platform/base/Exceptions.h"
#include "platform/base/FileDescriptor.h"
#include "platform/win/Drives.h"
#include "platform/win/ProfileFile.h"
#include "platform/win/TextCut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace win {
namespace fs = std::filesystem;
namespace {

// ---- the files on the host

enum class LoadStatus { Loaded, Missing, Unreadable, TooLarge };

struct LoadedFile {
    LoadStatus status = LoadStatus::Missing;
    std::string bytes;
    std::string failure;  // why it is unreadable or too large
};

std::string TooLargeReason(std::uintmax_t size)
{
    return "the file is too large to read (" + std::to_string(size) + " bytes; the limit is " +
           std::to_string(ProfileFile::kMaxBytes) + ")";
}

LoadedFile LoadFile(const fs::path& path)
{
    // Non-blocking, so that a FIFO in the file's place cannot stall the program; it is refused below.
    base::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {LoadStatus::Missing, {}, {}};
        return {LoadStatus::Unreadable, {}, std::strerror(errno)};
    }
    struct stat status;
    if (::fstat(fd.Get(), &status) != 0)
        return {LoadStatus::Unreadable, {}, std::strerror(errno)};
    if (!S_ISREG(status.st_mode))
        return {LoadStatus::Unreadable, {}, "it is not a file"};
    if (static_cast<std::uintmax_t>(status.st_size) > ProfileFile::kMaxBytes)
        return {LoadStatus::TooLarge, {}, TooLargeReason(static_cast<std::uintmax_t>(status.st_size))};

    LoadedFile file{LoadStatus::Loaded, {}, {}};
    file.bytes.reserve(static_cast<std::size_t>(status.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
        if (got == 0)
            return file;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {LoadStatus::Unreadable, {}, std::strerror(errno)};
        // The file may have grown since fstat.
        if (file.bytes.size() + static_cast<std::size_t>(got) > ProfileFile::kMaxBytes)
            return {LoadStatus::TooLarge, {}, TooLargeReason(file.bytes.size() + static_cast<std::size_t>(got))};
        file.bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

// false, with errno saying why, when the bytes could not all be written.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// The name of the temporary files of saves to target: ".<name>.<pid>-<serial>.tmp". The name is
// kept within the host's name length limit, whatever the target's is.
std::string TemporaryPrefix(const fs::path& target)
{
    return "." + target.filename().string().substr(0, 200) + ".";
}

bool IsTemporaryName(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix) || !name.ends_with(".tmp"))
        return false;
    name = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    const std::size_t dash = name.find('-');
    auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(name.substr(0, dash)) && digits(name.substr(dash + 1));
}

// When this process started, on the clock of file times; nullopt when the system does not say.
// Worked out afresh each time: a forked child is a new program with its own start.
std::optional<struct timespec> ProcessStart()
{
    std::FILE* stat = std::fopen("/proc/self/stat", "re");
    if (!stat)
        return std::nullopt;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    // The command name in parentheses may hold anything; the fields after it are numbers.
    const char* fields = read ? std::strrchr(line, ')') : nullptr;
    unsigned long long ticks = 0;
    if (!fields || std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                               &ticks) != 1)
        return std::nullopt;
    struct timespec now, sinceBoot;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
        return std::nullopt;
    const long hertz = ::sysconf(_SC_CLK_TCK);
    const long double age = (sinceBoot.tv_sec + sinceBoot.tv_nsec / 1e9L) - static_cast<long double>(ticks) / hertz;
    const long double start = (now.tv_sec + now.tv_nsec / 1e9L) - age;
    struct timespec at;
    at.tv_sec = static_cast<time_t>(start);
    at.tv_nsec = static_cast<long>((start - at.tv_sec) * 1e9L);
    return at;
}

// A save killed before its rename leaves its temporary file behind. Those that are older than
// this program belong to no save still running here and are removed, at every save and at the
// first read of the file (the settings' restore at start); newer ones may be another copy's save
// in progress.
void RemoveStaleTemporaries(const fs::path& target)
{
    const std::optional<struct timespec> start = ProcessStart();
    if (!start)
        return;
    const std::string prefix = TemporaryPrefix(target);
    std::error_code error;
    for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        struct stat status;
        if (!IsTemporaryName(name, prefix) || ::lstat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        const bool older = status.st_mtim.tv_sec < start->tv_sec ||
                           (status.st_mtim.tv_sec == start->tv_sec && status.st_mtim.tv_nsec < start->tv_nsec);
        if (older)
            ::unlink(it->path().c_str());
    }
}

void RemoveStaleTemporariesOnce(const fs::path& target)
{
    static std::mutex mutex;
    static std::set<fs::path> done;
    const std::lock_guard lock(mutex);
    if (done.insert(target).second)
        RemoveStaleTemporaries(target);
}

// A new, empty file beside the target with a name no other writer uses; -1 (errno set) when the
// directory refuses it.
int CreateTemporaryBeside(const fs::path& target, mode_t mode, fs::path& created)
{
    static std::atomic<unsigned> serial{0};
    const std::string prefix = TemporaryPrefix(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = target.parent_path() /
                  (prefix + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp");
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void SyncDirectory(const fs::path& directory)
{
    base::FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        ::fsync(fd.Get());
}

// Replaces the target by a file holding bytes, atomically: the new text goes into a temporary
// file beside it, reaches the disk, and is renamed over the target. Returns why it failed, empty
// on success.
std::string ReplaceFile(const fs::path& target, std::string_view bytes)
{
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return "it is not a file";
    // A read-only file stays as it is, as it does on Windows (a rename would not ask it). One that
    // nobody may write is read-only for root too, as the read-only attribute is for Windows'
    // administrators.
    if (exists && (old.st_mode & 0222) == 0)
        return std::strerror(EACCES);
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return std::strerror(errno);

    fs::path temporary;
    // A new file gets the usual permissions (the umask applies); an old one keeps its own.
    base::FileDescriptor fd(CreateTemporaryBeside(target, exists ? 0600 : 0666, temporary));
    if (fd.Get() < 0)
        return std::strerror(errno);
    const bool written = (!exists || ::fchmod(fd.Get(), old.st_mode & 07777) == 0) &&
                         WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0 && fd.Close() &&
                         ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!written) {
        const std::string reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        return reason;
    }
    SyncDirectory(target.parent_path());
    return {};
}

// A symbolic link to the settings file stays one: the file it names is replaced.
fs::path FollowLinks(const fs::path& path)
{
    std::error_code error;
    if (fs::is_symlink(path, error)) {
        fs::path real = fs::canonical(path, error);
        if (!error)
            return real;
    }
    return path;
}

fs::path Normal(const fs::path& path)
{
    fs::path normal = path.lexically_normal();
    return normal.has_filename() || normal == normal.root_path() ? normal : normal.parent_path();
}

// ---- file names

bool IsBareName(std::string_view name)
{
    return name.find_first_of("\\/") == std::string_view::npos && !(name.size() >= 2 && name[1] == ':');
}

// The host file a profile file name stands for; nullopt when it names none.
std::optional<fs::path> HostFileOf(std::string_view fileName)
{
    if (fileName.empty() || fileName == "." || fileName == "..")
        return std::nullopt;
    try {
        if (!IsBareName(fileName))
            return ResolveDosPath(fileName);
        const fs::path directory = WindowsDirectoryHostPath();
        if (directory.empty())
            return std::nullopt;
        // Through its DOS path, where a drive holds it, so that the name's case does not matter.
        const std::string dos = HostToDosPath(directory);
        if (dos.empty())
            return directory / std::string(fileName);
        return ResolveDosPath(dos + (dos.ends_with('\\') ? "" : "\\") + std::string(fileName));
    } catch (const base::EInOutError&) {
        return std::nullopt;
    }
}

// ---- the user's own copy
//
// A settings file beside a program in a directory the user cannot write (an installed program) is
// kept instead in the user's configuration, $XDG_CONFIG_HOME/pictavo/<name in small letters>: it
// is read from there once it exists, and written there.

DirectoryWritableCheck& WritableCheck()
{
    static DirectoryWritableCheck check;
    return check;
}

bool RefusesWrites(const fs::path& directory)
{
    std::error_code error;
    if (!fs::is_directory(directory, error))
        return false;  // a missing directory is no reason to write elsewhere
    const DirectoryWritableCheck& check = WritableCheck();
    return check ? !check(directory) : ::access(directory.c_str(), W_OK | X_OK) != 0;
}

fs::path ConfigHome()
{
    if (const char* configured = std::getenv("XDG_CONFIG_HOME"); configured && fs::path(configured).is_absolute())
        return configured;
    const fs::path home = HomeDirectory();
    return home.empty() ? home : home / ".config";
}

std::string SmallLetters(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return name;
}

// Where earlier versions kept the copy: $XDG_DATA_HOME/pictavo/VirtualStore/<drive>/<DOS path in
// capitals>. nullopt for a file on no drive.
std::optional<fs::path> EarlierCopyOf(const fs::path& host)
{
    const std::string dos = HostToDosPath(host);
    fs::path copy;
    if (const char* configured = std::getenv("XDG_DATA_HOME"); configured && fs::path(configured).is_absolute())
        copy = configured;
    else if (const fs::path home = HomeDirectory(); !home.empty())
        copy = home / ".local" / "share";
    if (dos.size() < 4 || copy.empty())  // no drive, or the root of one (no file)
        return std::nullopt;
    copy /= "pictavo";
    copy /= "VirtualStore";
    copy /= std::string(1, dos[0]);
    for (std::size_t begin = 3; begin <= dos.size();) {
        const std::size_t end = std::min(dos.find('\\', begin), dos.size());
        std::string name = dos.substr(begin, end - begin);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
        copy /= name;
        begin = end + 1;
    }
    return copy;
}

// Moves a copy that an earlier version kept to where the copy lives now, once: only while there
// is none there yet. A failure leaves the earlier copy where it was, unused.
void MoveEarlierCopy(const fs::path& target, const fs::path& copy)
{
    std::error_code error;
    const std::optional<fs::path> earlier = EarlierCopyOf(target);
    if (!earlier || fs::exists(copy, error) || !fs::is_regular_file(*earlier, error))
        return;
    fs::create_directories(copy.parent_path(), error);
    fs::rename(*earlier, copy, error);
    if (error && error != std::errc::no_such_file_or_directory &&
        fs::copy_file(*earlier, copy, fs::copy_options::none, error))
        fs::remove(*earlier, error);  // across file systems
}

// The file that reads and writes of target use: the user's copy when target's directory refuses
// writes (userCopy set), else target itself.
struct Placement {
    fs::path file;
    bool userCopy = false;
};

Placement PlacementOf(const fs::path& target)
{
    const fs::path home = ConfigHome();
    if (home.empty() || !target.has_filename() || !RefusesWrites(target.parent_path()))
        return {target, false};
    const fs::path copy = home / "pictavo" / SmallLetters(target.filename().string());
    MoveEarlierCopy(target, copy);
    return {copy, true};
}

// ---- the profile functions

// The file's model, or nullopt when it cannot be read: every lookup then gives the default. A
// file too large to read says so in tooLarge.
std::optional<ProfileFile> ReadProfile(std::string_view fileName, std::string* tooLarge = nullptr)
{
    const std::optional<fs::path> host = HostFileOf(fileName);
    if (!host)
        return std::nullopt;
    const fs::path target = FollowLinks(*host);
    const Placement placement = PlacementOf(target);
    std::error_code error;
    const bool copied = placement.userCopy && fs::exists(placement.file, error);
    RemoveStaleTemporariesOnce(copied ? placement.file : target);
    LoadedFile file = LoadFile(copied ? placement.file : target);
    if (file.status == LoadStatus::TooLarge && tooLarge)
        *tooLarge = file.failure;
    if (file.status != LoadStatus::Loaded)
        return std::nullopt;
    return ProfileFile::Parse(file.bytes);
}

std::string LookUp(std::string_view section, std::string_view key, std::string_view defaultValue,
                   std::string_view fileName, std::string* tooLarge = nullptr)
{
    if (const std::optional<ProfileFile> file = ReadProfile(fileName, tooLarge)) {
        if (std::optional<std::string> value = file->Value(section, key))
            return *std::move(value);
    }
    return std::string(defaultValue.substr(0, defaultValue.find_last_not_of(" \t") + 1));
}

// Applies the edits in order and replaces the file once. Returns why it failed, empty on success.
std::string Write(std::span<const ProfileEdit> edits, std::string_view fileName)
{
    for (const ProfileEdit& edit : edits)
        if (edit.key && edit.value && !ProfileFile::CanStore(edit.section, *edit.key, *edit.value))
            return "the entry " + *edit.key + " of [" + edit.section + "] cannot be stored as given";
    const std::optional<fs::path> host = HostFileOf(fileName);
    if (!host)
        return "no drive holds it";
    const fs::path target = FollowLinks(*host);
    // A first copy of the user's own starts from the file beside the program.
    const Placement placement = PlacementOf(target);
    std::error_code error;
    const bool copied = placement.userCopy && fs::exists(placement.file, error);
    LoadedFile loaded = LoadFile(copied ? placement.file : target);
    if (loaded.status != LoadStatus::Loaded && loaded.status != LoadStatus::Missing)
        return loaded.failure;  // never overwrite what could not be read

    ProfileFile file = ProfileFile::Parse(loaded.bytes);
    bool changed = false;
    for (const ProfileEdit& edit : edits)
        changed |= !edit.key     ? file.RemoveSection(edit.section)
                   : !edit.value ? file.RemoveKey(edit.section, *edit.key)
                                 : file.Set(edit.section, *edit.key, *edit.value);
    RemoveStaleTemporaries(placement.file);
    if (!changed)
        return {};
    if (placement.userCopy || Normal(target.parent_path()) == Normal(WindowsDirectoryHostPath()))
        fs::create_directories(placement.file.parent_path(), error);  // a failure shows in the write
    return ReplaceFile(placement.file, file.Serialise());
}

std::string Write(std::string_view section, std::optional<std::string_view> key,
                  std::optional<std::string_view> value, std::string_view fileName)
{
    const ProfileEdit edit{std::string(section), key ? std::optional<std::string>(*key) : std::nullopt,
                           key && value ? std::optional<std::string>(*value) : std::nullopt};
    return Write(std::span(&edit, 1), fileName);
}

std::optional<std::string_view> Nullable(const char* text)
{
    return text ? std::optional<std::string_view>(text) : std::nullopt;
}

unsigned CopyText(std::string_view text, char* buffer, unsigned size)
{
    const std::size_t copied = CutLength(text, size - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return static_cast<unsigned>(copied);
}

// Each name followed by a NUL, the list by a second one; cut to size - 2 when too long.
unsigned CopyList(const std::vector<std::string>& names, char* buffer, unsigned size)
{
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::string list;
    for (const std::string& name : names)
        list.append(name).push_back('\0');
    const bool cut = list.size() + 1 > size;
    if (cut) {
        list.resize(size - 2);
        list.push_back('\0');
    } else if (list.empty()) {
        list.push_back('\0');  // an empty list still ends in two NULs
    }
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    return cut ? size - 2 : static_cast<unsigned>(names.empty() ? 0 : list.size());
}

} // namespace

void SetDirectoryWritableCheck(DirectoryWritableCheck check) { WritableCheck() = std::move(check); }

fs::path WindowsDirectoryHostPath()
{
    fs::path directory;
    if (const char* configured = std::getenv("PICTAVO_WINDOWS_DIR"); configured && *configured) {
        std::error_code error;
        directory = fs::absolute(configured, error);
    } else if (const fs::path config = ConfigHome(); !config.empty()) {
        directory = config / "pictavo" / "windows";
    }
    return directory.empty() ? directory : Normal(directory);
}

unsigned GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* buffer, unsigned size, const char* fileName)
{
    if (!buffer || size == 0)
        return 0;
    const std::string_view file = fileName ? fileName : "";
    if (!section || !key) {
        const std::optional<ProfileFile> profile = ReadProfile(file);
        std::vector<std::string> names;
        if (profile)
            names = section ? profile->KeyNames(section) : profile->SectionNames();
        return CopyList(names, buffer, size);
    }
    return CopyText(LookUp(section, key, defaultValue ? defaultValue : "", file), buffer, size);
}

int WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName)
{
    return section && fileName && Write(section, Nullable(key), key ? Nullable(value) : std::nullopt, fileName).empty();
}

unsigned GetWindowsDirectory(char* buffer, unsigned size)
{
    const std::string directory = GetWindowsDirectory();
    if (directory.size() >= size) {
        if (size > 0)
            buffer[0] = '\0';
        return directory.empty() ? 0 : static_cast<unsigned>(directory.size() + 1);
    }
    return CopyText(directory, buffer, size);
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName)
{
    return LookUp(section, key, defaultValue, fileName);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& fileName)
{
    return Write(section, key, value, fileName).empty();
}

ProfileRead ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::string_view fileName)
{
    ProfileRead read;
    read.value = LookUp(section, key, defaultValue, fileName, &read.failure);
    return read;
}

std::string WriteProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view fileName)
{
    return Write(section, key, key ? value : std::nullopt, fileName);
}

std::string WriteProfileStrings(std::span<const ProfileEdit> edits, std::string_view fileName)
{
    return Write(edits, fileName);
}

std::string GetWindowsDirectory()
{
    const fs::path directory = WindowsDirectoryHostPath();
    return directory.empty() ? std::string{} : HostToDosPath(directory);
}

} // namespace win
