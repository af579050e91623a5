#pragma once
// The record layer of Windows metafiles: function numbers, the constants their parameters use, and
// a bounds-checked view of one record's parameters.
#include <cstddef>
#include <cstdint>
#include <span>

namespace formats::wmf {

// Record functions. The high byte of most is the number of parameter words of the usual form.
enum Function : std::uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_REALIZEPALETTE = 0x0035,
    META_SETPALENTRIES = 0x0037,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETRELABS = 0x0105,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETSTRETCHBLTMODE = 0x0107,
    META_SETTEXTCHAREXTRA = 0x0108,
    META_RESTOREDC = 0x0127,
    META_INVERTREGION = 0x012A,
    META_PAINTREGION = 0x012B,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_RESIZEPALETTE = 0x0139,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_SETLAYOUT = 0x0149,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETTEXTJUSTIFICATION = 0x020A,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_OFFSETCLIPRGN = 0x0220,
    META_FILLREGION = 0x0228,
    META_SETMAPPERFLAGS = 0x0231,
    META_SELECTPALETTE = 0x0234,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_FLOODFILL = 0x0419,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_FRAMEREGION = 0x0429,
    META_ANIMATEPALETTE = 0x0436,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_EXTFLOODFILL = 0x0548,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_ESCAPE = 0x0626,
    META_DRAWTEXT = 0x062F,
    META_CREATEBITMAPINDIRECT = 0x02FD,
    META_CREATEBITMAP = 0x06FE,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_BITBLT = 0x0922,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHBLT = 0x0B23,
    META_DIBSTRETCHBLT = 0x0B41,
    META_SETDIBTODEV = 0x0D33,
    META_STRETCHDIB = 0x0F43,
};

// Records that put an object into the table; each takes a slot even when its contents are bad,
// or the indices of every later object would shift.
bool createsObject(std::uint16_t function);

enum MapMode { MM_TEXT = 1, MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS, MM_ISOTROPIC, MM_ANISOTROPIC };
enum PenStyle { PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME };
constexpr int PS_STYLE_MASK = 0x000F;
enum BrushStyle { BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN, BS_INDEXED, BS_DIBPATTERN, BS_DIBPATTERNPT };
enum HatchStyle { HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS };
enum BkMode { TRANSPARENT = 1, OPAQUE = 2 };
enum PolyFillMode { ALTERNATE = 1, WINDING = 2 };
constexpr int TA_UPDATECP = 0x0001, TA_RIGHT = 0x0002, TA_CENTER = 0x0006, TA_HORIZONTAL_MASK = 0x0006;
constexpr int TA_BOTTOM = 0x0008, TA_BASELINE = 0x0018, TA_VERTICAL_MASK = 0x0018;
constexpr int ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004;
constexpr int DIB_PAL_COLORS = 1;
constexpr int R2_COPYPEN = 13;
constexpr int HALFTONE = 4;
constexpr int SYMBOL_CHARSET = 2;
constexpr std::uint32_t SRCCOPY = 0x00CC0020, PATCOPY = 0x00F00021;

// A record: its function and its parameter words (the record less its size and function).
struct Record {
    std::uint16_t function = META_EOF;
    bool wellFormed = true;    // parameters fit the record (checked once, when parsing)
    std::uint32_t words = 0;   // number of parameter words
    std::size_t offset = 0;    // of the first parameter byte in the metafile
    // Its bitmap among the picture's decoded ones (decoded once, when parsing), or one of these.
    static constexpr std::int32_t notDecoded = -2, noBitmap = -1;
    std::int32_t bitmap = notDecoded;
};

// Little-endian reads within one record's parameters: anything past the end reads as 0 and marks
// the view as overrun, so that a malformed record can never read outside its own bytes.
class Params {
public:
    explicit Params(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t words() const { return bytes_.size() / 2; }
    bool has(std::size_t words) const { return words <= this->words(); }

    std::uint16_t u16(std::size_t word) const
    {
        if (word >= words())
            return 0;
        return std::uint16_t(bytes_[2 * word] | bytes_[2 * word + 1] << 8);
    }
    std::int16_t i16(std::size_t word) const { return std::int16_t(u16(word)); }
    std::uint32_t u32(std::size_t word) const { return u16(word) | std::uint32_t(u16(word + 1)) << 16; }
    std::uint8_t byte(std::size_t index) const { return index < bytes_.size() ? bytes_[index] : 0; }

    // The bytes from word on (empty when word is past the end).
    std::span<const std::uint8_t> from(std::size_t word) const
    {
        return 2 * word <= bytes_.size() ? bytes_.subspan(2 * word) : std::span<const std::uint8_t>{};
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// Whether a record's parameters are complete for its function: the fixed part, and the points,
// text and arrays that its counts announce. Unknown functions are always well formed (skipped).
bool paramsFit(std::uint16_t function, const Params& params);

} // namespace formats::wmf
