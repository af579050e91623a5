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
    // Along a row the test turns true once, towards the middle: the run's left end is found by
    // halving, so that a pen of thousands of pixels costs no more than its rows.
    for (int row = 0; row < width; ++row) {
        std::int64_t y = std::abs(2 * row - a);
        int left = 0, outsideUpTo = width / 2;
        while (left < outsideUpTo) {
            int middle = left + (outsideUpTo - left) / 2;
            if (inside(std::abs(2 * middle - a), y))
                outsideUpTo = middle;
            else
                left = middle + 1;
        }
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

struct Run {
    int y, left, right;
};

// The union of runs within rows [top, top + rows), row by row from the top and left to right,
// runs that touch or overlap joined: sorted into rows by counting (a row holds a few runs), each
// row then in order of its left ends.
template <typename Span>
void mergeRuns(const std::vector<Run>& runs, int top, int rows, Span&& span)
{
    std::vector<std::size_t> rowStart(std::size_t(rows) + 1, 0);
    for (const Run& r : runs)
        ++rowStart[std::size_t(r.y - top) + 1];
    for (std::size_t row = 1; row < rowStart.size(); ++row)
        rowStart[row] += rowStart[row - 1];
    std::vector<std::pair<int, int>> sorted(runs.size());
    std::vector<std::size_t> next(rowStart.begin(), rowStart.end() - 1);
    for (const Run& r : runs)
        sorted[next[std::size_t(r.y - top)]++] = {r.left, r.right};
    for (std::size_t row = 0; row + 1 < rowStart.size(); ++row) {
        auto first = sorted.begin() + std::ptrdiff_t(rowStart[row]), last = sorted.begin() + std::ptrdiff_t(rowStart[row + 1]);
        if (first == last)
            continue;
        std::sort(first, last);
        int y = top + int(row), left = first->first, right = first->second;
        for (auto it = first + 1; it != last; ++it) {
            if (it->first > right) {
                span(y, left, right);
                left = it->first;
            }
            right = std::max(right, it->second);
        }
        span(y, left, right);
    }
}

// Runs gathered before they are merged: a long outline of one-pixel steps lays a disc on every
// pixel, so many runs cover the same pixels; they are merged as they pile up, which keeps their
// memory to what the merged figure needs and a bounded share.
constexpr std::size_t runsBeforeMerging = 1 << 16;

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
    // Runs gathered, then sorted by row and merged, so that a pixel under two pieces is drawn
    // once (it matters for raster operations such as XOR).
    std::vector<Run> runs;
    std::size_t mergeAt = runsBeforeMerging;
    auto add = [&](int y, int left, int right) {
        left = std::max(left, bounds.left());
        right = std::min(right, bounds.right() + 1);
        if (y < bounds.top() || y > bounds.bottom() || left >= right)
            return;
        runs.push_back({y, left, right});
        if (runs.size() >= mergeAt) {
            std::vector<Run> merged;
            mergeRuns(runs, bounds.top(), bounds.height(), [&](int y, int left, int right) { merged.push_back({y, left, right}); });
            runs = std::move(merged);
            mergeAt = std::max(runsBeforeMerging, 2 * runs.size());
        }
    };
    const std::vector<std::pair<int, int>> disc = discRuns(width);
    auto addDisc = [&](QPoint at) {
        int top = at.y() - half;
        for (int row = std::max(0, bounds.top() - top); row < std::min(width, bounds.bottom() + 1 - top); ++row)
            add(top + row, at.x() - half + disc[std::size_t(row)].first, at.x() - half + disc[std::size_t(row)].second);
    };
    // The bands of steps to a neighbouring pixel, as outlines of curves are made of, scanned once
    // about the origin and moved into place.
    std::vector<Run> stepRuns[3][3];
    bool stepScanned[3][3] = {};
    auto addStep = [&](QPoint from, QPoint step) {
        auto& band = stepRuns[step.y() + 1][step.x() + 1];
        if (!stepScanned[step.y() + 1][step.x() + 1]) {
            stepScanned[step.y() + 1][step.x() + 1] = true;
            auto [a, b] = bandSides(QPoint(0, 0), step, width);
            QPolygon corners({a, step + a, step + b, b});
            scanPolygons({&corners, 1}, false, QRect(-width - 1, -width - 1, 2 * width + 3, 2 * width + 3),
                         [&](int y, int left, int right) { band.push_back({y, left, right}); });
            std::stable_sort(band.begin(), band.end(), [](const Run& a, const Run& b) { return a.y < b.y; });
        }
        // Only the band's rows within bounds: a pen far taller than the part drawn has thousands
        // of rows for every step of a curve's outline.
        auto row = std::lower_bound(band.begin(), band.end(), bounds.top() - from.y(), [](const Run& r, int y) { return r.y < y; });
        for (; row != band.end() && row->y <= bounds.bottom() - from.y(); ++row)
            add(from.y() + row->y, from.x() + row->left, from.x() + row->right);
    };
    for (const QPolygon& points : lines) {
        qsizetype n = points.size();
        for (qsizetype i = 0; i < n; ++i)
            addDisc(points[i]);
        for (qsizetype i = 0; i + 1 < n + (closed && n > 2 ? 1 : 0); ++i) {
            QPoint from = points[i], to = points[(i + 1) % n], step = to - from;
            if (from == to)
                continue;
            if (std::abs(step.x()) <= 1 && std::abs(step.y()) <= 1) {
                addStep(from, step);
                continue;
            }
            auto [a, b] = bandSides(from, to, width);
            QPolygon band({from + a, to + a, to + b, from + b});
            scanPolygons({&band, 1}, false, bounds, add);
        }
    }
    mergeRuns(runs, bounds.top(), bounds.height(), span);
}

} // namespace formats::wmf
