/*
 * Draws on a QImage that the canvas points to but does not own. Bind supplies the image, the
 * origin and the clip, and has to come first, since drawing without an image does nothing. Shapes,
 * text and pictures go through WithPainter, which sets up a painter for that one call. Pixels,
 * SetPixel and BrushCopy reach the scan lines directly, so they add the origin and test the clip
 * themselves and need 32-bit QRgb pixels.
 */
#include "platform/vcl/Canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/vcl/Picture.h"
#include "platform/vcl/QtText.h"

namespace vcl {
namespace {

Qt::PenStyle ToQtPenStyle(TPenStyle style)
{
    switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle ToQtBrushStyle(TBrushStyle style)
{
    switch (style) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

} // namespace

TCanvas::TCanvas()
{
    font_.SetName("System");
    font_.SetHeight(-13);
    font_.SetColor(clWindowText);
}

void TCanvas::Bind(QImage* image, QPoint origin, QRect clip)
{
    image_ = image;
    origin_ = origin;
    // Cutting the clip to the image keeps direct scan-line access within bounds: on a
    // 100-pixel-wide image, a clip over columns 80 to 119 shrinks to 80 to 99. An image that
    // changes size has to be bound again.
    clip_ = image ? clip.intersected(image->rect()) : QRect();
}

QRect TCanvas::ToImage(const TRect& r) const
{
    // QRect's corner points are inclusive while TRect's right and bottom are not, hence the - 1:
    // {0, 0, 10, 5} at origin (20, 30) gives corners (20, 30) and (29, 34), still 10 by 5.
    return QRect(QPoint(r.Left, r.Top) + origin_, QPoint(r.Right - 1, r.Bottom - 1) + origin_);
}

TColor TCanvas::Pixels(int x, int y) const
{
    const QPoint p(x + origin_.x(), y + origin_.y());
    if (!image_ || !clip_.contains(p))
        return clInvalid;
    const auto* line = reinterpret_cast<const QRgb*>(image_->constScanLine(p.y()));
    return FromQRgb(line[p.x()]);
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    const QPoint p(x + origin_.x(), y + origin_.y());
    if (!image_ || !clip_.contains(p))
        return;
    // scanLine detaches pixel data shared with another QImage, so the write stays out of copies.
    auto* line = reinterpret_cast<QRgb*>(image_->scanLine(p.y()));
    line[p.x()] = ToQRgb(color);
}

void TCanvas::WithPainter(const std::function<void(QPainter&)>& paint)
{
    if (!image_ || clip_.isEmpty())
        return;
    QPainter painter(image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    // The clip is in image coordinates, so it is set before the translation; set afterwards, it
    // would be shifted by the origin.
    painter.setClipRect(clip_);
    painter.translate(origin_);
    paint(painter);
}

void TCanvas::FillRect(const TRect& r)
{
    if (brush_.Style() == bsClear)
        return;
    WithPainter([&](QPainter& p) {
        p.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), QBrush(QColor::fromRgb(ToQRgb(brush_.Color())), ToQtBrushStyle(brush_.Style())));
    });
}

// Windows draws a shape's outline inside its bounding rectangle, right and bottom edges
// excluded; a wide pen is centred on that outline.
template <class Draw>
static void OutlinedShape(TCanvas& canvas, TPen& pen, TBrush& brush, int l, int t, int r, int b, Draw draw)
{
    canvas.WithPainter([&](QPainter& p) {
        if (brush.Style() != bsClear) {
            p.setPen(Qt::NoPen);
            p.setBrush(QBrush(QColor::fromRgb(ToQRgb(brush.Color())), ToQtBrushStyle(brush.Style())));
            draw(p, QRect(l, t, r - l, b - t));
        }
        if (pen.Style() != psClear && pen.Width() > 0) {
            const int w = pen.Width();
            QPen qpen(QColor::fromRgb(ToQRgb(pen.Color())), w, ToQtPenStyle(pen.Style()), Qt::SquareCap, Qt::MiterJoin);
            if (w == 1)
                qpen.setWidth(0);
            p.setPen(qpen);
            p.setBrush(Qt::NoBrush);
            // Moving in by half the pen width keeps a thick outline within the bounds: for l = 0,
            // r = 10 and a width of 3, the inset is 1, the rectangle's edges lie at 1 and 8, and
            // the stroke covers 0 to 9.
            const int inset = w / 2;
            draw(p, QRect(l + inset, t + inset, r - l - 1 - 2 * inset + (w == 1 ? 0 : 0), b - t - 1 - 2 * inset));
        }
    });
}

void TCanvas::Rectangle(int l, int t, int r, int b)
{
    OutlinedShape(*this, pen_, brush_, l, t, r, b, [](QPainter& p, const QRect& rc) { p.drawRect(rc); });
}

void TCanvas::RoundRect(int l, int t, int r, int b, int cw, int ch)
{
    // cw and ch are the corner ellipse's full width and height, but Qt wants radii, so 16 becomes
    // 8.0.
    OutlinedShape(*this, pen_, brush_, l, t, r, b,
                  [&](QPainter& p, const QRect& rc) { p.drawRoundedRect(rc, cw / 2.0, ch / 2.0); });
}

void TCanvas::Ellipse(int l, int t, int r, int b)
{
    OutlinedShape(*this, pen_, brush_, l, t, r, b, [](QPainter& p, const QRect& rc) { p.drawEllipse(rc); });
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    // A quarter of the int range stands for no limit: the width comes to 1073741823, which still
    // fits an int, whereas INT_MAX - INT_MIN would overflow.
    TextRect({INT_MIN / 4, INT_MIN / 4, INT_MAX / 4, INT_MAX / 4}, x, y, text);
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text)
{
    WithPainter([&](QPainter& p) {
        // Intersecting keeps the canvas's own clip in force; replacing it would let text run
        // outside the canvas's area.
        p.setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()), Qt::IntersectClip);
        const QFont font = font_.ToQFont();
        const QFontMetrics fm(font);
        const QString s = ToQString(text);
        if (brush_.Style() != bsClear)
            p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), QColor::fromRgb(ToQRgb(brush_.Color())));
        p.setFont(font);
        p.setPen(QColor::fromRgb(ToQRgb(font_.Color())));
        // drawText expects the baseline, so the ascent is added to the cell's top: y = 10 with an
        // ascent of 12 draws at 22.
        p.drawText(QPoint(x, y + fm.ascent()), s);
    });
}

int TCanvas::TextWidth(const std::string& text) const
{
    return QFontMetrics(font_.ToQFont()).horizontalAdvance(ToQString(text));
}

int TCanvas::TextHeight(const std::string& text) const
{
    (void)text;
    return QFontMetrics(font_.ToQFont()).height();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& src, const TRect& source)
{
    if (!src.image_)
        return;
    // Only what the source may be read from takes part.
    const QRect from = src.ToImage(source);
    // The part is a separate copy, so source and destination may overlap on one image.
    QImage part = src.image_->copy(from.intersected(src.clip_));
    if (part.isNull())
        return;
    const QRect fromValid = from.intersected(src.clip_);
    WithPainter([&](QPainter& p) {
        const double sx = double(dest.Width()) / source.Width(), sy = double(dest.Height()) / source.Height();
        // Cutting the source shifts and shrinks the target in proportion: with a 10-wide source, a
        // 20-wide dest and 3 columns lost on the left, drawing starts at dest.Left + 6 and is 14
        // wide.
        const QRectF target(dest.Left + (fromValid.left() - from.left()) * sx, dest.Top + (fromValid.top() - from.top()) * sy,
                            fromValid.width() * sx, fromValid.height() * sy);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(target, part);
    });
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap& src, const TRect& source, TColor color)
{
    TCanvas& from = src.Canvas();
    const QRgb key = ToQRgb(color);
    const QRgb replacement = ToQRgb(brush_.Color());
    // Nothing is scaled here: the smaller of the two sizes is copied pixel for pixel.
    const int w = std::min(dest.Width(), source.Width()), h = std::min(dest.Height(), source.Height());
    if (!image_ || !from.image_)
        return;
    for (int y = 0; y < h; ++y) {
        const int sy = source.Top + y + from.origin_.y(), dy = dest.Top + y + origin_.y();
        if (sy < 0 || sy >= from.image_->height() || dy < clip_.top() || dy > clip_.bottom())
            continue;
        const auto* in = reinterpret_cast<const QRgb*>(from.image_->constScanLine(sy));
        auto* out = reinterpret_cast<QRgb*>(image_->scanLine(dy));
        for (int x = 0; x < w; ++x) {
            const int sx = source.Left + x + from.origin_.x(), dx = dest.Left + x + origin_.x();
            if (sx < 0 || sx >= from.image_->width() || dx < clip_.left() || dx > clip_.right())
                continue;
            // Setting the alpha bits keeps the bitmap's stored alpha out of both the comparison
            // and the result.
            const QRgb pixel = in[sx] | 0xFF000000u;
            out[dx] = pixel == key ? replacement : pixel;
        }
    }
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic)
{
    StretchDraw({x, y, x + graphic.Width(), y + graphic.Height()}, graphic);
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic& graphic)
{
    if (graphic.Empty())
        return;
    WithPainter([&](QPainter& p) { graphic.Draw(p, QRect(r.Left, r.Top, r.Width(), r.Height())); });
}

} // namespace vcl
