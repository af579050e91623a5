#include "platform/vcl/MetafileCache.h"

#include <cstring>
#include <optional>

#include <QPainter>

namespace vcl {

namespace {

// The device's own pixels, when painter draws on a picture whose pixels a copy can stand in for.
QImage* SurfaceOf(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* surface = static_cast<QImage*>(device);
    const QImage::Format format = surface->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    return surface;
}

// Where the device is shifted against painter coordinates, when by whole pixels only: a scaled
// or rotated painter, or half pixels, would draw the records otherwise than a copy shows them.
std::optional<QPoint> WholePixelShift(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate)
        return std::nullopt;
    const QPoint shift(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    if (shift.x() != t.dx() || shift.y() != t.dy())
        return std::nullopt;
    return shift;
}

// The one pixel value that the whole of area holds, if it holds one. Every paint asks, over the
// whole part shown: the first row is checked pixel by pixel, the others against it.
std::optional<QRgb> UniformPixel(const QImage& surface, const QRect& area)
{
    const auto* first = reinterpret_cast<const QRgb*>(surface.constScanLine(area.top())) + area.left();
    QRgb differs = 0;
    for (int x = 0; x < area.width(); ++x)
        differs |= first[x] ^ first[0];
    if (differs)
        return std::nullopt;
    const std::size_t bytes = std::size_t(area.width()) * sizeof(QRgb);
    for (int y = area.top() + 1; y <= area.bottom(); ++y) {
        if (std::memcmp(reinterpret_cast<const QRgb*>(surface.constScanLine(y)) + area.left(), first, bytes) != 0)
            return std::nullopt;
    }
    return first[0];
}

} // namespace

MetafileCache::MetafileCache(formats::WorkerPool& pool, std::uint64_t maxBytes)
    : pool_(pool), maxBytes_(maxBytes)
{
}

MetafileCache::~MetafileCache()
{
    // The workers draw with what the picture holds (fonts among them): none goes on once the
    // picture is gone.
    if (tiles_)
        tiles_->Abandon(true);
}

void MetafileCache::Clear()
{
    if (!tiles_)
        return;
    tiles_->Abandon(false);
    playsBefore_ += tiles_->Plays();
    tiles_.reset();
}

void MetafileCache::WaitUntilIdle()
{
    if (tiles_)
        tiles_->WaitUntilIdle();
}

void MetafileCache::Draw(const formats::WmfPicture& picture, QPainter& painter, const QRect& target)
{
    QImage* surface = SurfaceOf(painter);
    const std::optional<QPoint> shift = WholePixelShift(painter);
    if (!surface || !shift || target.isEmpty()) {
        picture.play(painter, QRectF(target));
        return;
    }
    const QRect onDevice = target.translated(*shift);
    QRect shown = onDevice & surface->rect();
    if (painter.hasClipping())
        shown &= painter.clipBoundingRect().toAlignedRect().translated(*shift);
    if (shown.isEmpty())
        return;
    // The records may combine their colours with what lies beneath (raster operations), so kept
    // pixels are good only over the same backdrop. The controls that show pictures fill theirs
    // with one colour; over anything else, play.
    const std::optional<QRgb> backdrop = UniformPixel(*surface, shown);
    if (!backdrop) {
        Clear();
        picture.play(painter, QRectF(target));
        return;
    }
    TileLook look{picture, target.size(), *backdrop, surface->format(), painter.renderHints()};
    if (!tiles_ || !tiles_->Look().SameAs(look)) {
        Clear();
        tiles_ = std::make_shared<MetafileTiles>(std::move(look), pool_, maxBytes_);
        lastShown_ = QRect();
        direction_ = QPoint();
    }
    shown.translate(-onDevice.topLeft());
    if (!lastShown_.isNull() && shown.topLeft() != lastShown_.topLeft())
        direction_ = QPoint((shown.left() > lastShown_.left()) - (shown.left() < lastShown_.left()),
                            (shown.top() > lastShown_.top()) - (shown.top() < lastShown_.top()));
    lastShown_ = shown;
    constexpr int side = MetafileTiles::side;
    const QRect columnsRows(QPoint(shown.left() / side, shown.top() / side),
                            QPoint(shown.right() / side, shown.bottom() / side));
    tiles_->Show(columnsRows, direction_);
    // The caller's clip still applies; kept pixels are opaque over the backdrop, so drawing them
    // is a copy.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int row = columnsRows.top(); row <= columnsRows.bottom(); ++row) {
        for (int column = columnsRows.left(); column <= columnsRows.right(); ++column) {
            const QImage pixels = tiles_->Pixels(QPoint(column, row));
            if (pixels.isNull())
                continue;  // no memory to play it into: that part stays as it was
            const QRect area = QRect(column * side, row * side, side, side) & shown;
            painter.drawImage(target.topLeft() + area.topLeft(), pixels, area.translated(-column * side, -row * side));
        }
    }
    painter.restore();
}

} // namespace vcl
