#pragma once
// Cuts of text in the locale's encoding (UTF-8): a cut to at most a number of bytes backs off to
// the start of the character it would split, so that no cut leaves half a character behind. A
// byte that belongs to no valid character counts as a character of its own.
#include <cstddef>
#include <string_view>

namespace win {

// The length of the longest start of text that is at most maxBytes long and ends between two
// characters.
std::size_t CutLength(std::string_view text, std::size_t maxBytes);

inline std::string_view CutText(std::string_view text, std::size_t maxBytes)
{
    return text.substr(0, CutLength(text, maxBytes));
}

} // namespace win
