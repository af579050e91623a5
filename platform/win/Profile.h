#pragma once
// The Windows private-profile functions, on files named by DOS paths.
//
// A file name with a drive or a backslash resolves through the drive table; a bare name lives in
// the Windows directory. Reads of a missing or unreadable file, section or key give the default.
// Every write replaces the file atomically (a temporary file beside it, flushed, then renamed over
// it), so that a crash leaves either the old file or the new one; the file keeps its permissions.
// Temporary files that killed writes left behind, older than the running program, go with the
// next write and the first read.
// A write into a directory that does not exist fails and creates nothing; only the Windows
// directory itself is created on its first write.
//
// A file in a directory the user cannot write (beside an installed program) is kept instead in the
// user's configuration, $XDG_CONFIG_HOME/pictavo/<name in small letters> (by default under
// ~/.config): while the directory refuses writes, they go there, and reads come from there once
// the copy exists. A copy that earlier versions kept under
// $XDG_DATA_HOME/pictavo/VirtualStore/<drive>/<path in capitals> is moved there the first time.
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace win {

// Section and key: the value, or the default with its trailing blanks removed, cut to size - 1
// characters and ended by a NUL; returns the characters copied. Null key: the section's key
// names; null section: the file's section names; each name ends in a NUL and the list in a second
// one, and a list too long for the buffer is cut to size - 2 characters and ends in two NULs.
unsigned GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* buffer, unsigned size, const char* fileName);

// Writes or replaces the key; a null value removes the key, a null key the whole section.
// Nonzero on success. Fails for a file that cannot be written, and for names or a value that
// could not be read back as given (line breaks, "]" in a section name, "=" in a key).
int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* fileName);

// The Windows directory as a DOS path; returns its length, or the size needed (with the NUL) when
// the buffer is too small. When no drive holds the directory, the answer is empty and 0.
unsigned GetWindowsDirectory(char* buffer, unsigned size);

// The same for callers holding strings: the whole value, no buffer limit.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName);
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName);
std::string GetWindowsDirectory();

// For callers that report failures. A read gives the whole value or the default, as above, and
// says in failure when the file is there but too large to read; every other unreadable file reads
// as missing, as it does for the Windows functions.
struct ProfileRead {
    std::string value;
    std::string failure;
};
ProfileRead ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::string_view fileName);
// Writes or replaces the key; a null value removes the key, a null key the whole section. Returns
// why the write failed ("No space left on device"), empty on success.
std::string WriteProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view fileName);

// One change of a file, as WriteProfileString takes it: a null value removes the key, a null key
// the whole section.
struct ProfileEdit {
    std::string section;
    std::optional<std::string> key;
    std::optional<std::string> value;
};
// Applies the edits in order and replaces the file once, so that a crash leaves the file as it was
// or with every edit made. Returns why the write failed, empty on success; the file then stays as
// it was.
std::string WriteProfileStrings(std::span<const ProfileEdit> edits, std::string_view fileName);

// The host directory that serves as the Windows directory: $PICTAVO_WINDOWS_DIR, else
// $XDG_CONFIG_HOME/pictavo/windows, else ~/.config/pictavo/windows. It need not exist yet.
std::filesystem::path WindowsDirectoryHostPath();

// Whether the user may create files in an existing host directory; decides when the per-user
// store takes a write. Empty (the default): the host's access check. Tests replace it, since
// permissions do not stop root.
using DirectoryWritableCheck = std::function<bool(const std::filesystem::path&)>;
void SetDirectoryWritableCheck(DirectoryWritableCheck check);

} // namespace win
