#pragma once
// Text helpers that the class library and the Windows interface share. Names on this system are
// bytes: case is folded for ASCII letters only, as the DOS names the program shows.
#include <algorithm>
#include <string_view>

namespace base {

inline char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

} // namespace base
