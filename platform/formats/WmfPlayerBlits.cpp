// The player's bit-block records: bitmaps and patterns through the raster operations.
#include "platform/formats/WmfPlayer.h"

#include <algorithm>

#include "platform/formats/WmfBitmaps.h"
#include "platform/formats/WmfStretch.h"

namespace formats::wmf {

namespace {

// Largest destination, in pixels, that a raster operation mixing pattern and source is worked
// out for pixel by pixel; larger ones copy the source.
constexpr double maxCombinedPixels = 4096.0 * 4096.0;
// A blit is worked out in bands of this many rows, so that a playback told to stop leaves a large
// one between two bands.
constexpr int blitBandRows = 256;

// Calls draw for each band of area's rows while cancelled() says to go on.
template <class Cancelled, class Draw>
void inBands(const QRect& area, Cancelled cancelled, Draw draw)
{
    for (int top = area.top(); top <= area.bottom() && !cancelled(); top += blitBandRows)
        draw(QRect(area.left(), top, area.width(), std::min(blitBandRows, area.bottom() - top + 1)));
}

// Keeps the part of the source inside the bitmap, and the part of the destination it lands on:
// GDI draws nothing for the rest.
bool clipToBitmap(QRectF& dest, QRectF& source, const QRectF& bitmap, bool mirrorX, bool mirrorY)
{
    QRectF inside = source & bitmap;
    if (inside.isEmpty() || source.isEmpty())
        return false;
    double sx = dest.width() / source.width(), sy = dest.height() / source.height();
    double left = (inside.left() - source.left()) * sx, right = (source.right() - inside.right()) * sx;
    double top = (inside.top() - source.top()) * sy, bottom = (source.bottom() - inside.bottom()) * sy;
    if (mirrorX)
        std::swap(left, right);
    if (mirrorY)
        std::swap(top, bottom);
    dest.adjust(left, top, -right, -bottom);
    source = inside;
    return true;
}

// The device pixels a blit covers: from the first corner's pixel up to the second corner, left
// out; a destination given right to left or bottom to top keeps its first pixel all the same.
QRectF blitArea(QPointF d0, QPointF d1)
{
    return QRectF(d0, d1).normalized().translated(d1.x() < d0.x() ? 1 : 0, d1.y() < d0.y() ? 1 : 0);
}

// DIB coordinates of StretchDIBits and SetDIBitsToDevice count rows from the bottom of a
// bottom-up bitmap.
bool dibIsTopDown(std::span<const std::uint8_t> dib)
{
    Params header(dib);
    return header.u32(0) >= 16 && std::int32_t(header.u32(4)) < 0;
}

} // namespace

void Player::patBlt(const Params& p)
{
    // Parameters: raster operation (2 words), height, width, y, x.
    int h = p.i16(2), w = p.i16(3), y = p.i16(4), x = p.i16(5);
    blit(p.u32(0), deviceRect(x, y, x + w, y + h), false, false, nullptr, QRectF());
}

void Player::bitBlt(const Record& record, const Params& p)
{
    bool stretch = record.function == META_STRETCHBLT || record.function == META_DIBSTRETCHBLT;
    // The form without a bitmap has one reserved word between the source and the destination.
    bool withBitmap = record.words != std::uint32_t(record.function >> 8);
    std::size_t w = 2;
    int srcH = 0, srcW = 0;
    if (stretch) {
        srcH = p.i16(w++);
        srcW = p.i16(w++);
    }
    int ySrc = p.i16(w++), xSrc = p.i16(w++);
    if (!withBitmap)
        ++w;
    int destH = p.i16(w++), destW = p.i16(w++);
    int yDest = p.i16(w++), xDest = p.i16(w++);
    if (!stretch) {
        srcH = destH;
        srcW = destW;
    }
    const QImage* image = nullptr;
    if (withBitmap) {
        bool dib = record.function == META_DIBBITBLT || record.function == META_DIBSTRETCHBLT;
        image = bitmap(dib ? RecordBitmap::dib(p.from(w), 0) : RecordBitmap::bitmap16(p.from(w), p.from(w + 5)));
        if (!image)
            return;
    }
    QPointF d0 = toDevice(xDest, yDest), d1 = toDevice(xDest + destW, yDest + destH);
    QRectF source = QRectF(QPointF(xSrc, ySrc), QPointF(xSrc + srcW, ySrc + srcH)).normalized();
    blit(p.u32(0), blitArea(d0, d1), (d1.x() < d0.x()) != (srcW < 0), (d1.y() < d0.y()) != (srcH < 0),
         image, source);
}

void Player::stretchDib(const Params& p)
{
    // Parameters: raster operation (2 words), colour usage, source height, width, y, x,
    // destination height, width, y, x, then the DIB.
    int srcH = p.i16(3), srcW = p.i16(4), ySrc = p.i16(5), xSrc = p.i16(6);
    int destH = p.i16(7), destW = p.i16(8), yDest = p.i16(9), xDest = p.i16(10);
    const QImage* image = bitmap(RecordBitmap::dib(p.from(11), p.u16(2)));
    if (!image)
        return;
    double top = dibIsTopDown(p.from(11)) ? ySrc : image->height() - ySrc - srcH;
    QRectF source = QRectF(QPointF(xSrc, top), QSizeF(srcW, srcH)).normalized();
    QPointF d0 = toDevice(xDest, yDest), d1 = toDevice(xDest + destW, yDest + destH);
    blit(p.u32(0), blitArea(d0, d1), (d1.x() < d0.x()) != (srcW < 0), (d1.y() < d0.y()) != (srcH < 0),
         image, source);
}

void Player::setDibToDevice(const Params& p)
{
    // Parameters: colour usage, scan count, start scan, source y, x, height, width, destination
    // y, x, then the DIB. The size is in device pixels: this record never stretches.
    int ySrc = p.i16(3), xSrc = p.i16(4), h = p.i16(5), w = p.i16(6), yDest = p.i16(7), xDest = p.i16(8);
    const QImage* image = bitmap(RecordBitmap::dib(p.from(9), p.u16(0)));
    if (!image || w <= 0 || h <= 0)
        return;
    double top = dibIsTopDown(p.from(9)) ? ySrc : image->height() - ySrc - h;
    QSizeF size(w * dc_.mapping.deviceScale.x(), h * dc_.mapping.deviceScale.y());
    blit(SRCCOPY, QRectF(toDevice(xDest, yDest), size), false, false, image, QRectF(xSrc, top, w, h));
}

// The brush's pixels over area, its pattern from the device origin; a hatch's gaps show the
// background colour, as GDI mixes them into a raster operation.
QImage Player::brushImage(const QRect& area) const
{
    QImage pattern(area.size(), QImage::Format_RGB32);
    pattern.fill(QColor(dc_.resolve(dc_.bkColor)));
    QPainter p(&pattern);
    p.setBrushOrigin(dc_.mapping.deviceOrigin - area.topLeft());
    p.fillRect(pattern.rect(), qtBrush(dc_.brush));
    return pattern;
}

void Player::blit(std::uint32_t rop, QRectF dest, bool mirrorX, bool mirrorY, const QImage* source, QRectF sourceRect)
{
    std::optional<TernaryOp> op = reduceTernary(rop);
    if (!op && surface_ && double(dest.width()) * dest.height() <= maxCombinedPixels)
        return blitTernary(int((rop >> 16) & 0xFF), dest, mirrorX, mirrorY, source, sourceRect);
    if (!op)  // a device whose pixels cannot be read, or too many: copy what it would have mixed
        op = reduceTernary(source ? SRCCOPY : PATCOPY);
    if (op->usesSource() && (!source || !clipToBitmap(dest, sourceRect, QRectF(source->rect()), mirrorX, mirrorY)))
        return;
    if (dest.width() < 1 || dest.height() < 1)
        return;
    std::uint64_t sourceWork = source ? std::uint64_t(source->width()) * std::uint64_t(source->height()) : 0;
    if (!admit(dest, sourceWork) || op->raster.leavesDestination)
        return;
    painter_->setCompositionMode(op->raster.mode);
    painterStateChanged();
    painter_->setBackgroundMode(dc_.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_->setBackground(QColor(dc_.resolve(dc_.bkColor)));
    painter_->setBrushOrigin(dc_.mapping.deviceOrigin);  // patterns start at the picture's corner
    if (op->raster.constant) {
        painter_->fillRect(dest, QColor(*op->raster.constant));
        return;
    }
    if (op->xTable == 0b0000 || op->xTable == 0b1111) {
        painter_->fillRect(dest, op->xTable ? Qt::white : Qt::black);
        return;
    }
    QRect device = dest.toRect();
    // Only what the caller keeps (a tile) is worked out, in bands of rows, so that a playback
    // told to stop leaves a large blit between two bands.
    QRect visible = device.intersected(target_.toAlignedRect());
    // Beyond this, a mix of pattern and source copies the source: decided on the whole picture's
    // part, so that a tile draws as the whole does.
    const bool combined = double(visible.width()) * visible.height() <= maxCombinedPixels;
    if (callerClipped_)
        visible &= callerBounds_.toAlignedRect();
    if (visible.isEmpty())
        return;
    inBands(visible, [this] { return cancelled(); },
            [&](const QRect& band) { blitBand(*op, device, band, combined, mirrorX, mirrorY, source, sourceRect); });
}

// The operations that mix destination, pattern and source in ways no composition of the painter
// can: the destination read back from the picture's pixels, all three combined bit by bit.
void Player::blitTernary(int table, QRectF dest, bool mirrorX, bool mirrorY, const QImage* source, QRectF sourceRect)
{
    const bool readsSource = ternaryReads(table, 1);
    if (readsSource && (!source || !clipToBitmap(dest, sourceRect, QRectF(source->rect()), mirrorX, mirrorY)))
        return;
    if (dest.width() < 1 || dest.height() < 1)
        return;
    std::uint64_t sourceWork = source ? std::uint64_t(source->width()) * std::uint64_t(source->height()) : 0;
    if (!admit(dest, sourceWork))
        return;
    const QRect device = dest.toRect();
    QRect visible = device.intersected(target_.toAlignedRect());
    if (callerClipped_)
        visible &= callerBounds_.toAlignedRect();
    visible &= surface_->clipBounds();
    if (visible.isEmpty())
        return;
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    painterStateChanged();
    inBands(visible, [this] { return cancelled(); }, [&](const QRect& band) {
        QImage mixedSource(band.size(), QImage::Format_RGB32);
        mixedSource.fill(Qt::black);
        if (readsSource)
            mixedSource = stretchBits(*source, sourceRect.toRect(), device.size(), band.translated(-device.topLeft()), mirrorX,
                                      mirrorY, dc_.stretchMode);
        const QImage pattern = ternaryReads(table, 2) ? brushImage(band) : mixedSource;
        painter_->drawImage(band.topLeft(), ternary(pattern, mixedSource, surface_->read(band), table));
    });
}

void Player::blitBand(const TernaryOp& op, const QRect& device, const QRect& band, bool combined, bool mirrorX,
                      bool mirrorY, const QImage* source, const QRectF& sourceRect)
{
    auto stretched = [&] {
        return stretchBits(*source, sourceRect.toRect(), device.size(), band.translated(-device.topLeft()), mirrorX,
                           mirrorY, dc_.stretchMode);
    };
    switch (op.xTable) {
    case 0b1100: painter_->drawImage(band.topLeft(), brushImage(band)); return;
    case 0b1010: painter_->drawImage(band.topLeft(), stretched()); return;
    case 0b0101: {
        QImage inverted = stretched();
        inverted.invertPixels();
        painter_->drawImage(band.topLeft(), inverted);
        return;
    }
    default: break;
    }
    // X mixes pattern and source (or is the inverted pattern): worked out pixel by pixel where
    // the destination shows.
    if (!combined) {
        if (source)
            painter_->drawImage(band.topLeft(), stretched());
        return;
    }
    QImage pattern = brushImage(band);
    QImage mixed(band.size(), QImage::Format_RGB32);
    mixed.fill(Qt::black);
    if (source)
        mixed = stretched();
    painter_->drawImage(band.topLeft(), combine(pattern, mixed, op.xTable));
}

} // namespace formats::wmf
