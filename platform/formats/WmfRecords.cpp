/*
 * Tells from a record's function number whether it takes an object slot, and whether its
 * parameters are long enough to be played. The length check has two stages: the fixed words come
 * first, and only then are the counts inside them read to work out the variable part. The order
 * matters because Params reads missing words as 0, so a count that isn't there would pass for an
 * empty list.
 */
#include "platform/formats/WmfRecords.h"

namespace formats::wmf {

bool createsObject(std::uint16_t function)
{
    // A creating function missing from this list would count as taking no slot.
    switch (function) {
    case META_CREATEPALETTE:
    case META_CREATEPATTERNBRUSH:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPENINDIRECT:
    case META_CREATEFONTINDIRECT:
    case META_CREATEBRUSHINDIRECT:
    case META_CREATEBITMAPINDIRECT:
    case META_CREATEBITMAP:
    case META_CREATEREGION:
        return true;
    default:
        return false;
    }
}

namespace {

// Parameter words of the fixed part of each function that the player reads.
std::size_t fixedWords(std::uint16_t function)
{
    // These are minimums, not the high byte of the function number: META_EXTTEXTOUT is 0x0A32 but
    // needs only 4 words, since its rectangle and advances are optional.
    switch (function) {
    case META_SETBKMODE: case META_SETMAPMODE: case META_SETROP2: case META_SETRELABS:
    case META_SETPOLYFILLMODE: case META_SETSTRETCHBLTMODE: case META_SETTEXTCHAREXTRA:
    case META_RESTOREDC: case META_INVERTREGION: case META_PAINTREGION: case META_SELECTCLIPREGION:
    case META_SELECTOBJECT: case META_SETTEXTALIGN: case META_DELETEOBJECT: case META_SELECTPALETTE:
    case META_POLYGON: case META_POLYLINE: case META_POLYPOLYGON: case META_TEXTOUT:
        return 1;
    case META_SETBKCOLOR: case META_SETTEXTCOLOR: case META_SETTEXTJUSTIFICATION:
    case META_SETWINDOWORG: case META_SETWINDOWEXT: case META_SETVIEWPORTORG: case META_SETVIEWPORTEXT:
    case META_OFFSETWINDOWORG: case META_OFFSETVIEWPORTORG: case META_LINETO: case META_MOVETO:
    case META_OFFSETCLIPRGN: case META_FILLREGION: case META_CREATEPALETTE: case META_SETPALENTRIES:
    case META_DIBCREATEPATTERNBRUSH:
        return 2;
    case META_SCALEWINDOWEXT: case META_SCALEVIEWPORTEXT: case META_EXCLUDECLIPRECT:
    case META_INTERSECTCLIPRECT: case META_ELLIPSE: case META_RECTANGLE: case META_SETPIXEL:
    case META_FRAMEREGION: case META_CREATEBRUSHINDIRECT: case META_EXTTEXTOUT:
        return 4;
    case META_CREATEPENINDIRECT:
        return 5;
    case META_ROUNDRECT: case META_PATBLT:
        return 6;
    case META_CREATEPATTERNBRUSH:
        return 7;
    case META_ARC: case META_PIE: case META_CHORD:
        return 8;
    case META_CREATEFONTINDIRECT:
        return 9;
    case META_BITBLT: case META_DIBBITBLT: case META_SETDIBTODEV:
        return 9;
    case META_STRETCHBLT: case META_DIBSTRETCHBLT: case META_STRETCHDIB:
        return 11;
    case META_CREATEREGION:
        return 11;
    // With 0 words required, a function not listed passes at any length.
    default:
        return 0;
    }
}

std::size_t textWords(std::size_t chars) { return (chars + 1) / 2; }

} // namespace

bool paramsFit(std::uint16_t function, const Params& p)
{
    if (!p.has(fixedWords(function)))
        return false;
    switch (function) {
    case META_POLYGON:
    case META_POLYLINE:
        // A count, then x and y for each point: 3 points need 7 words.
        return p.has(1 + 2 * std::size_t(p.u16(0)));
    case META_POLYPOLYGON: {
        std::size_t polygons = p.u16(0);
        // The point counts must be present before they are summed, or missing ones would add 0 and
        // make the total too small. Polygons of 3 and 4 points need 1 + 2 + 14 = 17 words.
        if (!p.has(1 + polygons))
            return false;
        std::size_t points = 0;
        for (std::size_t i = 0; i < polygons; ++i)
            points += p.u16(1 + i);
        return p.has(1 + polygons + 2 * points);
    }
    case META_TEXTOUT:
        return p.has(1 + textWords(p.u16(0)) + 2);
    case META_EXTTEXTOUT: {
        // The rectangle sits before the string only with one of these options, as extTextOut reads
        // it. The advances aren't required: without them the text uses the font's.
        std::size_t rectWords = (p.u16(3) & (ETO_OPAQUE | ETO_CLIPPED)) ? 4 : 0;
        return p.has(4 + rectWords + textWords(p.u16(2)));
    }
    case META_CREATEPALETTE:
    case META_SETPALENTRIES:
        // Two words precede the entries, the second being their count, and each entry takes two.
        return p.has(2 + 2 * std::size_t(p.u16(1)));
    default:
        return true;
    }
}

} // namespace formats::wmf
