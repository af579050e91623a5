#pragma once
// GDI's aliased fill of polygons with integer device vertices: a pixel belongs to the figure when
// its top-left corner is inside, an edge's top row counting and its bottom row not, a crossing
// exactly on the corner counting as inside. Qt samples pixel centres, which moves edges by one.
#include <functional>
#include <vector>

#include <QPolygon>
#include <QRect>

namespace formats::wmf {

// Calls span(y, left, right) for the pixels [left, right) of each row inside rows, top to bottom.
void scanPolygons(const std::vector<QPolygon>& polygons, bool winding, const QRect& rows,
                  const std::function<void(int y, int left, int right)>& span);

} // namespace formats::wmf
