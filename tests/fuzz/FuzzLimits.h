#pragma once
// The limits the targets decode under: the program's own, so that a small file that claims a huge
// picture meets the real memory limit and its checks; but of the pixels that nothing in the input
// bounds (those that RLE codes skip), only the first few thousand are filled, so that such a
// file costs microseconds rather than a gigabyte of blank pixels.
#include "platform/formats/Limits.h"

namespace fuzzlimits {

inline formats::Limits programsLimits()
{
    formats::Limits limits = formats::defaultLimits();
    limits.pixelsToFill = 4096;
    return limits;
}

} // namespace fuzzlimits
