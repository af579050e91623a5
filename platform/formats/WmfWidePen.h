#pragma once
// GDI's pens wider than a pixel. Each segment is the band between two lines parallel to it, whose
// corners are the segment's ends moved across it by half the width, rounded to whole pixels: to
// the nearest on the side that faces left (up, for a level segment), away from the segment on the
// other; the band is filled as polygons are. Every vertex gets a disc of the pen's width, which
// makes the round ends and joins; a pen from a metafile has no other kind.
#include <functional>
#include <span>

#include <QPolygon>
#include <QRect>

namespace formats::wmf {

// Calls span(y, left, right) once for each run [left, right) of the pen's pixels along the lines
// in a row inside within: top to bottom, left to right, each pixel once however many segments
// cover it.
void scanWidePolylines(std::span<const QPolygon> lines, bool closed, int width, const QRect& within,
                       const std::function<void(int y, int left, int right)>& span);

} // namespace formats::wmf
