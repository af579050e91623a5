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
    if (!r.intersects(clipBounds_))
        return;
    color |= 0xFF000000u;
    for (const QRect& c : clip_) {
        QRect part = r & c;
        if (part.isEmpty())
            continue;
        part.translate(shift_);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_) + part.left();
            std::fill(row, row + part.width(), color);
        }
    }
}

} // namespace formats::wmf
