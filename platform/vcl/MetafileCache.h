#pragma once
// What a metafile's playback drew, kept so that a repaint copies pixels instead of playing every
// record again: a metafile of many records takes far longer to play than its pixels take to copy,
// and the view repaints at every scroll step.
#include <cstdint>
#include <memory>

#include <QRect>

#include "platform/formats/Wmf.h"
#include "platform/formats/WorkerPool.h"
#include "platform/vcl/MetafileTiles.h"

class QPainter;

namespace vcl {

class MetafileCache {
public:
    // Tiles are drawn ahead on pool's workers while those kept stay within maxBytes.
    explicit MetafileCache(formats::WorkerPool& pool = formats::WorkerPool::shared(),
                           std::uint64_t maxBytes = defaultMaxBytes);
    // A copy of a picture starts with nothing kept: it is shown elsewhere, over another backdrop.
    MetafileCache(const MetafileCache& other) : pool_(other.pool_), maxBytes_(other.maxBytes_) {}
    MetafileCache& operator=(const MetafileCache&)
    {
        Clear();
        return *this;
    }
    ~MetafileCache();

    // Draws picture so that it fills target, as WmfPicture::play does. The picture is kept in
    // square tiles, drawn for one target size over one backdrop colour: a paint draws, or waits
    // for, only the tiles it shows that are not kept yet, and the workers go on with the others,
    // those beyond the part shown in the way the view last moved first.
    void Draw(const formats::WmfPicture& picture, QPainter& painter, const QRect& target);
    void Clear();

    // For tests and benchmarks: how often the records were played, the bytes of the tiles kept,
    // and a wait for the workers to finish what they were given.
    int Plays() const { return playsBefore_ + (tiles_ ? tiles_->Plays() : 0); }
    std::uint64_t Bytes() const { return tiles_ ? tiles_->Bytes() : 0; }
    void WaitUntilIdle();

    // The size of a large bitmap held at 32 bits a pixel.
    static constexpr std::uint64_t defaultMaxBytes = 256u << 20;

private:
    formats::WorkerPool& pool_;
    const std::uint64_t maxBytes_;
    std::shared_ptr<MetafileTiles> tiles_;
    QRect lastShown_;    // in target coordinates
    QPoint direction_;   // of the last move of the part shown
    int playsBefore_ = 0;  // by the tiles given up
};

} // namespace vcl
