#include "platform/formats/WmfScanConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace formats::wmf {

namespace {

struct Edge {
    std::int64_t x0, y0, x1, y1;  // y0 < y1
    int direction;                // +1 downwards in the figure's order, -1 upwards
};

// The first pixel at or right of where the edge crosses row y.
std::int64_t crossing(const Edge& e, std::int64_t y)
{
    std::int64_t dy = e.y1 - e.y0;
    return ceilDiv(e.x0 * dy + (y - e.y0) * (e.x1 - e.x0), dy);
}

// The lists that a scan works in, kept from one polygon to the next on each thread: a file of
// many small polygons would otherwise allocate three of them for each. Lists that a large
// polygon grew are let go once it is done.
struct ScanLists {
    std::vector<Edge> edges;
    std::vector<const Edge*> active;
    std::vector<std::pair<std::int64_t, int>> crossings;
};

class BorrowedLists {
public:
    BorrowedLists() : lists_(shared())
    {
        lists_.edges.clear();
        lists_.active.clear();
        lists_.crossings.clear();
    }
    ~BorrowedLists()
    {
        constexpr std::size_t keep = 1024;
        if (lists_.edges.capacity() > keep || lists_.crossings.capacity() > keep)
            lists_ = ScanLists();
    }
    ScanLists& operator*() { return lists_; }

private:
    static ScanLists& shared()
    {
        thread_local ScanLists lists;
        return lists;
    }
    ScanLists& lists_;
};

// Where row `row` of the ellipse in a w x h box starts, from the box's left side, for boxes too
// large to step through; the run is symmetric. It takes a pixel when the curve through the
// outermost pixels' centres passes within half a pixel of its centre along its row or column.
std::int64_t ellipseRunStartFar(std::int64_t w, std::int64_t h, std::int64_t row)
{
    const double a = (w - 1) / 2.0, b = (h - 1) / 2.0, dy = std::abs(double(row) - b);
    auto across = [&](double v) { return std::sqrt(std::max(0.0, 1 - (v / b) * (v / b))); };
    double alongRow = a * across(dy) + 0.5;
    double alongColumns = dy < 0.5 ? a + 1 : a * across(dy - 0.5);
    double reach = std::max(alongRow, alongColumns) - 1e-9;  // a pixel's centre must lie nearer than this
    return std::clamp<std::int64_t>(std::int64_t(std::floor(a - reach)) + 1, 0, w / 2);
}

// Boxes up to this size are stepped through pixel by pixel, as GDI does; the steps' errors stay
// well inside 64 bits.
constexpr std::int64_t maxSteppedSize = 1 << 16;

// The rows of the ellipse in a w x h box, found as GDI finds them: from the middle of the right
// side down to the bottom, one pixel at a time, a step across, down or both, whichever keeps the
// pixel nearest to the curve through the outermost pixels' centres; the top half mirrors the
// bottom. Unlike the ideal curve the steps end when they reach the middle column, so the ends of
// a very thin ellipse are left out. A box two pixels wide or high or less is a rectangle.
class EllipseRows {
public:
    EllipseRows(std::int64_t w, std::int64_t h) : w_(w), h_(h)
    {
        if (w <= 2 || h <= 2 || w > maxSteppedSize || h > maxSteppedSize)
            return;
        const std::int64_t a = w - 1, b = h - 1, odd = b & 1;
        std::int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (odd + 1) * a * a, err = dx + dy + odd * a * a;
        const std::int64_t stepX = 8 * b * b, stepY = 8 * a * a;
        starts_.assign(std::size_t(h / 2 + 1), -1);
        std::int64_t x = 0, k = 0;  // the left pixel, and the row counted down from the middle
        while (x <= a - x && k < std::int64_t(starts_.size())) {
            if (starts_[std::size_t(k)] < 0)
                starts_[std::size_t(k)] = x;
            std::int64_t e2 = 2 * err;
            if (e2 >= dx)
                ++x, dx += stepX, err += dx;
            if (e2 <= dy)
                ++k, dy += stepY, err += dy;
        }
    }

    // The first pixel of row `row` (0 at the top) from the left side, or -1 for an empty row.
    std::int64_t start(std::int64_t row) const
    {
        if (w_ <= 2 || h_ <= 2)
            return 0;
        if (starts_.empty())
            return ellipseRunStartFar(w_, h_, row);
        std::int64_t middle = h_ / 2;  // the first row of the bottom half
        std::int64_t k = row >= middle ? row - middle : middle - ((h_ - 1) & 1) - row;
        return k < std::int64_t(starts_.size()) ? starts_[std::size_t(k)] : -1;
    }

private:
    std::int64_t w_, h_;
    std::vector<std::int64_t> starts_;  // by row from the middle down; empty when not stepped
};

} // namespace

void scanPolygons(std::span<const QPolygon> polygons, bool winding, const QRect& rows,
                  const std::function<void(int y, int left, int right)>& span)
{
    BorrowedLists borrowed;
    auto& [edges, active, crossings] = *borrowed;
    for (const QPolygon& polygon : polygons) {
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            QPoint a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            if (a.y() == b.y())
                continue;
            if (a.y() < b.y())
                edges.push_back({a.x(), a.y(), b.x(), b.y(), 1});
            else
                edges.push_back({b.x(), b.y(), a.x(), a.y(), -1});
        }
    }
    if (edges.empty() || rows.isEmpty())
        return;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    std::int64_t top = std::max<std::int64_t>(edges.front().y0, rows.top());
    std::int64_t lowest = std::max_element(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
                              return a.y1 < b.y1;
                          })->y1;
    std::int64_t bottom = std::min<std::int64_t>(std::int64_t(rows.bottom()) + 1, lowest);

    std::size_t next = 0;
    std::int64_t left = rows.left(), right = std::int64_t(rows.right()) + 1;
    for (std::int64_t y = top; y < bottom; ++y) {
        while (next < edges.size() && edges[next].y0 <= y)
            active.push_back(&edges[next++]);
        std::erase_if(active, [y](const Edge* e) { return e->y1 <= y; });
        crossings.clear();
        for (const Edge* e : active)
            crossings.emplace_back(crossing(*e, y), e->direction);
        std::sort(crossings.begin(), crossings.end());
        // Runs between consecutive crossings that are inside, adjacent ones joined.
        int count = 0;
        std::int64_t from = 0, to = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            count += winding ? crossings[i].second : 1;
            if (winding ? count == 0 : !(count & 1))
                continue;
            std::int64_t a = std::max(crossings[i].first, left), b = std::min(crossings[i + 1].first, right);
            if (a >= b)
                continue;
            if (a > to && from < to)
                span(int(y), int(from), int(to)), from = a;
            else if (from >= to)
                from = a;
            to = b;
        }
        if (from < to)
            span(int(y), int(from), int(to));
    }
}

void scanRoundRect(const QRect& box, QSize corner, const QRect& rows,
                   const std::function<void(int y, int left, int right)>& span,
                   const std::function<void(int y, int left, int right)>* edge)
{
    if (box.isEmpty() || rows.isEmpty())
        return;
    corner = corner.boundedTo(box.size()).expandedTo(QSize(0, 0));
    const std::int64_t cw = corner.width(), ch = corner.height();
    const std::int64_t stretch = box.width() - cw;  // straight part of the top and bottom sides
    const EllipseRows corners(cw, ch);
    // The run [left, right) of row y; empty outside the figure. Rows above the corners' centres
    // follow the top corners' ellipse, rows below them the bottom ones'.
    auto run = [&](std::int64_t y) -> std::pair<std::int64_t, std::int64_t> {
        if (y < box.top() || y > box.bottom())
            return {0, 0};
        std::int64_t row;  // the row in the corners' ellipse
        if (y < box.top() + ch / 2)
            row = y - box.top();
        else if (y >= box.bottom() + 1 - ch / 2)
            row = y - (std::int64_t(box.bottom()) + 1 - ch);
        else
            return {box.left(), std::int64_t(box.right()) + 1};
        std::int64_t left = corners.start(row);
        if (left < 0)
            return {0, 0};
        return {box.left() + left, box.left() + cw - left + stretch};
    };
    std::int64_t top = std::max(box.top(), rows.top()), bottom = std::min(box.bottom(), rows.bottom());
    for (std::int64_t y = top; y <= bottom; ++y) {
        auto [left, right] = run(y);
        if (left >= right)
            continue;
        if (!edge) {
            span(int(y), int(left), int(right));
            continue;
        }
        // Inside: not at the run's ends and within the rows above and below.
        auto above = run(y - 1), below = run(y + 1);
        std::int64_t a = std::max({left + 1, above.first, below.first});
        std::int64_t b = std::min({right - 1, above.second, below.second});
        if (a >= b) {
            (*edge)(int(y), int(left), int(right));
            continue;
        }
        (*edge)(int(y), int(left), int(a));
        span(int(y), int(a), int(b));
        if (b < right)
            (*edge)(int(y), int(b), int(right));
    }
}

QPolygon outlinePixels(const QRect& box, QSize corner, const QRect& within)
{
    QPolygon pixels;
    std::function<void(int, int, int)> edge = [&](int y, int left, int right) {
        for (int x = std::max(left, within.left()); x < std::min(right, within.right() + 1); ++x)
            pixels.append(QPoint(x, y));
    };
    scanRoundRect(box, corner, box & within, [](int, int, int) {}, &edge);
    return pixels;
}

} // namespace formats::wmf
