#pragma once
// GDI's aliased fill of polygons with integer device vertices: a pixel belongs to the figure when
// its top-left corner is inside, an edge's top row counting and its bottom row not, a crossing
// exactly on the corner counting as inside. Qt samples pixel centres, which moves edges by one.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <QPolygon>
#include <QRect>

namespace formats::wmf {

// ceil(num / den) for den > 0, as the scanners round a crossing up to the next pixel.
inline std::int64_t ceilDiv(std::int64_t num, std::int64_t den)
{
    std::int64_t q = num / den;
    return q + ((num % den != 0) && (num > 0) ? 1 : 0);
}

// Calls span(y, left, right) for the pixels [left, right) of each row inside rows, top to bottom.
void scanPolygons(std::span<const QPolygon> polygons, bool winding, const QRect& rows,
                  const std::function<void(int y, int left, int right)>& span);

// GDI's rectangle whose corners are quarters of the ellipse in a box of size corner (at most
// box's), the ellipse's pixels found by GDI's steps from the middle of each side. Calls
// span(y, left, right) for the rows inside rows; with edge, the outline's pixels (those with a
// neighbour above, below or beside outside) go through edge and the rest through span. With
// corner the size of box it is GDI's ellipse.
void scanRoundRect(const QRect& box, QSize corner, const QRect& rows,
                   const std::function<void(int y, int left, int right)>& span,
                   const std::function<void(int y, int left, int right)>* edge = nullptr);

// The pixels of the outline of scanRoundRect's figure that lie inside within, row by row.
QPolygon outlinePixels(const QRect& box, QSize corner, const QRect& within);

// Outlines longer than this (far larger than any picture that can be shown) go through the
// painter's path: arcPixels' pixels, with an angle each, would be too many to hold.
constexpr std::int64_t maxArcOutlinePixels = 1 << 18;

// The pixels of the outline of the ellipse in box that an arc from the ray through start to the
// ray through end runs through, counter-clockwise in their order, its last pixel included.
QPolygon arcPixels(const QRect& box, QPoint start, QPoint end);

} // namespace formats::wmf
