#include "platform/formats/WmfSurface.h"

#include <cstring>

#include <algorithm>
#include <array>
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

// How much of the background is left under a smoothed pixel covered k sixteenths, out of 255,
// for dark text on a lighter background: 255 (1 - k/16)^(1/2.33), cut to a whole number. Light
// text on a darker background takes the curve from the other end.
constexpr std::array<int, 17> backgroundLeft = {255, 248, 240, 233, 225, 217, 208, 199, 189, 178, 167, 154, 140, 124, 104, 77, 0};

} // namespace

QImage PixelSurface::read(const QRect& r) const
{
    QImage pixels(r.size(), QImage::Format_RGB32);
    const QRect inside = r & bounds_;
    pixels.fill(Qt::black);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(bits_ + qsizetype(y + shift_.y()) * bytesPerLine_) + inside.left() + shift_.x();
        std::memcpy(reinterpret_cast<QRgb*>(pixels.scanLine(y - r.top())) + (inside.left() - r.left()), row,
                    std::size_t(inside.width()) * sizeof(QRgb));
    }
    return pixels;
}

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
    surface.premultiplied_ = format == QImage::Format_ARGB32_Premultiplied;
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

void PixelSurface::smoothText(QPoint origin, const QImage& coverage, QRgb color, const QRect& within)
{
    QRect glyph = QRect(origin, coverage.size()) & within;
    for (const QRect& c : clip_) {
        QRect area = c & glyph;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(bits_ + qsizetype(y + shift_.y()) * bytesPerLine_) + shift_.x();
            const uchar* cover = coverage.constScanLine(y - origin.y());
            for (int x = area.left(); x <= area.right(); ++x) {
                int level = cover[x - origin.x()] == 0 ? 0 : (cover[x - origin.x()] - 1) / 15;
                if (level < 2)
                    continue;
                QRgb& d = row[x];
                if (level == 16) {
                    d = color | 0xFF000000u;
                    continue;
                }
                if (qAlpha(d) == 255) {
                    // Toward the text's colour, cut toward it.
                    auto mix = [&](int t, int b) {
                        int left = t < b ? backgroundLeft[std::size_t(level)] : 255 - backgroundLeft[std::size_t(16 - level)];
                        return t + (b - t) * left / 255;
                    };
                    d = qRgb(mix(qRed(color), qRed(d)), mix(qGreen(color), qGreen(d)), mix(qBlue(color), qBlue(d)));
                    continue;
                }
                // Over a transparent picture, the opacity that dark text has over a light one.
                double opacity = 1 - backgroundLeft[std::size_t(level)] / 255.0;
                QRgb under = premultiplied_ ? d : qPremultiply(d);
                auto over = [&](int t, int b) { return int(std::lround(opacity * t + (1 - opacity) * b)); };
                QRgb blended = qRgba(over(qRed(color), qRed(under)), over(qGreen(color), qGreen(under)),
                                     over(qBlue(color), qBlue(under)), over(255, qAlpha(under)));
                d = premultiplied_ ? blended : qUnpremultiply(blended);
            }
        }
    }
}

} // namespace formats::wmf
