// The player's pens, brushes, figures and regions.
#include "platform/formats/WmfPlayer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/formats/WmfLines.h"
#include "platform/formats/WmfScanConverter.h"
#include "platform/formats/WmfWidePen.h"

namespace formats::wmf {

QPen Player::qtPen() const
{
    int style = dc_.pen.style & PS_STYLE_MASK;
    if (style == PS_NULL || style > PS_INSIDEFRAME)
        return Qt::NoPen;
    QPen pen(QColor(dc_.resolve(dc_.pen.color)));
    int width = penWidth();
    if (width <= 1) {
        pen.setWidth(1);
        pen.setCosmetic(true);
        // GDI's one-pixel dashes, in pixels; wider pens are always solid.
        if (auto dashes = dashPattern(style); !dashes.empty())
            pen.setDashPattern(QList<qreal>(dashes.begin(), dashes.end()));
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    }
    pen.setWidth(width);
    // A metafile's pen ends and joins round whatever end-cap and join bits its style carries:
    // GDI honours those only for the extended pens that metafiles of this kind cannot create.
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QBrush Player::qtBrush(const Brush& b) const
{
    QColor color(dc_.resolve(b.color));
    switch (b.style) {
    case BS_SOLID: return QBrush(color);
    case BS_HATCHED: {
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                     Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return b.hatch >= 0 && b.hatch < 6 ? QBrush(color, hatches[b.hatch]) : QBrush(color);
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
        return b.pattern.isNull() ? QBrush(Qt::NoBrush) : QBrush(b.pattern);
    default: return QBrush(Qt::NoBrush);
    }
}

bool Player::brushFills() const
{
    return dc_.brush.style == BS_SOLID || qtBrush(dc_.brush).style() != Qt::NoBrush;
}

// The pen's and the brush's colours where their pixels can be written straight into the picture:
// a solid pen drawn by our own scanners (one pixel wide or wider), a solid brush (or any brush
// that a constant raster operation makes one).
void Player::chooseDirectColors(bool fill, const RasterMode& raster)
{
    fills_ = fill && brushFills();
    directPen_.reset();
    directBrush_.reset();
    if (!surface_ || raster.mode != QPainter::CompositionMode_SourceOver)
        return;
    if (thinSolidPen() || widePen())
        directPen_ = raster.constant.value_or(dc_.resolve(dc_.pen.color)) | 0xFF000000u;
    if (fills_ && (raster.constant || dc_.brush.style == BS_SOLID))
        directBrush_ = raster.constant.value_or(dc_.resolve(dc_.brush.color)) | 0xFF000000u;
}

bool Player::prepareDirect(bool fill)
{
    chooseDirectColors(fill, rasterModeForRop2(dc_.rop2));
    bool pen = directPen_ || (dc_.pen.style & PS_STYLE_MASK) == PS_NULL;
    return surface_ && pen && (directBrush_ || !fills_);
}

void Player::prepareShape(bool fill)
{
    RasterMode raster = rasterModeForRop2(dc_.rop2);
    chooseDirectColors(fill, raster);
    ShapeState state{.fill = fill,
                     .penStyle = dc_.pen.style,
                     .penWidth = penWidth(),
                     .penColor = dc_.resolve(dc_.pen.color),
                     .brushStyle = dc_.brush.style,
                     .hatch = dc_.brush.hatch,
                     .brushColor = dc_.resolve(dc_.brush.color),
                     .pattern = dc_.brush.pattern.cacheKey(),
                     .rop2 = dc_.rop2,
                     .origin = dc_.mapping.deviceOrigin,
                     .bkMode = dc_.bkMode,
                     .bkColor = dc_.resolve(dc_.bkColor)};
    if (shapeState_ == state)
        return;
    shapeState_ = state;
    QPen pen = qtPen();
    QBrush brush = fill ? qtBrush(dc_.brush) : QBrush(Qt::NoBrush);
    if (raster.constant) {
        if (pen.style() != Qt::NoPen)
            pen.setColor(QColor(*raster.constant));
        if (brush.style() != Qt::NoBrush)
            brush = QBrush(QColor(*raster.constant));
    }
    painter_->setPen(pen);
    painter_->setBrush(brush);
    painter_->setBrushOrigin(dc_.mapping.deviceOrigin);  // patterns start at the picture's corner
    painter_->setCompositionMode(raster.mode);
    painter_->setBackgroundMode(dc_.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_->setBackground(QColor(dc_.resolve(dc_.bkColor)));
}

void Player::fillWithPen(const QRect& r)
{
    if (directPen_)
        surface_->fill(r, *directPen_);
    else
        painter_->fillRect(r, painter_->pen().color());
}

void Player::fillWithBrush(const QRect& r)
{
    if (directBrush_)
        surface_->fill(r, *directBrush_);
    else
        painter_->fillRect(r, painter_->brush());
}

// For PS_INSIDEFRAME, the rectangle whose outline keeps a wide pen inside the figure's: the pen
// reaches half its width left of and above a pixel, and the rest less one right of and below it.
QRectF Player::insideFrame(QRectF rect) const
{
    if ((dc_.pen.style & PS_STYLE_MASK) != PS_INSIDEFRAME)
        return rect;
    int width = penWidth();
    double before = width / 2, after = (width - 1) / 2;
    if (before < 1 || rect.width() <= before + after || rect.height() <= before + after)
        return rect;
    return rect.adjusted(before, before, -after, -after);
}

bool Player::admitPath(const QPainterPath& path, bool fill)
{
    bool counting = mode_ == Mode::Check || mode_ == Mode::Measure;
    return admitOutline(path.controlPointRect(), std::uint64_t(path.elementCount()), fill || !counting ? 0 : path.length(), fill);
}

// The same for polygons (or a polyline) without building their path: its control points are
// theirs, one element for each point and for each closing, its length the sum of their sides.
bool Player::admitPolygons(std::span<const QPolygon> polygons, bool fill)
{
    bool measureLength = !fill && (mode_ == Mode::Check || mode_ == Mode::Measure);
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    std::uint64_t elements = 0;
    double length = 0;
    for (const QPolygon& polygon : polygons) {
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            QPoint point = polygon[i];
            left = std::min(left, point.x()), right = std::max(right, point.x());
            top = std::min(top, point.y()), bottom = std::max(bottom, point.y());
            if (measureLength && i > 0)
                length += std::hypot(double(point.x() - polygon[i - 1].x()), double(point.y() - polygon[i - 1].y()));
        }
        elements += std::uint64_t(polygon.size()) + (fill && polygon.size() > 1 && polygon.first() != polygon.last() ? 1 : 0);
    }
    if (elements == 0)
        return false;
    return admitOutline(QRectF(QPointF(left, top), QPointF(right, bottom)), elements, length, fill);
}

bool Player::admitOutline(const QRectF& controlPoints, std::uint64_t elements, double length, bool fill)
{
    // Where the outline's pixels reach: half the pen each side, and the last pixel's width.
    int pen = (dc_.pen.style & PS_STYLE_MASK) == PS_NULL ? 0 : std::max(penWidth(), 1);
    QRectF bounds = penReach(controlPoints, pen, 0);
    if (mode_ == Mode::Draw) {
        // A caller that draws one part of a large picture (a tile) clips to it: the figures that
        // cannot reach it need no pen, brush or scan.
        return (!callerClipped_ || bounds.intersects(callerBounds_)) && !rasterModeForRop2(dc_.rop2).leavesDestination;
    }
    // A figure costs the pixels it fills; a line only those along it, however far it reaches.
    std::uint64_t work = elements;
    if (!fill)
        work += std::uint64_t(std::min(length, 1e9) * std::max(pen, 1));
    return admit(bounds, work, fill) && !rasterModeForRop2(dc_.rop2).leavesDestination;
}

// For a tile: whether a figure whose points (or frame) lie within bounds surely draws nothing
// there, checked before the work of choosing how to draw it. The pen's reach is taken as
// admitOutline takes it, a pixel wider each side.
bool Player::missesCaller(const QRectF& bounds) const
{
    if (mode_ != Mode::Draw || !callerClipped_)
        return false;
    return !penReach(bounds, std::max(penWidth(), 1), 1).intersects(callerBounds_);
}

// Where a pen of the given width reaches around points: half the pen each side and the last
// pixel's width, widened by spare pixels each side.
QRectF Player::penReach(const QRectF& points, int pen, int spare)
{
    double margin = std::floor(pen / 2.0) + spare;
    return points.adjusted(-margin, -margin, margin + 1, margin + 1);
}

void Player::drawPath(const QPainterPath& path, bool fill)
{
    if (!admitPath(path, fill))
        return;
    prepareShape(fill);
    painter_->drawPath(path);
}

// Polygons are filled by our own scan converter, which follows GDI's rule for the pixels along
// their edges, then outlined by the pen.
void Player::drawPolygons(std::span<const QPolygon> polygons)
{
    if (!admitPolygons(polygons, true))
        return;
    bool thin = thinSolidPen(), noPen = (dc_.pen.style & PS_STYLE_MASK) == PS_NULL;
    if (!((thin || noPen) && prepareDirect(true)))
        prepareShape(true);
    auto interior = [&](const SpanFn& span) {
        if (fills_)
            scanInterior(polygons, dc_.polyFillMode == WINDING, span);
    };
    if (widePen())
        return fillUnderWidePen(interior, polygons, true);
    interior([&](int y, int left, int right) { fillWithBrush(QRect(left, y, right - left, 1)); });
    if (thin) {
        for (const QPolygon& polygon : polygons)
            stroke(polygon, true);
        return;
    }
    if (noPen)
        return;
    if (thinDashedPen()) {
        for (const QPolygon& polygon : polygons)
            strokeDashed(polygon, true);
        return;
    }
    QPainterPath outline;
    for (const QPolygon& polygon : polygons) {
        outline.addPolygon(QPolygonF(polygon));
        outline.closeSubpath();
    }
    painter_->setBrush(Qt::NoBrush);
    painterStateChanged();
    painter_->drawPath(outline);
}

// A figure whose closed outlines a wide pen draws: its interior's runs, but for the pen's pixels,
// which GDI leaves out of the fill (it shows under raster operations that read the destination),
// then the pen.
void Player::fillUnderWidePen(const std::function<void(const SpanFn&)>& interior, std::span<const QPolygon> outlines,
                              bool closed)
{
    // The rows that the pen or the interior may touch: those of the outlines, the pen's width out.
    QRect reach;
    int width = penWidth();
    for (const QPolygon& outline : outlines)
        reach |= outline.boundingRect().adjusted(-width, -width, width, width);
    QRect area = scanArea() & reach;
    // The pen's runs, in order, and where each row's begin among them.
    std::vector<std::pair<int, int>> pen;
    std::vector<std::size_t> rowStart(std::size_t(std::max(area.height(), 0)) + 1, 0);
    scanWidePolylines(outlines, closed, width, area, [&](int y, int left, int right) {
        pen.emplace_back(left, right);
        ++rowStart[std::size_t(y - area.top()) + 1];
    });
    for (std::size_t row = 1; row < rowStart.size(); ++row)
        rowStart[row] += rowStart[row - 1];
    auto fill = [&](int y, int left, int right) { fillWithBrush(QRect(left, y, right - left, 1)); };
    interior([&](int y, int left, int right) {
        if (y < area.top() || y > area.bottom())  // beyond the pen's reach
            return fill(y, left, right);
        std::size_t row = std::size_t(y - area.top());
        for (std::size_t k = rowStart[row]; k < rowStart[row + 1]; ++k) {
            auto [penLeft, penRight] = pen[k];
            if (penLeft >= right)
                break;
            if (penLeft > left)
                fill(y, left, penLeft);
            left = std::max(left, penRight);
        }
        if (left < right)
            fill(y, left, right);
    });
    for (std::size_t row = 0; row + 1 < rowStart.size(); ++row)
        for (std::size_t k = rowStart[row]; k < rowStart[row + 1]; ++k)
            fillWithPen(QRect(pen[k].first, area.top() + int(row), pen[k].second - pen[k].first, 1));
}

// The pixels that our own scanners need to visit: the picture's, within the clip. A caller that
// draws one part of a large picture (a tile) clips to it, and scanning the rest would only make
// spans for the painter to throw away.
// A playback that may be told to stop scans in bands of rows (each row is scanned on its own), so
// that it leaves a polygon of many points, or one across a large picture, between two bands;
// others in one pass, which sets the edges up once.
void Player::scanInterior(std::span<const QPolygon> polygons, bool winding, const SpanFn& span)
{
    const QRect area = scanArea();
    const int bandRows = cancel_ ? 256 : std::max(area.height(), 1);
    for (int top = area.top(); top <= area.bottom() && !cancelled(); top += bandRows)
        scanPolygons(polygons, winding, QRect(area.left(), top, area.width(), std::min(bandRows, area.bottom() - top + 1)), span);
}

QRect Player::scanArea() const
{
    QRect area = target_.toAlignedRect();
    if (painter_->hasClipping())
        area &= painter_->clipBoundingRect().toAlignedRect();
    return area;
}

bool Player::thinSolidPen() const
{
    int style = dc_.pen.style & PS_STYLE_MASK;
    return (style == PS_SOLID || style == PS_INSIDEFRAME) && penWidth() <= 1;
}

bool Player::thinDashedPen() const
{
    return penWidth() <= 1 && !dashPattern(dc_.pen.style & PS_STYLE_MASK).empty();
}

// Pens wider than a pixel, whatever their style, draw solid.
bool Player::widePen() const
{
    int style = dc_.pen.style & PS_STYLE_MASK;
    return style != PS_NULL && style <= PS_INSIDEFRAME && penWidth() > 1;
}

// Solid lines come from our own scanners, one pixel wide or wider: Qt's choice of pixels differs
// from GDI's.
void Player::stroke(const QPolygon& points, bool closed)
{
    QRect within = scanArea();
    if (widePen()) {
        scanWidePolylines({&points, 1}, closed, penWidth(), within,
                          [&](int y, int left, int right) { fillWithPen(QRect(left, y, right - left, 1)); });
        return;
    }
    qsizetype n = points.size();
    for (qsizetype i = 0; i + 1 < n + (closed ? 1 : 0); ++i)
        scanLine(points[i], points[(i + 1) % n], within, [&](const QRect& r) { fillWithPen(r); });
}

// A one-pixel dashed pen's lines: the pixels of solid ones, the pattern running on along a
// polyline or round a figure (each LineTo starts it afresh), the gaps in the background colour
// when it is opaque.
void Player::strokeDashed(const QPolygon& points, bool closed)
{
    auto pattern = dashPattern(dc_.pen.style & PS_STYLE_MASK);
    QRect within = scanArea();
    std::optional<QColor> gap = dashGap();
    std::int64_t phase = 0;
    qsizetype n = points.size();
    for (qsizetype i = 0; i + 1 < n + (closed && n > 2 ? 1 : 0); ++i)
        phase += scanDashedLine(points[i], points[(i + 1) % n], within, pattern, phase,
                                [&](const QRect& r, bool drawn) { fillDash(r, drawn, gap); });
}

// A one-pixel dashed pen along the pixels of a curve, in their order, the pattern from the first.
void Player::dashAlong(const QPolygon& pixels)
{
    auto pattern = dashPattern(dc_.pen.style & PS_STYLE_MASK);
    QRect within = scanArea();
    std::optional<QColor> gap = dashGap();
    for (qsizetype i = 0; i < pixels.size(); ++i)
        if (within.contains(pixels[i]))
            fillDash(QRect(pixels[i], QSize(1, 1)), dashDrawn(pattern, i), gap);
}

std::optional<QColor> Player::dashGap() const
{
    if (dc_.bkMode != OPAQUE)
        return std::nullopt;
    return QColor(rasterModeForRop2(dc_.rop2).constant.value_or(dc_.resolve(dc_.bkColor)));
}

void Player::fillDash(const QRect& r, bool drawn, const std::optional<QColor>& gap)
{
    if (drawn)
        fillWithPen(r);
    else if (gap)
        painter_->fillRect(r, *gap);
}

void Player::drawLines(const QPolygon& points)
{
    if (thinDashedPen()) {
        if (!admitPolygons({&points, 1}, false))
            return;
        prepareShape(false);
        strokeDashed(points, false);
        return;
    }
    if (!thinSolidPen() && !widePen()) {
        QPainterPath path;
        path.addPolygon(QPolygonF(points));
        drawPath(path, false);
        return;
    }
    if (!admitPolygons({&points, 1}, false))
        return;
    if (!prepareDirect(false))
        prepareShape(false);
    stroke(points, false);
}

namespace {

// A figure's device rectangle as GDI covers it: the right and bottom edges are not drawn.
QRectF gdiFigure(QRectF rect) { return rect.adjusted(0, 0, -1, -1); }

// The pixels in their order around the box's centre, as a pen would visit them: one closed
// chain for the whole outline, or the stretches of it that a clip left, each on its own.
std::vector<QPolygon> aroundCentre(QPolygon pixels, const QRect& box, bool whole)
{
    // In doubled units, so that the centre of a box of even size is a whole number.
    std::int64_t cx = std::int64_t(box.left()) * 2 + box.width() - 1, cy = std::int64_t(box.top()) * 2 + box.height() - 1;
    std::vector<std::pair<double, QPoint>> byAngle;
    byAngle.reserve(std::size_t(pixels.size()));
    for (QPoint p : pixels)
        byAngle.emplace_back(std::atan2(double(2 * std::int64_t(p.y()) - cy), double(2 * std::int64_t(p.x()) - cx)), p);
    std::sort(byAngle.begin(), byAngle.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < byAngle.size(); ++i)
        pixels[qsizetype(i)] = byAngle[i].second;
    if (whole)
        return {pixels};
    std::vector<QPolygon> chains;
    for (QPoint p : pixels) {
        if (chains.empty() || std::abs(p.x() - chains.back().last().x()) > 1 || std::abs(p.y() - chains.back().last().y()) > 1)
            chains.emplace_back();
        chains.back().append(p);
    }
    // The stretch across the seam, where the angle goes round, is one.
    if (chains.size() > 1 && std::abs(chains.front().first().x() - chains.back().last().x()) <= 1 &&
        std::abs(chains.front().first().y() - chains.back().last().y()) <= 1) {
        chains.back() += chains.front();
        chains.erase(chains.begin());
    }
    return chains;
}

} // namespace

QPolygon Player::deviceIntPoints(const Params& p, std::size_t word, std::size_t count) const
{
    // Device points are whole pixels already.
    QPolygon polygon;
    polygon.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        QPointF point = toDevice(p.i16(word + 2 * i), p.i16(word + 2 * i + 1));
        polygon.append(QPoint(int(point.x()), int(point.y())));
    }
    return polygon;
}

QPolygonF Player::devicePoints(const Params& p, std::size_t word, std::size_t count) const
{
    QPolygonF polygon;
    polygon.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i)
        polygon.append(toDevice(p.i16(word + 2 * i), p.i16(word + 2 * i + 1)));
    return polygon;
}

void Player::drawPolyline(const Params& p)
{
    QPolygon points = deviceIntPoints(p, 1, p.u16(0));
    if (indexing_)
        for (qsizetype i = 1; i < points.size(); ++i)
            indexing_->noteSegment(points[i - 1], points[i], indexMargin());
    if (points.size() >= 2)
        drawLines(points);
}

void Player::drawPolygon(const Params& p)
{
    QPolygon points = deviceIntPoints(p, 1, p.u16(0));
    if (points.size() >= 2)
        drawPolygons({&points, 1});
}

void Player::drawPolyPolygon(const Params& p)
{
    std::size_t count = p.u16(0);
    std::size_t word = 1 + count;
    std::vector<QPolygon> polygons;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t points = p.u16(1 + i);
        QPolygon polygon = deviceIntPoints(p, word, points);
        word += 2 * points;
        if (polygon.size() >= 2)
            polygons.push_back(std::move(polygon));
    }
    drawPolygons(polygons);
}

void Player::drawRectangle(const Params& p)
{
    QRectF frame = deviceRect(p.i16(3), p.i16(2), p.i16(1), p.i16(0));
    if (!missesCaller(frame))
        drawRectangle(frame);
}

void Player::drawRectangle(const QRectF& frame)
{
    QRectF figure = gdiFigure(insideFrame(frame));
    if (widePen()) {
        // Outlined as a polygon through its corners, the right and bottom edges one pixel in.
        QRect r = figure.toRect();
        QPolygon corners({r.topLeft(), QPoint(r.left() + r.width(), r.top()), QPoint(r.left() + r.width(), r.top() + r.height()),
                          QPoint(r.left(), r.top() + r.height())});
        drawPolygons({&corners, 1});
        return;
    }
    int style = dc_.pen.style & PS_STYLE_MASK;
    RasterMode raster = rasterModeForRop2(dc_.rop2);
    // With a thin pen (or none) whose pixels cover the fill's where they meet, and no raster
    // operation that would mix the two, the rectangle is its fill and four runs of its outline:
    // the pixels that the painter's own rectangle path takes, without building one.
    bool dashed = thinDashedPen();
    bool plain = raster.mode == QPainter::CompositionMode_SourceOver && (thinSolidPen() || style == PS_NULL || dashed);
    if (!plain || figure.width() < 1 || figure.height() < 1) {
        QPainterPath path;
        path.addRect(figure);
        drawPath(path, true);
        return;
    }
    if (!admitOutline(figure, 5, 0, true))
        return;
    if (!prepareDirect(true))
        prepareShape(true);
    QRect inside = figure.toRect();
    inside.setSize(figure.size().toSize());  // the fill leaves out the last row and column
    int left = inside.left(), top = inside.top(), right = left + inside.width(), bottom = top + inside.height();
    if (dashed) {
        // The fill stays inside the frame, whose gaps show what is under it; the dashes run
        // from the top right corner to the left and round.
        if (fills_)
            fillWithBrush(inside.adjusted(1, 1, 0, 0));
        strokeDashed(QPolygon({QPoint(right, top), QPoint(left, top), QPoint(left, bottom), QPoint(right, bottom)}), true);
        return;
    }
    if (fills_)
        fillWithBrush(inside);
    if (style == PS_NULL)
        return;
    fillWithPen(QRect(left, top, right - left + 1, 1));
    fillWithPen(QRect(left, bottom, right - left + 1, 1));
    fillWithPen(QRect(left, top + 1, 1, bottom - top - 1));
    fillWithPen(QRect(right, top + 1, 1, bottom - top - 1));
}

void Player::drawRoundRect(const Params& p)
{
    QRectF rect = deviceRect(p.i16(5), p.i16(4), p.i16(3), p.i16(2));
    QSizeF corner(deviceWidth(p.i16(1)), std::abs(p.i16(0) * dc_.mapping.scaleY()));
    drawRounded(rect, corner);
}

void Player::drawEllipse(const Params& p)
{
    QRectF rect = deviceRect(p.i16(3), p.i16(2), p.i16(1), p.i16(0));
    if (!missesCaller(rect))
        drawRounded(rect, rect.size());
}

// Ellipses and rounded rectangles: our own scan of the figure, for Qt's aliased one falls a pixel
// short on the right and bottom. A wide pen follows the pixels that a thin one would draw, in turn
// around the figure.
void Player::drawRounded(const QRectF& rect, QSizeF corner)
{
    int style = dc_.pen.style & PS_STYLE_MASK;
    bool wide = widePen();
    const double perimeter = 2 * (rect.width() + rect.height());
    bool dashedEllipse = thinDashedPen() && corner == rect.size() && perimeter <= double(maxArcOutlinePixels) &&
                         rasterModeForRop2(dc_.rop2).mode == QPainter::CompositionMode_SourceOver;
    if (!thinSolidPen() && !wide && style != PS_NULL && !dashedEllipse) {
        QRectF inside = gdiFigure(insideFrame(rect));
        QPainterPath path;
        if (corner == rect.size())
            path.addEllipse(inside);
        else
            path.addRoundedRect(inside, std::min(corner.width() / 2, inside.width() / 2),
                                std::min(corner.height() / 2, inside.height() / 2));
        drawPath(path, true);
        return;
    }
    // GDI draws an ellipse or a rounded rectangle no more than two pixels across as a rectangle.
    if (!wide && (std::lround(rect.width()) <= 2 || std::lround(rect.height()) <= 2))
        return drawRectangle(rect);
    // A dashed outline is walked pixel by pixel round the whole figure: its length is work too.
    if (!admitOutline(gdiFigure(rect), 5, 0, true) || (dashedEllipse && !admitOutline(gdiFigure(rect), 0, perimeter, false)))
        return;
    if (!prepareDirect(true))
        prepareShape(true);
    auto fill = [&](int y, int left, int right) {
        if (fills_)
            fillWithBrush(QRect(left, y, right - left, 1));
    };
    std::function<void(int, int, int)> outline = [&](int y, int left, int right) { fillWithPen(QRect(left, y, right - left, 1)); };
    QSize size(int(std::lround(std::min(corner.width(), 65536.0))), int(std::lround(std::min(corner.height(), 65536.0))));
    if (dashedEllipse) {
        // The fill under the whole figure, then the dashes round it from the right end of its
        // middle row, counter-clockwise.
        QRect box = rect.toRect();
        scanRoundRect(box, size, scanArea(), fill);
        QPoint right(box.left() + box.width(), box.top() + box.height() / 2);
        dashAlong(arcPixels(box, right, right));
        return;
    }
    if (!wide) {
        scanRoundRect(rect.toRect(), size, scanArea(), fill, style == PS_NULL ? nullptr : &outline);
        return;
    }
    // Only the outline within the pen's reach of the pixels drawn matters.
    QRect box = insideFrame(rect).toRect(), area = scanArea();
    int reach = penWidth() + 1;
    QRect near = area.adjusted(-reach, -reach, reach, reach);
    bool whole = near.contains(box);
    std::vector<QPolygon> around = aroundCentre(outlinePixels(box, size, near), box, whole);
    fillUnderWidePen(
        [&](const SpanFn& span) {
            if (fills_)
                scanRoundRect(box, size, area, span);
        },
        around, whole);
}

void Player::lineTo(const Params& p)
{
    QPointF to(p.i16(1), p.i16(0));
    // Device points are whole pixels already.
    QPointF from = toDevice(int(dc_.position.x()), int(dc_.position.y())), end = toDevice(int(to.x()), int(to.y()));
    dc_.position = to;
    if (indexing_)
        indexing_->noteSegment(from, end, indexMargin());
    if (!missesCaller(QRectF(from, end).normalized()))
        drawLines(QPolygon({QPoint(int(from.x()), int(from.y())), QPoint(int(end.x()), int(end.y()))}));
}

void Player::setPixel(const Params& p)
{
    QPointF at = toDevice(p.i16(3), p.i16(2));
    QRectF pixel(at, QSizeF(1, 1));
    if (!admit(pixel))
        return;
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painterStateChanged();
    painter_->fillRect(pixel, QColor(dc_.resolve(p.u32(0))));
}

void Player::fillRegion(const Region& region, const QBrush& brush, std::optional<QPainter::CompositionMode> mode)
{
    if (!spend(workPerDrawing * region.rects.size()))
        return;
    QRegion device = deviceRegion(region);
    if (!admit(device.boundingRect(), std::uint64_t(device.rectCount())))
        return;
    painter_->setCompositionMode(mode.value_or(QPainter::CompositionMode_SourceOver));
    painterStateChanged();
    painter_->setBackgroundMode(dc_.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_->setBackground(QColor(dc_.resolve(dc_.bkColor)));
    painter_->setBrushOrigin(dc_.mapping.deviceOrigin);  // patterns start at the picture's corner
    for (const QRect& r : device)
        painter_->fillRect(r, brush);
}

void Player::frameRegion(const Params& p)
{
    // Parameters: region, brush, height, width of the frame.
    const Region* region = std::get_if<Region>(objectAt(p.u16(0)));
    const Brush* brush = std::get_if<Brush>(objectAt(p.u16(1)));
    if (!region || !brush)
        return;
    int w = std::clamp(int(std::lround(deviceWidth(p.i16(3)))), 1, 4096);
    int h = std::clamp(int(std::lround(std::abs(p.i16(2) * dc_.mapping.scaleY()))), 1, 4096);
    if (!spend(workPerDrawing * region->rects.size()))
        return;
    QRegion device = deviceRegion(*region);
    QRegion inner = device.translated(w, 0) & device.translated(-w, 0) & device.translated(0, h) & device.translated(0, -h);
    QRegion frame = device - inner;
    if (!admit(frame.boundingRect(), std::uint64_t(frame.rectCount())))
        return;
    QBrush qb = qtBrush(*brush);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painterStateChanged();
    for (const QRect& r : frame)
        painter_->fillRect(r, qb);
}

} // namespace formats::wmf
