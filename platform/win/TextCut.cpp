#include "platform/win/TextCut.h"

namespace win {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence that a lead byte opens; 0 for a byte that opens none.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

std::size_t CutLength(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    // Back over the continuation bytes before the cut to the lead byte of their character.
    std::size_t lead = maxBytes;
    while (lead > 0 && maxBytes - lead < 3 && IsContinuation(static_cast<unsigned char>(text[lead])))
        --lead;
    if (lead == maxBytes)
        return maxBytes;
    const std::size_t length = SequenceLength(static_cast<unsigned char>(text[lead]));
    if (length == 0 || lead + length <= maxBytes || lead + length > text.size())
        return maxBytes;
    for (std::size_t i = lead + 1; i < lead + length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[i])))
            return maxBytes;
    return lead;
}

} // namespace win
