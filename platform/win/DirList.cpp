// Directory listings and name masks for the file-system controls.
#include "platform/win/Drives.h"

#include "platform/win/DosPath.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace win {

namespace {

// A folder of this many entries takes long enough to list and sort that the user sees it.
constexpr std::size_t longReadEntries = 20000;
// The least that a directory's size counts for an entry (ext4: 12 bytes, and a short name), and
// the most entries reserved for ahead of the read.
constexpr std::size_t minEntryBytes = 16;
constexpr std::size_t maxReservedEntries = 4u << 20;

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

NameMask::NameMask(std::string_view mask)
{
    for (;;) {
        const std::size_t end = mask.find(';');
        std::string text(mask.substr(0, end));
        std::transform(text.begin(), text.end(), text.begin(), FoldCase);
        const bool starThenLiteral = text != "*.*" && !text.empty() && text[0] == '*'
            && text.find_first_of("*?", 1) == std::string::npos;
        patterns_.push_back({std::move(text), starThenLiteral});
        if (end == std::string_view::npos)
            break;
        mask.remove_prefix(end + 1);
    }
}

bool NameMask::Matches(std::string_view name) const
{
    return std::any_of(patterns_.begin(), patterns_.end(), [name](const Pattern& pattern) {
        if (!pattern.starThenLiteral)
            return MatchesPattern(name, pattern.text);
        const std::string_view literal = std::string_view(pattern.text).substr(1);
        return name.size() >= literal.size()
            && std::equal(literal.begin(), literal.end(), name.end() - static_cast<std::ptrdiff_t>(literal.size()),
                          [](char p, char n) { return p == FoldCase(n); });
    });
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

namespace {

// The order of names (NameLessIgnoreCase's: the byte order of the folded names, ties in the
// names' own), as their indices. Each name's key is its first 12 bytes folded, as big-endian
// words: a name holds no zero byte, so the zeros that pad a short name put it before the longer
// names it begins. The keys are put in order a byte at a time, the last byte first (a radix
// sort: no comparisons, whose outcomes a processor cannot foresee, and no pass for a byte that
// all names share); only names whose keys are equal are then compared in full.
template <class Name>
std::vector<std::uint32_t> OrderIgnoringCase(const std::vector<Name>& names)
{
    // Sixteen bytes a key, so that the passes move little memory.
    struct Key {
        std::uint64_t first;
        std::uint32_t rest;
        std::uint32_t index;
        bool operator==(const Key& other) const { return first == other.first && rest == other.rest; }
    };
    constexpr int keyBytes = 12;
    auto folded = [](std::string_view name, std::size_t from, std::size_t count) {
        std::uint64_t w = 0;
        for (std::size_t i = from; i < from + count; ++i)
            w = w << 8 | (i < name.size() ? static_cast<unsigned char>(FoldCase(name[i])) : 0u);
        return w;
    };
    auto byteOf = [](const Key& key, int position) {  // position 0 = the name's first byte
        const std::uint64_t word = position < 8 ? key.first >> (56 - 8 * position) : key.rest >> (24 - 8 * (position - 8));
        return static_cast<unsigned>(word & 0xFF);
    };
    std::vector<Key> keys(names.size());
    std::vector<std::array<std::uint32_t, 256>> counts(keyBytes, std::array<std::uint32_t, 256>{});
    for (std::size_t i = 0; i < names.size(); ++i) {
        keys[i] = {folded(names[i], 0, 8), static_cast<std::uint32_t>(folded(names[i], 8, 4)), static_cast<std::uint32_t>(i)};
        for (int position = 0; position < keyBytes; ++position)
            ++counts[position][byteOf(keys[i], position)];
    }
    std::vector<Key> spare(keys.size());
    for (int position = keyBytes - 1; position >= 0; --position) {
        std::array<std::uint32_t, 256>& count = counts[position];
        if (std::find(count.begin(), count.end(), keys.size()) != count.end())
            continue;  // every name has the same byte here
        std::uint32_t start = 0;
        for (std::uint32_t& c : count)
            start += std::exchange(c, start);
        for (const Key& key : keys)
            spare[count[byteOf(key, position)]++] = key;
        keys.swap(spare);
    }
    for (auto run = keys.begin(); run != keys.end();) {
        const auto end = std::find_if(run + 1, keys.end(), [&](const Key& key) { return !(key == *run); });
        if (end - run > 1)
            std::sort(run, end, [&](const Key& a, const Key& b) { return NameLessIgnoreCase(names[a.index], names[b.index]); });
        run = end;
    }
    std::vector<std::uint32_t> order(keys.size());
    std::transform(keys.begin(), keys.end(), order.begin(), [](const Key& key) { return key.index; });
    return order;
}

} // namespace

void SortNamesIgnoreCase(std::vector<std::string>& names)
{
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const std::uint32_t i : OrderIgnoringCase(names))
        sorted.push_back(std::move(names[i]));
    names = std::move(sorted);
}

std::vector<std::string> SortedNamesIgnoreCase(const std::vector<std::string_view>& names)
{
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const std::uint32_t i : OrderIgnoringCase(names))
        sorted.emplace_back(names[i]);
    return sorted;
}

std::vector<DirectoryEntry> ListDirectory(std::string_view dosPath, const std::function<void()>& longRead)
{
    DosLocation location = LocateDosPath(dosPath);
    DirHandle dir(::opendir(location.Host().c_str()));
    if (!dir)
        ThrowHostError(location.Dos(), errno);
    const int fd = ::dirfd(dir.get());

    std::vector<DirectoryEntry> entries;
    // Room for every entry the directory's size allows, taken at once: grown a step at a time, a
    // folder of 100,000 names had its entries copied and their memory touched twice over. What
    // goes unused is never touched.
    struct stat directory;
    if (::fstat(fd, &directory) == 0 && directory.st_size > 0)
        entries.reserve(std::min<std::size_t>(static_cast<std::size_t>(directory.st_size) / minEntryBytes, maxReservedEntries));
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
