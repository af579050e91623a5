#include "platform/formats/WmfLines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/formats/WmfRecords.h"
#include "platform/formats/WmfScanConverter.h"

namespace formats::wmf {

void scanLine(QPoint from, QPoint to, const QRect& within, const std::function<void(const QRect& r)>& run)
{
    std::int64_t dx = std::int64_t(to.x()) - from.x(), dy = std::int64_t(to.y()) - from.y();
    bool xMajor = std::abs(dx) >= std::abs(dy);
    std::int64_t major0 = xMajor ? from.x() : from.y(), minor0 = xMajor ? from.y() : from.x();
    std::int64_t dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
    std::int64_t length = std::abs(dMajor);
    if (length == 0)
        return;
    int step = dMajor > 0 ? 1 : -1;
    // Steps whose major coordinate lies inside within; the rest cannot show.
    std::int64_t lo = xMajor ? within.left() : within.top(), hi = xMajor ? within.right() : within.bottom();
    std::int64_t first = step > 0 ? lo - major0 : major0 - hi, last = step > 0 ? hi - major0 : major0 - lo;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, length - 1);
    // The minor coordinate at step i: ceil(minor0 + i dMinor / length - 1/2).
    auto minorAt = [&](std::int64_t i) { return ceilDiv(2 * minor0 * length + 2 * i * dMinor - length, 2 * length); };
    // The minor coordinate moves one way only, so the steps inside within's other extent are one
    // stretch too: found by halving, they spare the caller runs that it would only clip away.
    std::int64_t minorLo = xMajor ? within.top() : within.left(), minorHi = xMajor ? within.bottom() : within.right();
    auto firstStep = [&](auto inside) {  // the first step in [first, last + 1) for which inside holds
        std::int64_t a = first, b = last + 1;
        while (a < b) {
            std::int64_t mid = a + (b - a) / 2;
            if (inside(minorAt(mid)))
                b = mid;
            else
                a = mid + 1;
        }
        return a;
    };
    if (first <= last) {
        if (dMinor >= 0) {
            std::int64_t enter = firstStep([&](std::int64_t m) { return m >= minorLo; });
            last = firstStep([&](std::int64_t m) { return m > minorHi; }) - 1;
            first = enter;
        } else {
            std::int64_t enter = firstStep([&](std::int64_t m) { return m <= minorHi; });
            last = firstStep([&](std::int64_t m) { return m < minorLo; }) - 1;
            first = enter;
        }
    }
    auto flush = [&](std::int64_t startStep, std::int64_t endStep, std::int64_t minor) {
        std::int64_t a = major0 + step * startStep, b = major0 + step * endStep;
        std::int64_t low = std::min(a, b), count = std::abs(b - a) + 1;
        run(xMajor ? QRect(int(low), int(minor), int(count), 1) : QRect(int(minor), int(low), 1, int(count)));
    };
    std::int64_t runStart = first;
    std::int64_t runMinor = minorAt(first);
    // Step by step, minorAt's numerator is kept as whole denominators and a remainder in
    // [0, denominator), which each step moves by at most one denominator: no division a step.
    const std::int64_t den = 2 * length, advance = 2 * dMinor;
    std::int64_t num = 2 * minor0 * length + 2 * first * dMinor - length;
    std::int64_t whole = num / den, rest = num % den;
    if (rest < 0)
        rest += den, --whole;
    for (std::int64_t i = first + 1; i <= last; ++i) {
        rest += advance;
        if (rest >= den)
            rest -= den, ++whole;
        else if (rest < 0)
            rest += den, --whole;
        std::int64_t m = whole + (rest > 0 ? 1 : 0);
        if (m != runMinor) {
            flush(runStart, i - 1, runMinor);
            runStart = i;
            runMinor = m;
        }
    }
    if (first <= last)
        flush(runStart, last, runMinor);
}

std::span<const int> dashPattern(int style)
{
    static constexpr int dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6}, dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return {};
    }
}

bool dashDrawn(std::span<const int> pattern, std::int64_t position)
{
    std::int64_t period = 0;
    for (int length : pattern)
        period += length;
    std::int64_t at = position % period;
    for (std::size_t i = 0;; ++i) {
        if (at < pattern[i])
            return i % 2 == 0;
        at -= pattern[i];
    }
}

std::int64_t scanDashedLine(QPoint from, QPoint to, const QRect& within, std::span<const int> pattern,
                            std::int64_t phase, const std::function<void(const QRect& r, bool drawn)>& dash)
{
    std::int64_t dx = std::int64_t(to.x()) - from.x(), dy = std::int64_t(to.y()) - from.y();
    bool xMajor = std::abs(dx) >= std::abs(dy);
    auto drawn = [&](std::int64_t step) { return dashDrawn(pattern, phase + step); };
    scanLine(from, to, within, [&](const QRect& r) {
        // A run lies along the longer axis; it is split where the pattern turns.
        std::int64_t low = xMajor ? r.left() : r.top(), count = xMajor ? r.width() : r.height();
        std::int64_t start = xMajor ? from.x() : from.y();
        auto piece = [&](std::int64_t a, std::int64_t n, bool on) {
            dash(xMajor ? QRect(int(a), r.top(), int(n), 1) : QRect(r.left(), int(a), 1, int(n)), on);
        };
        std::int64_t pieceStart = low;
        bool state = drawn(std::abs(low - start));
        for (std::int64_t p = low + 1; p < low + count; ++p) {
            bool on = drawn(std::abs(p - start));
            if (on != state) {
                piece(pieceStart, p - pieceStart, state);
                pieceStart = p;
                state = on;
            }
        }
        piece(pieceStart, low + count - pieceStart, state);
    });
    return std::max(std::abs(dx), std::abs(dy));
}

} // namespace formats::wmf
