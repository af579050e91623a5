#pragma once
// GDI's raster operations on QPainter. A binary operation (ROP2, how a pen or brush X meets the
// destination D) is a truth table of 4 bits, bit (x << 1 | d); every one of the 16 is a Qt
// composition mode or a constant. A ternary operation (ROP3: pattern P, source S, destination D)
// reduces to a binary one whenever it is some X(P, S) combined with D, which holds for all the
// named operations; the others are worked out pixel by pixel with the destination read back.
#include <cstdint>
#include <optional>

#include <QImage>
#include <QPainter>
#include <QRgb>

namespace formats::wmf {

struct RasterMode {
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    bool leavesDestination = false;  // D: nothing to draw
    std::optional<QRgb> constant;    // 0 or 1: black or white whatever X is
};

RasterMode rasterModeFor(int binaryTable);

// The ROP2 codes R2_BLACK (1) ... R2_WHITE (16) are their truth table plus one.
inline RasterMode rasterModeForRop2(int rop2) { return rasterModeFor((rop2 - 1) & 0xF); }

struct TernaryOp {
    RasterMode raster;
    // X as a truth table over pattern and source, bit (p << 1 | s).
    int xTable = 0b1010;
    bool usesSource() const { return ((xTable >> 1) & 0b0101) != (xTable & 0b0101); }
};

// rop is the record's 32-bit raster operation; its third byte is the truth table.
std::optional<TernaryOp> reduceTernary(std::uint32_t rop);

// A ternary operation's truth table (bit p << 2 | s << 1 | d) reads the pattern (which 2), the
// source (1) or the destination (0) when flipping that input changes some result.
inline bool ternaryReads(int table, int which)
{
    const int bit = 1 << which;
    int flipped = 0;
    for (int i = 0; i < 8; ++i)
        flipped |= ((table >> i) & 1) << (i ^ bit);
    return flipped != table;
}

// Every ternary operation pixel by pixel, on each bit of the pattern's, the source's and the
// destination's values, as GDI composes them on a true-colour surface; the three of one size.
QImage ternary(const QImage& pattern, const QImage& source, const QImage& destination, int table);

// X pixel by pixel from a pattern and a source image of the same size.
QImage combine(const QImage& pattern, const QImage& source, int xTable);

} // namespace formats::wmf
