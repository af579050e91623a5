#pragma once
// StretchBlt's modes worked out pixel by pixel, as GDI picks and mixes the source's pixels:
// enlarging repeats the source pixel nearest to each destination pixel's centre (ties go to the
// earlier one); shrinking gathers the source pixels whose centres fall in a destination pixel and
// keeps the last (COLORONCOLOR), ANDs them (BLACKONWHITE) or ORs them (WHITEONBLACK); HALFTONE
// interpolates between the two source pixels about where each destination pixel starts.
#include <QImage>
#include <QRect>
#include <QSize>

namespace formats::wmf {

enum StretchMode { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, STRETCH_HALFTONE = 4 };

// The part visible of source stretched to size (visible is inside QRect({0, 0}, size)), mirrored
// as asked; an RGB32 image of visible's size.
QImage stretchBits(const QImage& image, const QRect& source, QSize size, const QRect& visible, bool mirrorX,
                   bool mirrorY, int mode);

} // namespace formats::wmf
