#include "platform/formats/WmfScanConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <tuple>
#include <vector>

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

// A pixel's place about the middle of the box as GDI's ellipse sees it: each half counted from its
// own innermost column (row), so that a box of even size has two columns (rows) at 0.
std::int64_t fromMiddle(std::int64_t p, std::int64_t low, std::int64_t size)
{
    std::int64_t upper = low + size / 2;
    return p >= upper ? p - upper : p - (low + (size - 1) / 2);
}

struct Offset {
    std::int64_t x, y;  // y downwards
};

bool sameDirection(Offset a, Offset b)  // rays can be far longer than 2^31: products in 128 bits
{
    using Wide = __int128;
    return Wide(a.x) * b.y == Wide(a.y) * b.x && Wide(a.x) * b.x + Wide(a.y) * b.y > 0;
}

double angleOf(double x, double y)  // counter-clockwise on the screen, in [0, 2 pi)
{
    double a = std::atan2(-y, x);
    return a < 0 ? a + 2 * std::numbers::pi : a;
}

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

// The outline's pixels from the first at or past the start ray to the last short of or at the end
// ray, in that order, the last one included; when none lies between the rays, all the way round.
// A ray runs from the box's middle pixel (the one right of and below the centre when the size is
// even) through its point; each outline pixel is placed as fromMiddle has it. A pixel that lies on
// a ray counts as past it when it is in the upper half (the left end of the middle row too), as
// short of it in the lower half; the right end of an odd box's middle row belongs to both rays.
QPolygon arcPixels(const QRect& box, QPoint start, QPoint end)
{
    const std::int64_t left = box.left(), top = box.top(), w = box.width(), h = box.height();
    const std::int64_t midX = left + w / 2, midY = top + h / 2;
    Offset rayFrom{start.x() - midX, start.y() - midY}, rayTo{end.x() - midX, end.y() - midY};
    // A point on the middle pixel gives no direction: it is taken as along the middle row.
    if (rayFrom.x == 0 && rayFrom.y == 0)
        rayFrom = {1, 0};
    if (rayTo.x == 0 && rayTo.y == 0)
        rayTo = {1, 0};
    constexpr double turn = 2 * std::numbers::pi;
    const double from = angleOf(double(rayFrom.x), double(rayFrom.y));
    double sweep = angleOf(double(rayTo.x), double(rayTo.y)) - from;
    if (sweep < 0)
        sweep += turn;
    if (sameDirection(rayFrom, rayTo))
        sweep = turn;
    // Pixels that share an offset are taken in their true order around the centre.
    const double centreX = double(2 * left + w - 1) / 2, centreY = double(2 * top + h - 1) / 2;
    const auto outline = outlinePixels(box, box.size(), box);
    struct Along {
        double offset, exact, outward;
        bool inArc;
        QPoint p;
    };
    std::vector<Along> along;
    along.reserve(std::size_t(outline.size()));
    bool any = false;
    for (QPoint p : outline) {
        Offset v{fromMiddle(p.x(), left, w), fromMiddle(p.y(), top, h)};
        if (v.x == 0 && v.y == 0)
            continue;
        bool middleRow = v.y == 0 && (h % 2 == 1 || p.y() < midY);
        bool upper = v.y < 0 || (v.y == 0 && (v.x < 0 || middleRow));
        bool bothRays = v.y == 0 && v.x > 0 && h % 2 == 1;
        double offset = angleOf(double(v.x), double(v.y)) - from;
        if (offset < 0)
            offset += turn;
        if (sameDirection(v, rayFrom))
            offset = upper ? 0 : turn;  // short of the start ray: the last pixel around
        bool inArc = offset <= sweep;
        if (sameDirection(v, rayTo) && sweep < turn && offset > 0) {
            offset = sweep;
            inArc = !upper || bothRays;
        }
        any = any || inArc;
        // The true angle taken within half a turn of the offset; on one ray from the centre the
        // pixels run outwards where the arc starts and inwards where it ends.
        double dx = p.x() - centreX, dy = p.y() - centreY;
        double exact = angleOf(dx, dy) - from;
        exact += exact < offset - std::numbers::pi ? turn : exact >= offset + std::numbers::pi ? -turn : 0;
        double distance = dx * dx + dy * dy;
        along.push_back({offset, exact, offset < std::numbers::pi ? -distance : distance, inArc, p});
    }
    std::sort(along.begin(), along.end(), [](const Along& a, const Along& b) {
        return std::tie(a.offset, a.exact, a.outward) < std::tie(b.offset, b.exact, b.outward);
    });
    QPolygon pixels;
    pixels.reserve(qsizetype(along.size()));
    // When no pixel lies between the rays the arc runs on from the start all the way round.
    for (const Along& a : along)
        if (a.inArc || !any)
            pixels.append(a.p);
    return pixels;
}

} // namespace formats::wmf
