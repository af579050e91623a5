#pragma once
// The picture's own pixels, for the runs of opaque colour that the player's scanners produce:
// writing them straight into a 32-bit image saves the painter's cost per call, which is most of
// the time that a file of many small figures takes. Only where the painter would do the same:
// no transformation but a whole-pixel shift, full opacity, and a clip made of rectangles.
#include <optional>
#include <vector>

#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QRgb>

namespace formats::wmf {

class PixelSurface {
public:
    // The surface under painter, or nothing when the painter draws anywhere else or otherwise.
    static std::optional<PixelSurface> of(QPainter& painter);

    // What the records may draw on, in the painter's coordinates: the caller's clip with the
    // records' own (none: all of the image).
    void setClip(const std::optional<QRegion>& clip);

    // Fills r (the painter's coordinates) with color, as CompositionMode_SourceOver would.
    void fill(const QRect& r, QRgb color);

    // The pixels of r (the painter's coordinates, inside the image), as RGB32.
    QImage read(const QRect& r) const;

    // Where fills and text land, in the painter's coordinates.
    const QRect& clipBounds() const { return clipBounds_; }

    // Draws color through coverage (Format_Alpha8, its top-left corner at origin, the painter's
    // coordinates; only inside within) as smoothed text is drawn on the screen: the coverage in
    // sixteenths, the lightest of them left out, blended with the picture in light rather than
    // in stored values.
    void smoothText(QPoint origin, const QImage& coverage, QRgb color, const QRect& within);

private:
    uchar* bits_ = nullptr;
    bool premultiplied_ = false;
    qsizetype bytesPerLine_ = 0;
    QPoint shift_;      // from the painter's coordinates to the image's
    QRect bounds_;      // the image, in the painter's coordinates
    std::optional<QRect> callerClip_;
    std::vector<QRect> clip_;  // where fills land
    QRect clipBounds_;
};

} // namespace formats::wmf
