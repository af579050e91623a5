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
#include <utility>

#include "platform/formats/WmfLines.h"
#include "platform/formats/WmfScanConverter.h"
#include "platform/formats/WmfWidePen.h"

namespace formats::wmf {

namespace {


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
    bool ours = thinSolidPen() || (thinDashedPen() && !fill) || widePen() || (style == PS_NULL && fill);
    if (!ours || 2 * (rect.width() + rect.height()) > double(maxArcOutlinePixels)) {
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
            scanInterior({&figurePoints, 1}, false, span);
    };
    if (widePen()) {
        if (fill)
            return fillUnderWidePen(interior, {&figurePoints, 1}, true);
        return fillUnderWidePen([](const SpanFn&) {}, {&arc, 1}, false);
    }
    interior([&](int y, int left, int right) { fillWithBrush(QRect(left, y, right - left, 1)); });
    if (style == PS_NULL)
        return;
    // The arc runs as a line does, its last pixel left out; a dashed pen's pattern starts at its first.
    if (thinDashedPen()) {
        dashAlong(QPolygon(arc.mid(0, arc.size() - 1)));
        return;
    }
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
