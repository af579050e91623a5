#pragma once
// GDI's one-pixel lines: one pixel per step along the longer axis from the first point, the last
// point left out (so that a polyline draws each vertex once), and the other coordinate rounded
// to the nearest pixel, a tie going to the smaller coordinate whichever way the line runs.
#include <functional>

#include <QPoint>
#include <QRect>

namespace formats::wmf {

// Calls run(r) for each run of the line's pixels in a row or a column that may fall inside within.
void scanLine(QPoint from, QPoint to, const QRect& within, const std::function<void(const QRect& r)>& run);

} // namespace formats::wmf
