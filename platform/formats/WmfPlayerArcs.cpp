// The player's arcs, chords and pies. GDI draws them from the pixels of the ellipse's one-pixel
// outline: an arc runs through those that lie counter-clockwise from the start ray to the end ray
// (rays from the box's middle pixel through the two points; see arcPixels), its last pixel left
// out as a line's is; a chord fills the polygon through them, closed by a line; a pie the polygon
// from the box's centre through them and back.
#include "platform/formats/WmfPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <tuple>
#include <utility>

#include "platform/formats/WmfLines.h"
#include "platform/formats/WmfScanConverter.h"
#include "platform/formats/WmfWidePen.h"

namespace formats::wmf {

namespace {

// Outlines longer than this (far larger than any picture that can be shown) go through the
// painter's path: their pixels, with an angle each, would be too many to hold.
constexpr std::int64_t maxOutlinePixels = 1 << 18;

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

} // namespace

void Player::drawArc(const Params& p, std::uint16_t function)
{
    // Parameters: end y, end x, start y, start x, bottom, right, top, left.
    QRectF rect = deviceRect(p.i16(7), p.i16(6), p.i16(5), p.i16(4));
    QRectF figure = rect.adjusted(0, 0, -1, -1);  // the right and bottom edges are not drawn
    if (figure.width() <= 0 || figure.height() <= 0)
        return;
    int style = dc_.pen.style & PS_STYLE_MASK;
    bool fill = function != META_ARC;
    bool ours = thinSolidPen() || widePen() || (style == PS_NULL && fill);
    if (!ours || 2 * (rect.width() + rect.height()) > double(maxOutlinePixels)) {
        drawArcPath(p, function, figure);
        return;
    }
    if (!admitOutline(figure, 5, fill ? 0 : 2 * (figure.width() + figure.height()), fill))
        return;
    prepareShape(fill);
    QRect box = rect.toRect();
    QPolygon arc = arcPixels(box, toDevice(p.i16(3), p.i16(2)).toPoint(), toDevice(p.i16(1), p.i16(0)).toPoint());
    if (arc.isEmpty())
        return;
    QPolygon figurePoints = arc;
    if (function == META_PIE)
        figurePoints.prepend(QPoint(int((2 * std::int64_t(box.left()) + box.width()) / 2),
                                    int((2 * std::int64_t(box.top()) + box.height()) / 2)));
    auto interior = [&](const SpanFn& span) {
        if (fills_)
            scanPolygons({&figurePoints, 1}, false, scanArea(), span);
    };
    if (widePen()) {
        if (fill)
            return fillUnderWidePen(interior, {&figurePoints, 1}, true);
        return fillUnderWidePen([](const SpanFn&) {}, {&arc, 1}, false);
    }
    interior([&](int y, int left, int right) { fillWithBrush(QRect(left, y, right - left, 1)); });
    if (style == PS_NULL)
        return;
    // The arc runs as a line does, its last pixel left out.
    for (qsizetype i = 0; i + 1 < arc.size(); ++i)
        fillWithPen(QRect(arc[i], QSize(1, 1)));
    // The lines that close a chord or a pie leave out their last pixel, as lines do.
    QRect within = scanArea();
    auto line = [&](QPoint from, QPoint to) { scanLine(from, to, within, [&](const QRect& r) { fillWithPen(r); }); };
    if (function == META_CHORD) {
        line(arc.last(), arc.first());
    } else if (function == META_PIE) {
        line(figurePoints.first(), arc.first());
        line(arc.last(), figurePoints.first());
    }
}

// Arcs that our scanner does not draw (styled thin pens, outlines too long to hold) go through
// the painter's path.
void Player::drawArcPath(const Params& p, std::uint16_t function, const QRectF& rect)
{
    QPointF center = rect.center();
    // The radial lines meet the ellipse at these parametric angles, counter-clockwise on screen.
    auto angleOf = [&](QPointF point) {
        double dx = (point.x() - center.x()) / (rect.width() / 2);
        double dy = (point.y() - center.y()) / (rect.height() / 2);
        return (dx == 0 && dy == 0) ? 0.0 : std::atan2(-dy, dx) * 180 / std::numbers::pi;
    };
    double start = angleOf(toDevice(p.i16(3), p.i16(2)));
    double end = angleOf(toDevice(p.i16(1), p.i16(0)));
    double sweep = std::fmod(end - start + 720, 360);
    if (sweep <= 1e-9)
        sweep = 360;
    QPainterPath path;
    if (function == META_PIE) {
        path.moveTo(center);
        path.arcTo(rect, start, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(rect, start);
        path.arcTo(rect, start, sweep);
        if (function == META_CHORD)
            path.closeSubpath();
    }
    drawPath(path, function != META_ARC);
}

} // namespace formats::wmf
