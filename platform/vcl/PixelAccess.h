#pragma once
// Row-by-row access to the pixels of a canvas, for passes that visit every pixel of a control or
// a bitmap: the same colours that TCanvas::Pixels reads and SetPixel writes, without a call, a clip
// test and a coordinate translation per pixel.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"

namespace vcl {

class TPixelRows {
public:
    // One pixel as the surface stores it; convert with ColorOf and WordOf.
    using Word = std::uint32_t;

    // The part of the canvas that it may paint; for a bitmap's canvas, the whole bitmap.
    explicit TPixelRows(TCanvas& canvas) : image_(canvas.Image()), origin_(canvas.Origin())
    {
        // Surfaces and bitmap canvases are 32 bits a pixel, which is what Pixels relies on too.
        if (!image_ || image_->depth() != 32)
            return;
        image_->bits(); // detach a shared image once, so that row pointers stay valid
        const QRect clip = canvas.Clip();
        area_ = {clip.left() - origin_.x(), clip.top() - origin_.y(), clip.right() + 1 - origin_.x(),
                 clip.bottom() + 1 - origin_.y()};
    }

    // In the canvas's coordinates; empty when there is nothing to paint on.
    const TRect& Area() const { return area_; }

    // The pixels of row y, which must lie inside Area, from Area().Left to Area().Right.
    std::span<Word> Row(int y) const
    {
        auto* line = reinterpret_cast<Word*>(image_->scanLine(y + origin_.y()));
        return {line + area_.Left + origin_.x(), static_cast<std::size_t>(area_.Width())};
    }

    // The colour of a pixel as 0x00BBGGRR, as Pixels reads it.
    static TColor ColorOf(Word word) { return FromQRgb(word); }
    // The pixel of a colour, a system colour resolved, as SetPixel writes it.
    static Word WordOf(TColor color) { return ToQRgb(color); }

private:
    QImage* image_;
    QPoint origin_;
    TRect area_;
};

} // namespace vcl
