#include "platform/vcl/MetafileTiles.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace vcl {

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// How far a tile lies beyond shown along one axis, weighed by the way the view last moved: ahead
// counts least (the next three rows of a view scrolled down come before the columns beside it),
// along an axis the view has not moved along more, behind most.
int Distance(int offset, int direction)
{
    if (offset == 0)
        return 0;
    const int weight = direction == 0 ? 3 : Sign(offset) == direction ? 1 : 4;
    return weight * std::abs(offset);
}

int Beyond(int at, int first, int last) { return at < first ? at - first : at > last ? at - last : 0; }

} // namespace

std::vector<QPoint> TilesNearestFirst(QSize grid, const QRect& shown, QPoint direction)
{
    struct Ranked {
        int distance, tie;
        QPoint tile;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(std::size_t(grid.width()) * std::size_t(grid.height()));
    for (int row = 0; row < grid.height(); ++row) {
        for (int column = 0; column < grid.width(); ++column) {
            const int across = Distance(Beyond(column, shown.left(), shown.right()), direction.x());
            const int down = Distance(Beyond(row, shown.top(), shown.bottom()), direction.y());
            ranked.push_back({std::max(across, down), across + down, QPoint(column, row)});
        }
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return std::make_tuple(a.distance, a.tie, a.tile.y(), a.tile.x())
               < std::make_tuple(b.distance, b.tie, b.tile.y(), b.tile.x());
    });
    std::vector<QPoint> tiles;
    tiles.reserve(ranked.size());
    for (const Ranked& r : ranked)
        tiles.push_back(r.tile);
    return tiles;
}

MetafileTiles::MetafileTiles(TileLook look, formats::WorkerPool& pool, std::uint64_t maxBytes)
    : look_(std::move(look)),
      grid_((look_.size.width() + side - 1) / side, (look_.size.height() + side - 1) / side),
      pool_(pool),
      maxBytes_(maxBytes)
{
}

QRect MetafileTiles::AreaOf(QPoint tile) const
{
    return QRect(tile * side, QSize(side, side)) & QRect(QPoint(0, 0), look_.size);
}

std::uint64_t MetafileTiles::BytesOf(QPoint tile) const
{
    const QRect area = AreaOf(tile);
    return std::uint64_t(area.width()) * std::uint64_t(area.height()) * 4;
}

void MetafileTiles::Show(const QRect& shown, QPoint direction)
{
    std::unique_lock lock(mutex_);
    if (abandoned_)
        return;
    // Most scroll steps stay within the same tiles: the plan stands while it keeps them all.
    if (shown != planned_ || direction != plannedDirection_ || !Keeps(shown))
        Plan(shown, direction);
    // The tiles shown lead the queue: take them one by one while the workers take others of them,
    // and wait for those a worker has begun.
    for (;;) {
        if (next_ < queue_.size() && shown.contains(queue_[next_]) && DrawNext(lock))
            continue;
        const bool pending = std::any_of(tiles_.begin(), tiles_.end(), [&](const auto& entry) {
            return entry.second.drawing && shown.contains(QPoint(int(entry.first >> 32), int(std::uint32_t(entry.first))));
        });
        if (!pending)
            break;
        drawn_.wait(lock);
    }
}

bool MetafileTiles::Keeps(const QRect& shown) const
{
    for (int row = shown.top(); row <= shown.bottom(); ++row)
        for (int column = shown.left(); column <= shown.right(); ++column)
            if (!tiles_.contains(KeyOf(QPoint(column, row))))
                return false;
    return true;
}

void MetafileTiles::Plan(const QRect& shown, QPoint direction)
{
    planned_ = shown;
    plannedDirection_ = direction;
    for (auto& [key, tile] : tiles_)
        tile.wanted = false;
    queue_.clear();
    next_ = 0;
    // A view that has never moved (the preview) may never move: only the tiles beside the part
    // shown are drawn ahead of it.
    const QRect reach = direction == QPoint() ? shown.adjusted(-1, -1, 1, 1) : QRect(QPoint(0, 0), grid_);
    shownEnd_ = 0;
    std::uint64_t bytes = 0;
    for (QPoint tile : TilesNearestFirst(grid_, shown, direction)) {
        if (!reach.contains(tile))
            continue;
        bytes += BytesOf(tile);
        if (bytes > maxBytes_ && !shown.contains(tile))
            break;  // the tiles shown are kept whatever they take
        auto kept = tiles_.find(KeyOf(tile));
        if (kept != tiles_.end())
            kept->second.wanted = true;
        else {
            queue_.push_back(tile);
            if (shown.contains(tile))
                shownEnd_ = queue_.size();
        }
    }
    // The tiles no longer wanted go, and those being drawn stop: nobody waits for them.
    std::erase_if(tiles_, [](const auto& entry) {
        if (!entry.second.wanted && entry.second.drawing)
            entry.second.cancel->cancel();
        return !entry.second.wanted;
    });
    PostWork();
}

QImage MetafileTiles::Pixels(QPoint tile) const
{
    std::lock_guard lock(mutex_);
    auto kept = tiles_.find(KeyOf(tile));
    return kept == tiles_.end() || kept->second.drawing ? QImage() : kept->second.pixels;
}

bool MetafileTiles::DrawNext(std::unique_lock<std::mutex>& lock)
{
    if (abandoned_ || next_ >= queue_.size())
        return false;
    const QPoint tile = queue_[next_++];
    Tile& entry = tiles_[KeyOf(tile)];
    entry.drawing = true;
    entry.cancel = std::make_shared<formats::CancelToken>();
    const std::shared_ptr<formats::CancelToken> cancel = entry.cancel;
    ++drawing_;
    lock.unlock();
    QImage pixels;
    try {
        pixels = Draw(tile, *cancel);
    } catch (...) {
        lock.lock();
        Store(tile, cancel.get(), QImage());
        --drawing_;
        drawn_.notify_all();
        throw;
    }
    lock.lock();
    Store(tile, cancel.get(), std::move(pixels));
    --drawing_;
    drawn_.notify_all();
    return true;
}

void MetafileTiles::Store(QPoint tile, const formats::CancelToken* drawing, QImage pixels)
{
    auto kept = tiles_.find(KeyOf(tile));
    // Gone, or drawn afresh since this drawing was told to stop.
    if (kept == tiles_.end() || kept->second.cancel.get() != drawing)
        return;
    if (abandoned_ || !kept->second.wanted || pixels.isNull()) {
        tiles_.erase(kept);
        return;
    }
    kept->second.pixels = std::move(pixels);
    kept->second.drawing = false;
}

const formats::wmf::RecordIndex* MetafileTiles::Index()
{
    // A picture of one or two tiles plays every record for each at little more cost.
    if (grid_.width() * grid_.height() <= 2)
        return nullptr;
    std::call_once(indexed_, [this] { index_ = look_.picture.index(look_.size); });
    return index_.get();
}

QImage MetafileTiles::Draw(QPoint tile, const formats::CancelToken& cancel)
{
    const QRect area = AreaOf(tile);
    QImage pixels(area.size(), look_.format);
    if (pixels.isNull())
        return pixels;
    pixels.fill(look_.backdrop);
    QPainter player(&pixels);
    player.setRenderHints(look_.hints);
    player.translate(-area.topLeft());
    // Clipped to the tile, so that the player draws only what it keeps.
    player.setClipRect(area);
    const bool whole = look_.picture.play(player, QRectF(QPointF(0, 0), QSizeF(look_.size)), Index(), &cancel);
    player.end();
    if (!whole)
        return QImage();
    ++plays_;
    return pixels;
}

// The tiles a paint waits for are drawn on all the workers but two: the painting thread and the
// display server keep a processor each. The others, ahead of the view, on a quarter of the
// processors and one more: a dozen workers set going by the first scroll step made the next steps
// two to four times as long as a bitmap's (the painting thread and the display server short of
// processors), and a few keep well ahead of a scroll.
int MetafileTiles::WorkersWanted() const
{
    const int all = std::max(1, pool_.concurrency() - 2);
    const int workers = next_ < shownEnd_ ? all : std::min(all, pool_.concurrency() / 4 + 1);
    return int(std::min<std::size_t>(queue_.size() - next_, std::size_t(workers)));
}

// One task a worker while tiles are queued: each task draws one tile and posts the next, so that
// the pool's other callers are served between tiles.
void MetafileTiles::PostWork()
{
    const int wanted = WorkersWanted();
    for (; posted_ < wanted; ++posted_) {
        if (!pool_.post([self = shared_from_this()] { self->Work(); }))
            break;
    }
}

void MetafileTiles::Work()
{
    std::unique_lock lock(mutex_);
    bool drew = false;
    try {
        drew = DrawNext(lock);
    } catch (...) {
        // The tile is left undrawn: the paint that shows it draws it itself, and what goes wrong
        // there reaches the error report.
    }
    if (drew && posted_ <= WorkersWanted() && !abandoned_ && pool_.post([self = shared_from_this()] { self->Work(); }))
        return;
    --posted_;
    drawn_.notify_all();
}

void MetafileTiles::Abandon(bool wait)
{
    std::unique_lock lock(mutex_);
    abandoned_ = true;
    queue_.clear();
    next_ = 0;
    for (auto& [key, tile] : tiles_)
        if (tile.drawing)
            tile.cancel->cancel();
    std::erase_if(tiles_, [](const auto& entry) { return !entry.second.drawing; });
    if (wait)
        drawn_.wait(lock, [this] { return drawing_ == 0; });
}

void MetafileTiles::WaitUntilIdle()
{
    std::unique_lock lock(mutex_);
    drawn_.wait(lock, [this] { return posted_ == 0 && drawing_ == 0; });
}

std::uint64_t MetafileTiles::Bytes() const
{
    std::lock_guard lock(mutex_);
    std::uint64_t bytes = 0;
    for (const auto& [key, tile] : tiles_)
        bytes += std::uint64_t(tile.pixels.sizeInBytes());
    return bytes;
}

} // namespace vcl
