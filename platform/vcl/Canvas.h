#pragma once
// A drawing surface over an image: pixels, fills, frames, shapes, text, rectangle copies and
// pictures. A control's canvas is its parent's image with the control's origin and clip.
#include <string>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"

class QPainter;

namespace vcl {

class TGraphic;
class TBitmap;

class TCanvas {
public:
    TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Draws on image with (0, 0) at origin, limited to clip (image coordinates).
    void Bind(QImage* image, QPoint origin, QRect clip);
    void Bind(QImage* image) { Bind(image, {0, 0}, image ? image->rect() : QRect()); }
    void Unbind() { image_ = nullptr; }
    bool Bound() const { return image_ != nullptr; }
    QImage* Image() const { return image_; }
    QPoint Origin() const { return origin_; }
    QRect Clip() const { return clip_; }

    TFont& Font() { return font_; }
    TBrush& Brush() { return brush_; }
    TPen& Pen() { return pen_; }

    // Reads the invalid colour outside the area the canvas may paint.
    TColor Pixels(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    void FillRect(const TRect& r);
    void Rectangle(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH);
    void Ellipse(int left, int top, int right, int bottom);

    // Draws one line of text with its cell's top-left corner at (x, y), the brush behind it unless
    // the brush is clear.
    void TextOut(int x, int y, const std::string& text);
    // The same, limited to r.
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;

    // A plain copy of source (on src) onto dest (here), scaled when the sizes differ.
    void CopyRect(const TRect& dest, TCanvas& src, const TRect& source);
    // Copies source of the bitmap onto dest; pixels of the given colour become the brush colour.
    void BrushCopy(const TRect& dest, TBitmap& src, const TRect& source, TColor color);

    void Draw(int x, int y, const TGraphic& graphic);
    void StretchDraw(const TRect& r, const TGraphic& graphic);

    // For the platform's own painting: a painter set up with the origin and clip.
    void WithPainter(const std::function<void(QPainter&)>& paint);

private:
    QRect ToImage(const TRect& r) const;

    QImage* image_ = nullptr;
    QPoint origin_;
    QRect clip_;
    TFont font_;
    TBrush brush_;
    TPen pen_;
};

} // namespace vcl
