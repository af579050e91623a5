#pragma once
// The square tiles of one metafile drawn at one size over one backdrop, shared between the thread
// that paints and the workers that draw tiles ahead of it. The painting thread asks for the tiles
// it shows; those no worker has taken it draws itself, those a worker is drawing it waits for, and
// the rest are left to the workers, nearest first, while the memory bound allows.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include "platform/formats/CancelToken.h"
#include "platform/formats/Wmf.h"
#include "platform/formats/WmfRecordIndex.h"
#include "platform/formats/WorkerPool.h"

namespace vcl {

// What a set of tiles is drawn for.
struct TileLook {
    formats::WmfPicture picture;  // a copy shares the parsed records
    QSize size;                   // the target size the picture fills
    QRgb backdrop = 0;
    QImage::Format format = QImage::Format_Invalid;
    QPainter::RenderHints hints;

    bool SameAs(const TileLook& other) const
    {
        return size == other.size && backdrop == other.backdrop && format == other.format && hints == other.hints;
    }
};

// The tiles of a grid in the order they are wanted: those of shown first, then the ones beyond it
// in direction (-1, 0 or 1 on each axis: where the view last moved), then the rest, nearest first.
std::vector<QPoint> TilesNearestFirst(QSize grid, const QRect& shown, QPoint direction);

class MetafileTiles : public std::enable_shared_from_this<MetafileTiles> {
public:
    static constexpr int side = 512;

    // Tiles go to pool's workers while they and the tiles drawn stay within maxBytes.
    MetafileTiles(TileLook look, formats::WorkerPool& pool, std::uint64_t maxBytes);
    MetafileTiles(const MetafileTiles&) = delete;
    MetafileTiles& operator=(const MetafileTiles&) = delete;

    const TileLook& Look() const { return look_; }
    QSize Grid() const { return grid_; }

    // Makes ready the tiles of shown (columns and rows of the grid), and queues the others for the
    // workers in the order of TilesNearestFirst, letting go of those past the memory bound. Until
    // the view has moved (direction 0, 0), only the tiles around shown are queued.
    void Show(const QRect& shown, QPoint direction);
    // A tile's pixels; null when it is not drawn (no memory was to be had for it).
    QImage Pixels(QPoint tile) const;

    // No more tiles are drawn or kept: those being drawn stop at their next record. With wait,
    // returns once no worker is drawing one, which is as soon as each has seen that.
    void Abandon(bool wait);
    // Returns once the workers have nothing of these tiles to draw: for tests and benchmarks.
    void WaitUntilIdle();

    int Plays() const { return plays_; }
    std::uint64_t Bytes() const;

private:
    struct Tile {
        QImage pixels;
        bool drawing = false;
        bool wanted = true;
        // Raised when nobody wants the tile being drawn any more; each drawing has its own.
        std::shared_ptr<formats::CancelToken> cancel;
    };
    using Key = std::uint64_t;
    static Key KeyOf(QPoint tile) { return std::uint64_t(std::uint32_t(tile.x())) << 32 | std::uint32_t(tile.y()); }
    QRect AreaOf(QPoint tile) const;
    std::uint64_t BytesOf(QPoint tile) const;

    // With the lock held: whether every tile of shown is drawn or being drawn, and the order of
    // the tiles to draw for shown, the others let go.
    bool Keeps(const QRect& shown) const;
    void Plan(const QRect& shown, QPoint direction);
    // Plays the records that reach one tile; no lock held. Null when cancelled.
    QImage Draw(QPoint tile, const formats::CancelToken& cancel);
    // Where the records draw at the tiles' size, worked out by the first tile drawn.
    const formats::wmf::RecordIndex* Index();
    // Takes the first queued tile and draws it; false when none is queued. Called with lock held.
    bool DrawNext(std::unique_lock<std::mutex>& lock);
    // Keeps the pixels of a drawing that was not cancelled for a tile still wanted.
    void Store(QPoint tile, const formats::CancelToken* drawing, QImage pixels);
    // How many workers the queue wants from next_ on.
    int WorkersWanted() const;
    void PostWork();
    void Work();

    const TileLook look_;
    const QSize grid_;
    formats::WorkerPool& pool_;
    const std::uint64_t maxBytes_;
    mutable std::mutex mutex_;
    std::condition_variable drawn_;
    std::unordered_map<Key, Tile> tiles_;  // drawn, or being drawn
    std::vector<QPoint> queue_;             // wanted and not drawn, from queue_[next_] on
    std::size_t next_ = 0;
    std::size_t shownEnd_ = 0;  // the queued tiles of the part shown end before it
    QRect planned_;  // what the queue was planned for
    QPoint plannedDirection_;
    int drawing_ = 0;
    int posted_ = 0;  // worker tasks queued or running
    bool abandoned_ = false;
    std::atomic<int> plays_ = 0;
    std::once_flag indexed_;
    std::shared_ptr<const formats::wmf::RecordIndex> index_;
};

} // namespace vcl
