#include "platform/formats/WmfWidePen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/formats/WmfScanConverter.h"

namespace formats::wmf {

namespace {

// The disc's run in each of its rows, [left, right) from the box's left side. A pixel belongs to
// it when the circle through the outermost pixel centres passes within half a pixel of it, along
// its row or along its column. In doubled units, so that the test stays in integers.
std::vector<std::pair<int, int>> discRuns(int width)
{
    std::vector<std::pair<int, int>> runs(std::size_t(width), {0, width});
    if (width <= 2)
        return runs;
    const std::int64_t a = width - 1;
    auto inside = [a](std::int64_t x, std::int64_t y) {
        return (y < 1 || (y - 1) * (y - 1) + x * x < a * a) || (x < 1 || (x - 1) * (x - 1) + y * y < a * a);
    };
    for (int row = 0; row < width; ++row) {
        std::int64_t y = std::abs(2 * row - a);
        int left = 0;
        while (left < width / 2 && !inside(std::abs(2 * left - a), y))
            ++left;
        runs[std::size_t(row)] = {left, width - left};
    }
    return runs;
}

std::int64_t nearest(double v) { return std::int64_t(std::floor(v + 0.5)); }
std::int64_t awayFromZero(double v) { return std::int64_t(v > 0 ? std::ceil(v) : std::floor(v)); }

// The corner offsets of the band along from -> to, on its two sides.
std::pair<QPoint, QPoint> bandSides(QPoint from, QPoint to, int width)
{
    double dx = double(to.x()) - from.x(), dy = double(to.y()) - from.y();
    double scale = width / 2.0 / std::hypot(dx, dy);
    double vx = -dy * scale, vy = dx * scale;
    bool facesLeft = vx < 0 || (vx == 0 && vy < 0);
    auto rounded = [](double x, double y, bool toNearest) {
        return toNearest ? QPoint(int(nearest(x)), int(nearest(y))) : QPoint(int(awayFromZero(x)), int(awayFromZero(y)));
    };
    return {rounded(vx, vy, facesLeft), rounded(-vx, -vy, !facesLeft)};
}

} // namespace

void scanWidePolylines(std::span<const QPolygon> lines, bool closed, int width, const QRect& within,
                       const std::function<void(int y, int left, int right)>& span)
{
    if (within.isEmpty() || width < 1)
        return;
    const int half = width / 2;
    QRect bounds;
    for (const QPolygon& points : lines)
        bounds |= points.boundingRect().adjusted(-width, -width, width, width);
    bounds &= within;
    if (bounds.isEmpty())
        return;
    // Runs gathered per row, then merged, so that a pixel under two pieces is drawn once (it
    // matters for raster operations such as XOR).
    std::vector<std::vector<std::pair<int, int>>> rows(std::size_t(bounds.height()));
    auto add = [&](int y, int left, int right) {
        left = std::max(left, bounds.left());
        right = std::min(right, bounds.right() + 1);
        if (y >= bounds.top() && y <= bounds.bottom() && left < right)
            rows[std::size_t(y - bounds.top())].emplace_back(left, right);
    };
    const std::vector<std::pair<int, int>> disc = discRuns(width);
    auto addDisc = [&](QPoint at) {
        int top = at.y() - half;
        for (int row = std::max(0, bounds.top() - top); row < std::min(width, bounds.bottom() + 1 - top); ++row)
            add(top + row, at.x() - half + disc[std::size_t(row)].first, at.x() - half + disc[std::size_t(row)].second);
    };
    for (const QPolygon& points : lines) {
        qsizetype n = points.size();
        for (qsizetype i = 0; i < n; ++i)
            addDisc(points[i]);
        for (qsizetype i = 0; i + 1 < n + (closed && n > 2 ? 1 : 0); ++i) {
            QPoint from = points[i], to = points[(i + 1) % n];
            if (from == to)
                continue;
            auto [a, b] = bandSides(from, to, width);
            QPolygon band({from + a, to + a, to + b, from + b});
            scanPolygons({&band, 1}, false, bounds, add);
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto& runs = rows[r];
        if (runs.empty())
            continue;
        std::sort(runs.begin(), runs.end());
        int y = bounds.top() + int(r);
        int left = runs.front().first, right = runs.front().second;
        for (const auto& [l, rt] : runs) {
            if (l > right) {
                span(y, left, right);
                left = l;
            }
            right = std::max(right, rt);
        }
        span(y, left, right);
    }
}

} // namespace formats::wmf
