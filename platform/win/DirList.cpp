// Directory listings and name masks for the file-system controls.
#include "platform/win/Drives.h"

#include "platform/win/DosPath.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <numeric>

namespace win {

namespace {

// A folder of this many entries takes long enough to list and sort that the user sees it.
constexpr std::size_t longReadEntries = 20000;

// One pattern, '*' any run of characters and '?' any one character. Backtracks only to the
// last '*', so the cost stays linear in practice.
bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    if (pattern == "*.*")
        return true;  // DOS: every name, with or without a dot
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask)
{
    for (;;) {
        std::size_t end = mask.find(';');
        if (MatchesPattern(name, mask.substr(0, end)))
            return true;
        if (end == std::string_view::npos)
            return false;
        mask.remove_prefix(end + 1);
    }
}

bool NameLessIgnoreCase(std::string_view a, std::string_view b)
{
    auto [ai, bi] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                  [](char x, char y) { return FoldCase(x) == FoldCase(y); });
    if (ai != a.end() && bi != b.end())
        return static_cast<unsigned char>(FoldCase(*ai)) < static_cast<unsigned char>(FoldCase(*bi));
    if (a.size() != b.size())
        return a.size() < b.size();  // a prefix comes first
    return a < b;
}

void SortNamesIgnoreCase(std::vector<std::string>& names)
{
    // NameLessIgnoreCase's order is the byte order of the folded names, ties in the names' own.
    std::vector<std::string> folded(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        folded[i] = names[i];
        std::transform(folded[i].begin(), folded[i].end(), folded[i].begin(), FoldCase);
    }
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byFolded = folded[a].compare(folded[b]);
        return byFolded != 0 ? byFolded < 0 : names[a] < names[b];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const std::size_t i : order)
        sorted.push_back(std::move(names[i]));
    names = std::move(sorted);
}

std::vector<DirectoryEntry> ListDirectory(std::string_view dosPath, const std::function<void()>& longRead)
{
    DosLocation location = LocateDosPath(dosPath);
    DirHandle dir(::opendir(location.Host().c_str()));
    if (!dir)
        ThrowHostError(location.Dos(), errno);
    const int fd = ::dirfd(dir.get());

    std::vector<DirectoryEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry)
            break;
        if (entry->d_name[0] == '.')
            continue;  // ".", ".." and hidden names
        bool isDirectory = entry->d_type == DT_DIR;
        // Only links and file systems without types need a look at the entry itself.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat status;
            isDirectory = ::fstatat(fd, entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
        }
        entries.push_back({entry->d_name, isDirectory});
        if (entries.size() == longReadEntries && longRead)
            longRead();
    }
    if (errno != 0)
        ThrowHostError(location.Dos(), errno);
    return entries;
}

} // namespace win
