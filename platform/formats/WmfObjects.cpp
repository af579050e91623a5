#include "platform/formats/WmfObjects.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/formats/WmfBitmaps.h"

namespace formats::wmf {

namespace {

ColorRef colorAt(const Params& p, std::size_t word) { return p.u32(word); }

Pen createPen(const Params& p)
{
    return Pen{.style = p.u16(0), .width = p.i16(1), .color = colorAt(p, 3)};
}

Brush brushOf(int style)
{
    Brush brush;
    brush.style = style;
    return brush;
}

Brush createBrush(const Params& p)
{
    Brush brush = brushOf(p.u16(0));
    brush.color = colorAt(p, 1);
    brush.hatch = p.u16(3);
    return brush;
}

// A pattern that GDI cannot make a brush of (unreadable, or compressed bits) leaves the slot
// taken and selects as nothing: the brush selected before stays.
Object createPatternBrush(std::uint16_t function, const QImage* pattern)
{
    if (!pattern || pattern->isNull())
        return std::monostate{};
    Brush brush = brushOf(function == META_DIBCREATEPATTERNBRUSH ? BS_DIBPATTERNPT : BS_PATTERN);
    brush.pattern = *pattern;  // shared with the picture's decoded bitmaps, not copied
    return brush;
}

Font createFont(const Params& p)
{
    Font font;
    font.height = p.i16(0);
    font.width = p.i16(1);
    font.escapement = p.i16(2);
    font.weight = p.i16(4);
    font.italic = p.byte(10) != 0;
    font.underline = p.byte(11) != 0;
    font.strikeOut = p.byte(12) != 0;
    font.charSet = p.byte(13);
    font.pitchAndFamily = p.byte(17);
    for (std::size_t i = 18; i < 18 + 32; ++i) {
        char c = char(p.byte(i));
        if (c == 0)
            break;
        font.face.push_back(c);
    }
    return font;
}

// Uniting rectangles costs more the more there are; real regions have far fewer.
constexpr std::size_t maxRegionRects = 8192;

// The scans of a region: bands of equal height, each a list of left-right pairs.
Region createRegion(const Params& p)
{
    constexpr std::size_t firstScan = 11;
    int scans = p.i16(5);
    std::vector<QRect> rects;
    std::size_t word = firstScan;
    for (int s = 0; s < scans && p.has(word + 3); ++s) {
        std::size_t count = p.u16(word);
        int top = p.i16(word + 1), bottom = p.i16(word + 2);
        std::size_t pairs = count / 2;
        if (!p.has(word + 3 + 2 * pairs))
            break;
        for (std::size_t i = 0; i < pairs; ++i) {
            int left = p.i16(word + 3 + 2 * i), right = p.i16(word + 4 + 2 * i);
            if (right > left && bottom > top && rects.size() < maxRegionRects)
                rects.emplace_back(left, top, right - left, bottom - top);
        }
        word += 3 + 2 * pairs + 1;  // the scan repeats its count after its pairs
    }
    return Region{std::move(rects)};
}

Palette createPalette(const Params& p)
{
    Palette palette;
    std::size_t entries = p.u16(1);
    palette.colors.reserve(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        std::size_t at = 4 + 4 * i;
        palette.colors.push_back(qRgb(p.byte(at), p.byte(at + 1), p.byte(at + 2)));
    }
    return palette;
}

} // namespace

std::optional<RecordBitmap> patternOf(std::uint16_t function, const Params& p)
{
    if (function == META_DIBCREATEPATTERNBRUSH && !compressedDib(p.from(2)))
        return RecordBitmap::dib(p.from(2), p.u16(1));
    // A BITMAP16 with its 4-byte bits pointer, 18 reserved bytes, then the bits.
    if (function == META_CREATEPATTERNBRUSH)
        return RecordBitmap::bitmap16(p.from(0), p.from(16));
    return std::nullopt;
}

Object createObject(std::uint16_t function, const Params& p, const QImage* pattern)
{
    if (!paramsFit(function, p))
        return std::monostate{};
    switch (function) {
    case META_CREATEPENINDIRECT: return createPen(p);
    case META_CREATEBRUSHINDIRECT: return createBrush(p);
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH: return createPatternBrush(function, pattern);
    case META_CREATEFONTINDIRECT: return createFont(p);
    case META_CREATEREGION: return createRegion(p);
    case META_CREATEPALETTE: return createPalette(p);
    default: return std::monostate{};
    }
}

std::uint64_t footprint(const Object& object)
{
    std::uint64_t bytes = sizeof(std::optional<Object>);
    if (auto* region = std::get_if<Region>(&object))
        bytes += region->rects.capacity() * sizeof(QRect);
    else if (auto* palette = std::get_if<Palette>(&object))
        bytes += palette->colors.capacity() * sizeof(QRgb);
    else if (auto* font = std::get_if<Font>(&object))
        bytes += font->face.capacity();
    return bytes;
}

} // namespace formats::wmf
