#pragma once
// What the drive and directory code shares inside platform/win: a DOS path resolved to its drive
// and on-disk names, and the host's errors as the program reports them.
#include <dirent.h>

#include "platform/base/Text.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace win {

using base::EqualsIgnoreCase;
using base::FoldCase;

// A place on a drive: the drive's root and the names below it. Every name is a single host
// component (never empty, ".", ".." or containing '/'), so Host() cannot leave the root.
struct DosLocation {
    char letter;
    std::filesystem::path root;
    std::vector<std::string> names;  // as on disk where they exist, else as written

    std::filesystem::path Host() const;
    std::string Dos() const;  // "C:\" for the root, "C:\PICTURES" below it
};

// Throws base::EInOutError when the drive is not mapped or a name cannot exist on the host.
DosLocation LocateDosPath(std::string_view dosPath);

// The class library's "I/O error N" for the host's error number, with the detail "<dosPath>:
// <reason>" ("No such directory" for ENOENT).
[[noreturn]] void ThrowHostError(const std::string& dosPath, int error);

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

} // namespace win
