#include "platform/formats/WmfStretch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace formats::wmf {

namespace {

// The source pixels [first, last] that make destination pixel d along one axis; for HALFTONE,
// last is the neighbour that first is mixed with at weight t.
struct Taps {
    int first = 0, last = 0;
    int weight = 0;  // of last, in 1/65536
};

std::vector<Taps> axisTaps(std::int64_t from, std::int64_t to, std::int64_t s, std::int64_t d, int mode)
{
    std::vector<Taps> taps;
    taps.reserve(std::size_t(to - from));
    for (std::int64_t i = from; i < to; ++i) {
        Taps tap;
        if (mode == STRETCH_HALFTONE) {
            double at = double(i) * double(s) / double(d);
            tap.first = int(std::min<std::int64_t>(std::int64_t(at), s - 1));
            tap.last = int(std::min<std::int64_t>(tap.first + 1, s - 1));
            tap.weight = int(std::lround((at - tap.first) * 65536));
        } else if (d >= s) {
            tap.first = tap.last = int(((2 * i + 1) * s - 1) / (2 * d));
        } else {
            // Source pixel j lands on the destination pixel about its centre, ceil((2j + 1) d / 2s) - 1:
            // a centre on a boundary goes to the earlier pixel.
            auto firstOf = [&](std::int64_t k) { return (2 * k * s + 1 - d + 2 * d - 1) / (2 * d); };
            tap.first = int(std::clamp<std::int64_t>(firstOf(i), 0, s - 1));
            tap.last = int(std::clamp<std::int64_t>(firstOf(i + 1) - 1, tap.first, s - 1));
        }
        taps.push_back(tap);
    }
    return taps;
}

// a and b mixed channel by channel, b at weight / 65536; channels kept 16 bits wider for the
// second mix of the two rows.
struct Wide {
    std::int64_t r, g, b;
};
Wide mix(QRgb a, QRgb b, std::int64_t weight)
{
    auto channel = [weight](std::int64_t x, std::int64_t y) { return x * (65536 - weight) + y * weight; };
    return {channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b))};
}
QRgb mix(const Wide& a, const Wide& b, std::int64_t weight)
{
    constexpr std::int64_t half = std::int64_t(1) << 31;
    auto channel = [weight](std::int64_t x, std::int64_t y) { return int((x * (65536 - weight) + y * weight + half) >> 32); };
    return qRgb(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b));
}

} // namespace

QImage stretchBits(const QImage& image, const QRect& source, QSize size, const QRect& visible, bool mirrorX,
                   bool mirrorY, int mode)
{
    QImage src = image.copy(source).convertToFormat(QImage::Format_RGB32);
    QImage out(visible.size(), QImage::Format_RGB32);
    if (src.isNull() || out.isNull())
        return out;
    // Mirroring turns the visible part around within the destination.
    int left = mirrorX ? size.width() - visible.right() - 1 : visible.left();
    int top = mirrorY ? size.height() - visible.bottom() - 1 : visible.top();
    auto xs = axisTaps(left, left + visible.width(), src.width(), size.width(), mode);
    auto ys = axisTaps(top, top + visible.height(), src.height(), size.height(), mode);
    auto row = [&](int y) { return reinterpret_cast<const QRgb*>(src.constScanLine(y)); };
    for (int r = 0; r < out.height(); ++r) {
        const Taps& ty = ys[std::size_t(mirrorY ? out.height() - 1 - r : r)];
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(r));
        const QRgb *top = row(ty.first), *bottom = row(ty.last);
        for (int col = 0; col < out.width(); ++col) {
            const Taps& tx = xs[std::size_t(mirrorX ? out.width() - 1 - col : col)];
            QRgb value;
            if (mode == STRETCH_HALFTONE) {
                value = mix(mix(top[tx.first], top[tx.last], tx.weight), mix(bottom[tx.first], bottom[tx.last], tx.weight),
                            ty.weight);
            } else if (mode == BLACKONWHITE || mode == WHITEONBLACK) {
                value = mode == BLACKONWHITE ? 0xFFFFFFFFu : 0xFF000000u;
                for (int y = ty.first; y <= ty.last; ++y)
                    for (int x = tx.first; x <= tx.last; ++x)
                        value = mode == BLACKONWHITE ? value & row(y)[x] : value | row(y)[x];
            } else {
                value = top[tx.last];
            }
            line[col] = value | 0xFF000000u;
        }
    }
    return out;
}

} // namespace formats::wmf
