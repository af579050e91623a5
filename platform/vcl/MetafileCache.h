#pragma once
// What a metafile's playback drew, kept so that a repaint copies pixels instead of playing every
// record again: a metafile of many records takes far longer to play than its pixels take to copy,
// and the view repaints at every scroll step.
#include <cstdint>
#include <unordered_map>

#include <QImage>
#include <QRect>
#include <QRgb>

#include "platform/formats/Wmf.h"

class QPainter;

namespace vcl {

class MetafileCache {
public:
    MetafileCache() = default;
    // A copy of a picture starts with nothing kept: it is shown elsewhere, over another backdrop.
    MetafileCache(const MetafileCache&) {}
    MetafileCache& operator=(const MetafileCache&)
    {
        Clear();
        return *this;
    }

    // Draws picture so that it fills target, as WmfPicture::play does. The picture is kept in
    // square tiles, drawn for one target size over one backdrop colour; a paint that needs tiles
    // not kept yet plays the records once for all of them.
    void Draw(const formats::WmfPicture& picture, QPainter& painter, const QRect& target);
    void Clear() { tiles_.clear(); }

    // How often the records were played, for tests.
    int Plays() const { return plays_; }

private:
    struct Tile {
        QImage pixels;
        std::uint64_t lastUse = 0;
    };
    void PlayTiles(const formats::WmfPicture& picture, const QPainter& painter, const QRect& tiles,
                   QImage::Format format);
    void DropLeastUsed();

    std::unordered_map<std::uint64_t, Tile> tiles_;  // by column << 32 | row
    QSize size_;       // the target size they were drawn for
    QRgb backdrop_ = 0;
    QImage::Format format_ = QImage::Format_Invalid;
    std::uint64_t uses_ = 0;  // paints so far: a tile's lastUse is the last paint that showed it
    int plays_ = 0;
};

} // namespace vcl
