#include "platform/formats/WmfSurface.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainterPath>

namespace formats::wmf {

namespace {

// The rectangle that path is, when it is one with whole-pixel corners.
std::optional<QRect> wholeRect(const QPainterPath& path)
{
    QRectF box = path.boundingRect();
    if (path.elementCount() > 5 || box != QRectF(box.toRect()))
        return std::nullopt;
    for (int i = 0; i < path.elementCount(); ++i) {
        QPainterPath::Element e = path.elementAt(i);
        if ((e.x != box.left() && e.x != box.right()) || (e.y != box.top() && e.y != box.bottom()))
            return std::nullopt;
    }
    return box.toRect();
}

} // namespace

std::optional<PixelSurface> PixelSurface::of(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image || painter.opacity() != 1.0)
        return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::trunc(transform.dx())
        || transform.dy() != std::trunc(transform.dy()))
        return std::nullopt;
    PixelSurface surface;
    if (painter.hasClipping()) {
        surface.callerClip_ = wholeRect(painter.clipPath());
        if (!surface.callerClip_)
            return std::nullopt;
    }
    surface.bits_ = image->bits();
    surface.bytesPerLine_ = image->bytesPerLine();
    surface.shift_ = QPoint(int(transform.dx()), int(transform.dy()));
    surface.bounds_ = image->rect().translated(-surface.shift_);
    surface.setClip(std::nullopt);
    return surface;
}

void PixelSurface::setClip(const std::optional<QRegion>& clip)
{
    QRegion area(callerClip_ ? *callerClip_ & bounds_ : bounds_);
    if (clip)
        area &= *clip;
    clip_.assign(area.begin(), area.end());
    clipBounds_ = area.boundingRect();
}

void PixelSurface::fill(const QRect& r, QRgb color)
{
    // Inclusive edges, as QRect keeps them; called for every run, so without QRect's own calls.
    const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    if (left > right || top > bottom || right < clipBounds_.left() || left > clipBounds_.right()
        || bottom < clipBounds_.top() || top > clipBounds_.bottom())
        return;
    color |= 0xFF000000u;
    // A region keeps its rectangles in bands from the top, each band's from the left: the bands
    // that r meets are found by their bottom edge, so that a clip of many rectangles costs only
    // those near r.
    auto first = std::lower_bound(clip_.begin(), clip_.end(), top, [](const QRect& c, int y) { return c.bottom() < y; });
    for (auto it = first; it != clip_.end() && it->top() <= bottom; ++it) {
        const QRect& c = *it;
        const int x0 = std::max(left, c.left()), x1 = std::min(right, c.right());
        const int y0 = std::max(top, c.top()), y1 = std::min(bottom, c.bottom());
        if (x0 > x1 || y0 > y1)
            continue;
        for (int y = y0; y <= y1; ++y) {
            auto* row = reinterpret_cast<QRgb*>(bits_ + qsizetype(y + shift_.y()) * bytesPerLine_) + (x0 + shift_.x());
            std::fill(row, row + (x1 - x0 + 1), color);
        }
    }
}

} // namespace formats::wmf
