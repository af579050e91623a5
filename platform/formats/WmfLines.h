#pragma once
// GDI's one-pixel lines: one pixel per step along the longer axis from the first point, the last
// point left out (so that a polyline draws each vertex once), and the other coordinate rounded
// to the nearest pixel, a tie going to the smaller coordinate whichever way the line runs.
#include <cstdint>
#include <functional>
#include <span>

#include <QPoint>
#include <QRect>

namespace formats::wmf {

// Calls run(r) for each run of the line's pixels in a row or a column that may fall inside within.
void scanLine(QPoint from, QPoint to, const QRect& within, const std::function<void(const QRect& r)>& run);

// The dashes of a one-pixel pen of the given style (PS_DASH to PS_DASHDOTDOT), in pixels: drawn,
// gap, drawn, ...; empty for the other styles.
std::span<const int> dashPattern(int style);

// Whether the pixel `position` pixels into a dash pattern is drawn (or a gap).
bool dashDrawn(std::span<const int> pattern, std::int64_t position);

// The pixels of scanLine's line, counted along its longer axis from `from` with the pattern
// already `phase` pixels in: calls dash(r, drawn) for each run of them inside within, drawn or a
// gap. Returns the pixels the line steps through, by which the pattern moves on at the next
// piece of a polyline.
std::int64_t scanDashedLine(QPoint from, QPoint to, const QRect& within, std::span<const int> pattern,
                            std::int64_t phase, const std::function<void(const QRect& r, bool drawn)>& dash);

} // namespace formats::wmf
