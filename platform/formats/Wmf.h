#pragma once
// Windows metafiles: parsed once, played onto any QPainter as often as needed.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QRectF>

#include "platform/formats/ErrorOr.h"
#include "platform/formats/Limits.h"

namespace formats {

class CancelToken;
namespace wmf {
class RecordIndex;
}

class WmfPicture {
public:
    // The picture's size in pixels at 96 per inch: from the placeable header's bounding box and
    // units per inch, else from the window extent (or the extent of what the records draw).
    int width() const { return width_; }
    int height() const { return height_; }

    // Plays the records so that the picture's frame fills target.
    void play(QPainter& painter, const QRectF& target) const;
    // The same for a part of the picture, the painter clipped to it: with the index of target's
    // size (and target at the origin), only the records that reach the clip; stopped between
    // records, or within long ones, once cancel is raised, and false then.
    bool play(QPainter& painter, const QRectF& target, const wmf::RecordIndex* index, const CancelToken* cancel) const;

    // Where the records draw when the picture fills size, for playing it in parts: the one made
    // while parsing for the natural size, or else made now by a playback that draws nothing;
    // null for a picture too small to gain from one.
    std::shared_ptr<const wmf::RecordIndex> index(QSize size) const;

    // The bytes the parsed picture keeps: the file's, its records and its decoded bitmaps.
    std::uint64_t memory() const;

    // Whether a raster operation of the records combines with what is already there (an AND or
    // XOR blit, an XOR pen): over nothing, an AND would draw black where a page shows through.
    bool readsDestination() const;

    // The picture at natural size (or drawn onto size) on a transparent background, or on white
    // when it reads what is beneath; a null image when there is no memory for it.
    QImage render() const { return render(QSize(width_, height_)); }
    QImage render(QSize size) const;

    // What the file lacks when it is damaged but drawn as far as it goes, as GDI draws it: cut
    // short (without its end-of-file record, or inside a record), a record of an impossible size
    // (which ends the list) or too short for its parameters, a bitmap that cannot be decoded (each
    // left out). Empty when the file is whole.
    const std::string& damage() const;

    // Parses and validates the records; an impossible record size ends the list with what came
    // before, or fails when nothing valid came. A file cut inside a record's header is refused,
    // as GDI refuses it.
    static ErrorOr<WmfPicture> parse(std::span<const std::uint8_t> bytes, const Limits& limits = defaultLimits());

    // Whether the records of a metafile's bytes draw text, and so need the font database of a GUI
    // application, to parse (sizing by what the records draw) and to play; a font that is created
    // and selected but never drawn with is only a record of its settings. Told from the records'
    // function codes alone: a program asks before it starts one.
    static bool needsFonts(std::span<const std::uint8_t> bytes);

    struct Data;  // parsed records, shared between copies (a picture never changes once parsed)

private:
    std::shared_ptr<const Data> data_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace formats
