#include "platform/vcl/MetafileCache.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QPainter>

namespace vcl {

namespace {

constexpr int tileSide = 512;
// Tiles past this many bytes go, least recently shown first: the size of a large bitmap held at
// 32 bits a pixel.
constexpr std::uint64_t maxTileBytes = 256u << 20;

std::uint64_t KeyOf(int column, int row)
{
    return std::uint64_t(std::uint32_t(column)) << 32 | std::uint32_t(row);
}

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

// The one pixel value that the whole of area holds, if it holds one.
std::optional<QRgb> UniformPixel(const QImage& surface, const QRect& area)
{
    const QRgb first = reinterpret_cast<const QRgb*>(surface.constScanLine(area.top()))[area.left()];
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(surface.constScanLine(y)) + area.left();
        if (std::any_of(line, line + area.width(), [first](QRgb p) { return p != first; }))
            return std::nullopt;
    }
    return first;
}

} // namespace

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
    if (size_ != target.size() || backdrop_ != *backdrop || format_ != surface->format()) {
        Clear();
        size_ = target.size();
        backdrop_ = *backdrop;
        format_ = surface->format();
    }
    shown.translate(-onDevice.topLeft());
    const QRect columnsRows(QPoint(shown.left() / tileSide, shown.top() / tileSide),
                            QPoint(shown.right() / tileSide, shown.bottom() / tileSide));
    ++uses_;  // this paint
    QRect missing;
    for (int row = columnsRows.top(); row <= columnsRows.bottom(); ++row) {
        for (int column = columnsRows.left(); column <= columnsRows.right(); ++column) {
            auto tile = tiles_.find(KeyOf(column, row));
            if (tile == tiles_.end())
                missing |= QRect(column, row, 1, 1);
            else
                tile->second.lastUse = uses_;
        }
    }
    if (!missing.isEmpty()) {
        PlayTiles(picture, painter, missing, surface->format());
        DropLeastUsed();
    }
    // The caller's clip still applies; kept pixels are opaque over the backdrop, so drawing them
    // is a copy.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int row = columnsRows.top(); row <= columnsRows.bottom(); ++row) {
        for (int column = columnsRows.left(); column <= columnsRows.right(); ++column) {
            auto tile = tiles_.find(KeyOf(column, row));
            if (tile == tiles_.end())
                continue;  // no memory to play it into: that part stays as it was
            const QRect area = QRect(column * tileSide, row * tileSide, tileSide, tileSide) & shown;
            painter.drawImage(target.topLeft() + area.topLeft(), tile->second.pixels,
                              area.translated(-column * tileSide, -row * tileSide));
        }
    }
    painter.restore();
}

// One playback for the block of tiles, cut into them.
void MetafileCache::PlayTiles(const formats::WmfPicture& picture, const QPainter& painter, const QRect& tiles,
                              QImage::Format format)
{
    const QRect block = QRect(tiles.left() * tileSide, tiles.top() * tileSide, tiles.width() * tileSide,
                              tiles.height() * tileSide)
                        & QRect(QPoint(0, 0), size_);
    QImage pixels(block.size(), format);
    if (pixels.isNull())
        return;
    pixels.fill(backdrop_);
    QPainter player(&pixels);
    player.setRenderHints(painter.renderHints());
    player.translate(-block.topLeft());
    // Clipped to the block, so that the player draws only what these tiles keep.
    player.setClipRect(block);
    picture.play(player, QRectF(QPointF(0, 0), QSizeF(size_)));
    player.end();
    ++plays_;
    for (int row = tiles.top(); row <= tiles.bottom(); ++row) {
        for (int column = tiles.left(); column <= tiles.right(); ++column) {
            const QRect area = QRect(column * tileSide, row * tileSide, tileSide, tileSide) & block;
            QImage tile = pixels.copy(area.translated(-block.topLeft()));
            if (!tile.isNull())
                tiles_.insert_or_assign(KeyOf(column, row), Tile{std::move(tile), uses_});
        }
    }
}

// Lets go of the least recently shown tiles while they pass the memory bound, keeping those that
// this paint shows.
void MetafileCache::DropLeastUsed()
{
    std::uint64_t bytes = 0;
    for (const auto& [key, tile] : tiles_)
        bytes += std::uint64_t(tile.pixels.sizeInBytes());
    if (bytes <= maxTileBytes)
        return;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> byUse;  // last use, key
    for (const auto& [key, tile] : tiles_)
        byUse.emplace_back(tile.lastUse, key);
    std::sort(byUse.begin(), byUse.end());
    for (const auto& [lastUse, key] : byUse) {
        if (bytes <= maxTileBytes || lastUse == uses_)
            break;
        bytes -= std::uint64_t(tiles_.at(key).pixels.sizeInBytes());
        tiles_.erase(key);
    }
}

} // namespace vcl
