#pragma once
// Fonts and text of metafiles: Windows faces mapped to the installed look-alikes, and the bytes
// of text records decoded by the font's character set.
#include <cstdint>
#include <span>

#include <QFont>
#include <QString>

#include "platform/formats/WmfDeviceContext.h"

namespace formats::wmf {

// The installed family that draws a Windows face: the metric twins where there are any, else
// one of the same kind (serif, sans serif, fixed pitch).
QString familyFor(const Font& font);

// The font at its device size: pixelHeight is the logical height already scaled to device units
// (negative: character height, positive: cell height, as in the record); pixelWidth, when not 0,
// is the average character width the record asks for.
QFont qtFont(const Font& font, double pixelHeight, double pixelWidth);

// A font at its device size and the cell it places text in, as qtFont makes it. Asking a font
// for its metrics takes the toolkit's font database lock, and tiles draw text on several threads
// at once: each thread keeps the fonts it has sized.
struct SizedFont {
    QFont font;
    double ascent = 0, descent = 0;
};
SizedFont sizedFont(const Font& font, double pixelHeight, double pixelWidth);

// Text bytes in the font's character set; the Symbol face's own code points stay as they are when
// drawn is Standard Symbols PS, which draws them, else become Unicode.
QString decodeText(std::span<const std::uint8_t> bytes, const Font& font, const QFont& drawn);

} // namespace formats::wmf
