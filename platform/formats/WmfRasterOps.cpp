/*
 * Turns the truth tables of raster operations into Qt composition modes, and computes pixels
 * directly where one mode cannot do the work. reduceTernary splits a table over P, S and D into a
 * table for X(P, S) and a binary one, which rasterModeFor looks up; combine builds X from two
 * images with the first. When no split exists the result is empty, and ternary can evaluate the
 * whole table instead. The functions share no state.
 */
#include "platform/formats/WmfRasterOps.h"

#include <array>

namespace formats::wmf {

RasterMode rasterModeFor(int table)
{
    using C = QPainter::CompositionMode;
    // Indexed by the table itself, so the order of the entries matters: 0100 has only bit 2 set, x
    // = 1 and d = 0, hence X&~D.
    static constexpr std::array<C, 16> modes = {
        C::CompositionMode_SourceOver,                      // 0000 0 (constant)
        C::RasterOp_NotSourceAndNotDestination,             // 0001 ~(X|D)
        C::RasterOp_NotSourceAndDestination,                // 0010 ~X&D
        C::RasterOp_NotSource,                              // 0011 ~X
        C::RasterOp_SourceAndNotDestination,                // 0100 X&~D
        C::RasterOp_NotDestination,                         // 0101 ~D
        C::RasterOp_SourceXorDestination,                   // 0110 X^D
        C::RasterOp_NotSourceOrNotDestination,              // 0111 ~(X&D)
        C::RasterOp_SourceAndDestination,                   // 1000 X&D
        C::RasterOp_NotSourceXorDestination,                // 1001 ~(X^D)
        C::CompositionMode_DestinationOver,                 // 1010 D (nothing drawn)
        C::RasterOp_NotSourceOrDestination,                 // 1011 ~X|D
        C::CompositionMode_SourceOver,                      // 1100 X
        C::RasterOp_SourceOrNotDestination,                 // 1101 X|~D
        C::RasterOp_SourceOrDestination,                    // 1110 X|D
        C::CompositionMode_SourceOver,                      // 1111 1 (constant)
    };
    RasterMode raster;
    raster.mode = modes[table & 0xF];
    // These tests see the unmasked table, so the flags are set only for values passed in as 0 to
    // 15.
    if (table == 0b1010)
        raster.leavesDestination = true;
    else if (table == 0b0000)
        raster.constant = qRgb(0, 0, 0);
    else if (table == 0b1111)
        raster.constant = qRgb(255, 255, 255);
    return raster;
}

std::optional<TernaryOp> reduceTernary(std::uint32_t rop)
{
    int table = (rop >> 16) & 0xFF;
    // For each (p, s), the function of D it selects: bit 0 its value at D = 0, bit 1 at D = 1.
    std::array<int, 4> ofD{};
    for (int ps = 0; ps < 4; ++ps)
        ofD[ps] = (table >> (2 * ps)) & 3;
    // X has two values, so it can choose between two functions of D at most: low where X is 0,
    // high where X is 1. -1 means no second one has been met.
    int low = ofD[0], high = -1;
    for (int f : ofD) {
        if (f == low)
            continue;
        if (high >= 0 && f != high)
            return std::nullopt;
        high = f;
    }
    // One function throughout: X does not matter and xTable stays 0. Table 0x55 gives 01 four
    // times, so the binary table is 0101, ~D.
    if (high < 0)
        high = low;
    TernaryOp op;
    op.xTable = 0;
    for (int ps = 0; ps < 4; ++ps)
        if (ofD[ps] == high && high != low)
            op.xTable |= 1 << ps;
    // For table 0xCC the functions are 0, 3, 0, 3: xTable becomes 1010, which is S, and the binary
    // table 0 | 3 << 2 = 1100, plain X.
    op.raster = rasterModeFor(low | high << 2);
    return op;
}

QImage ternary(const QImage& pattern, const QImage& source, const QImage& destination, int table)
{
    QImage p = pattern.convertToFormat(QImage::Format_RGB32);
    QImage s = source.convertToFormat(QImage::Format_RGB32);
    QImage d = destination.convertToFormat(QImage::Format_RGB32);
    QImage out(d.size(), QImage::Format_RGB32);
    // The destination sets the extent, and the other two images are read at the same coordinates
    // unchecked.
    for (int y = 0; y < out.height(); ++y) {
        auto* po = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        auto* so = reinterpret_cast<const QRgb*>(s.constScanLine(y));
        auto* dd = reinterpret_cast<const QRgb*>(d.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const std::uint32_t pv = po[x], sv = so[x], dv = dd[x];
            std::uint32_t r = 0;
            // Each set table bit adds the bit positions where P, S and D match its index, so all
            // 32 bits are handled at once.
            for (int i = 0; i < 8; ++i)
                if (table >> i & 1)
                    r |= ((i & 4) ? pv : ~pv) & ((i & 2) ? sv : ~sv) & ((i & 1) ? dv : ~dv);
            // The inverted terms also change the alpha byte, so it is set back to opaque.
            o[x] = r | 0xFF000000u;
        }
    }
    return out;
}

QImage combine(const QImage& pattern, const QImage& source, int xTable)
{
    QImage p = pattern.convertToFormat(QImage::Format_RGB32);
    QImage s = source.convertToFormat(QImage::Format_RGB32);
    QImage out(s.size(), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* po = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        auto* so = reinterpret_cast<const QRgb*>(s.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            std::uint32_t pv = po[x], sv = so[x], r = 0;
            // The same sum over two inputs: xTable 1010 takes S&~P and S&P, which together give S.
            for (int ps = 0; ps < 4; ++ps)
                if (xTable >> ps & 1)
                    r |= ((ps & 2) ? pv : ~pv) & ((ps & 1) ? sv : ~sv);
            o[x] = r | 0xFF000000u;
        }
    }
    return out;
}

} // namespace formats::wmf
