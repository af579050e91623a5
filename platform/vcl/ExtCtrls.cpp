/*
 * Paints a few simple controls, from panels and shapes to bevels and pictures, drives a timer
 * component, and registers them all so that their properties can be set by name. The setters
 * follow one pattern: an unchanged value returns early, and a new one is stored before the control
 * repaints, realigns or restarts what depends on it. Changes made directly to a shape's brush or
 * pen or to an image's picture come back through the OnChange callbacks that the constructors
 * install. Panels and bevels are built up from filled rectangles, so the order of the fills
 * decides which colour shows where they overlap.
 */
#include "platform/vcl/ExtCtrls.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/Dispatch.h"
#include "platform/vcl/Registrations.h"
#include "platform/vcl/QtText.h"

namespace vcl {
namespace {

// Takes a size and passes on a rectangle whose right and bottom edges are exclusive: (2, 3) with
// size 4 x 1 becomes {2, 3, 6, 4}. An empty size draws nothing, so callers may pass a width less
// one without testing it. The canvas brush keeps the new colour and style afterwards.
void FillArea(TCanvas& canvas, int x, int y, int w, int h, TColor color)
{
    if (w <= 0 || h <= 0)
        return;
    canvas.Brush().SetColor(color);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect({x, y, x + w, y + h});
}

// Windows' 3-D frame: `width` rings, each with its top and left edges in `top` and its right and
// bottom edges in `bottom`, which also takes the top-right and bottom-left corners. r shrinks by
// the rings drawn.
void Frame3D(TCanvas& canvas, TRect& r, TColor top, TColor bottom, int width)
{
    // Stops early when the rectangle is used up: a width of 10 on a 6 x 6 area draws rings of 6, 4
    // and 2 pixels and leaves r empty.
    for (int i = 0; i < width && r.Width() > 0 && r.Height() > 0; ++i) {
        FillArea(canvas, r.Left, r.Top, r.Width() - 1, 1, top);
        FillArea(canvas, r.Left, r.Top, 1, r.Height() - 1, top);
        FillArea(canvas, r.Right - 1, r.Top, 1, r.Height(), bottom);
        FillArea(canvas, r.Left, r.Bottom - 1, r.Width(), 1, bottom);
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
}

// Light falls from the top left, so a raised bevel is bright there and a lowered one is dark.
// Anything but bvRaised gets the lowered colours, so bvNone has to be ruled out before the call.
TColor BevelTop(TPanelBevel bevel) { return bevel == bvRaised ? clBtnHighlight : clBtnShadow; }
TColor BevelBottom(TPanelBevel bevel) { return bevel == bvRaised ? clBtnShadow : clBtnHighlight; }

} // namespace

// ---------------------------------------------------------------- TPanel

TPanel::TPanel(TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TPanelBevel v)
{
    if (v == bevelOuter_)
        return;
    bevelOuter_ = v;
    FrameChanged();
}

void TPanel::SetBevelInner(TPanelBevel v)
{
    if (v == bevelInner_)
        return;
    bevelInner_ = v;
    FrameChanged();
}

void TPanel::SetBevelWidth(int v)
{
    // Clamped before the comparison, so that setting 0 on a panel whose width is already 1 changes
    // nothing.
    v = std::max(1, v);
    if (v == bevelWidth_)
        return;
    bevelWidth_ = v;
    FrameChanged();
}

void TPanel::SetBorderWidth(int v)
{
    v = std::max(0, v);
    if (v == borderWidth_)
        return;
    borderWidth_ = v;
    FrameChanged();
}

void TPanel::SetBorderStyle(TFormBorderStyle v)
{
    // A panel knows only two borders: any style other than bsNone counts as bsSingle.
    v = v == bsNone ? bsNone : bsSingle;
    if (v == borderStyle_)
        return;
    borderStyle_ = v;
    // The client area moved: the windowed children move with it.
    const TPoint o = ClientOrigin();
    // A windowed child's widget is placed in the panel's widget, while Left and Top count from the
    // client area: with the border switched on, a child at Left 10 has its widget moved to 11.
    // Children without a handle have no widget to move.
    for (TControl* c : Controls())
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated())
            w->Handle()->move(o.X + w->Left(), o.Y + w->Top());
    FrameChanged();
}

// The area for aligned children depends on the bevels and the border width, so a change of frame
// needs a new alignment as well as a repaint.
void TPanel::FrameChanged()
{
    AlignControls();
    Invalidate();
}

TPoint TPanel::ClientOrigin() const
{
    return borderStyle_ == bsSingle ? TPoint{1, 1} : TPoint{0, 0};
}

// The space that the bevels and the border width leave. Two bevels of width 2 and a border width
// of 3 give an inset of 7, so a client area of 185 x 41 yields {7, 7, 178, 34}. In a panel too
// small for its frame, the right and bottom edges stop at the inset: the rectangle becomes empty
// but not inverted.
TRect TPanel::AlignRect() const
{
    int inset = borderWidth_;
    if (bevelOuter_ != bvNone)
        inset += bevelWidth_;
    if (bevelInner_ != bvNone)
        inset += bevelWidth_;
    const TRect client = ClientRect();
    return {inset, inset, std::max(inset, client.Right - inset), std::max(inset, client.Bottom - inset)};
}

// Works from the outside in: each Frame3D call shrinks r, and the next one starts from what is
// left. Border line, outer bevel, border width in the panel's colour, inner bevel and the final
// fill must keep this order. Together they cover the whole panel.
void TPanel::PaintWindow(TCanvas& canvas)
{
    TRect r{0, 0, Width(), Height()};
    if (borderStyle_ == bsSingle) {
        Frame3D(canvas, r, clWindowFrame, clWindowFrame, 1);
    }
    if (bevelOuter_ != bvNone)
        Frame3D(canvas, r, BevelTop(bevelOuter_), BevelBottom(bevelOuter_), bevelWidth_);
    Frame3D(canvas, r, Color(), Color(), borderWidth_);
    if (bevelInner_ != bvNone)
        Frame3D(canvas, r, BevelTop(bevelInner_), BevelBottom(bevelInner_), bevelWidth_);
    FillArea(canvas, r.Left, r.Top, r.Width(), r.Height(), Color());
    if (Caption().empty())
        return;
    // The caption sits in the middle of what the bevels leave.
    canvas.WithPainter([&](QPainter& p) {
        const QFont font = Font().ToQFont();
        const int height = QFontMetrics(font).height();
        p.setFont(font);
        p.setPen(QColor::fromRgb(ToQRgb(Font().Color())));
        // Adding r.Top and r.Bottom centres the line in panel coordinates: from 2 to 39 with a
        // text height of 15, it starts at (41 - 15) / 2 = 13. An ampersand in the caption
        // underlines the character after it.
        p.drawText(QRect(r.Left, (r.Top + r.Bottom - height) / 2, r.Width(), height),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextExpandTabs,
                   ToQString(Caption()));
    });
}

// ---------------------------------------------------------------- TShape

TShape::TShape(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 65, 65);
    // The brush and pen are changed through their own objects, without a setter of the shape, so
    // these callbacks are what triggers the repaint.
    brush_.OnChange = [this] { Invalidate(); };
    pen_.OnChange = [this] { Invalidate(); };
}

void TShape::SetShape(TShapeType v)
{
    if (v == shape_)
        return;
    shape_ = v;
    Invalidate();
}

void TShape::Paint()
{
    TCanvas& canvas = Canvas();
    // The canvas gets copies, so drawing leaves the shape's own pen and brush alone and raises
    // none of their OnChange callbacks.
    canvas.Pen().Assign(pen_);
    canvas.Brush().Assign(brush_);
    // The outline lies inside the control; squares and circles take the shorter side, centred.
    const int penWidth = pen_.Width();
    // The pen straddles the outline, so the outline moves inwards by half its width. At 65 x 65, a
    // pen of 3 gives x = 1 and w = 63, hence a rectangle from 1 to 64.
    int x = penWidth / 2, y = x;
    int w = Width() - penWidth + 1, h = Height() - penWidth + 1;
    // With a pen width of 0 the formula above gives one pixel too many, 66 for a width of 65; this
    // brings the size back to that of a 1-pixel pen.
    if (penWidth == 0) {
        --w;
        --h;
    }
    // Also sets the corner size of both rounded shapes. At 65 x 40 with a 1-pixel pen it is 40: a
    // square starts at x = (65 - 40) / 2 = 12, and rounded corners measure 10.
    const int side = std::min(w, h);
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        x += (w - side) / 2;
        y += (h - side) / 2;
        w = h = side;
    }
    switch (shape_) {
    case stRectangle:
    case stSquare: canvas.Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: canvas.RoundRect(x, y, x + w, y + h, side / 4, side / 4); break;
    case stEllipse:
    case stCircle: canvas.Ellipse(x, y, x + w, y + h); break;
    }
}

// ---------------------------------------------------------------- TBevel

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape v)
{
    if (v == shape_)
        return;
    shape_ = v;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle v)
{
    if (v == style_)
        return;
    style_ = v;
    Invalidate();
}

void TBevel::Paint()
{
    TCanvas& canvas = Canvas();
    // The names fit the lowered style; for a raised bevel the two colours swap, and the drawing
    // below stays the same.
    const TColor dark = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor light = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    const int w = Width(), h = Height();
    // The outline through the corner points (l, t) and (r, b): `first` takes the left and top
    // edges and the bottom-left corner, `second` the right and bottom edges.
    auto outline = [&](int l, int t, int r, int b, TColor first, TColor second) {
        // The lengths are chosen so that `first` and `second` never claim the same pixel: the top
        // edge stops before the right column, and the bottom edge starts after the left one.
        FillArea(canvas, l, t, 1, b - t + 1, first);
        FillArea(canvas, l, t, r - l, 1, first);
        FillArea(canvas, r, t, 1, b - t, second);
        FillArea(canvas, l + 1, b, r - l, 1, second);
    };
    switch (shape_) {
    case bsBox: outline(0, 0, w - 1, h - 1, dark, light); break;
    case bsFrame:
        // The light outline, one pixel further right and down, has to come first. The two cross at
        // (w - 2, 1) and (1, h - 2), where the dark one drawn after it must win.
        outline(1, 1, w - 1, h - 1, light, light);
        outline(0, 0, w - 2, h - 2, dark, dark);
        break;
    case bsTopLine:
        FillArea(canvas, 0, 0, w, 1, dark);
        FillArea(canvas, 0, 1, w, 1, light);
        break;
    case bsBottomLine:
        FillArea(canvas, 0, h - 2, w, 1, dark);
        FillArea(canvas, 0, h - 1, w, 1, light);
        break;
    case bsLeftLine:
        FillArea(canvas, 0, 0, 1, h, dark);
        FillArea(canvas, 1, 0, 1, h, light);
        break;
    case bsRightLine:
        FillArea(canvas, w - 2, 0, 1, h, dark);
        FillArea(canvas, w - 1, 0, 1, h, light);
        break;
    }
}

// ---------------------------------------------------------------- TImage

QImage WithBottomLeftTransparent(const QImage& image)
{
    // A null image has no bottom-left pixel to read, so it is returned as null.
    if (image.isNull())
        return {};
    // This format stores one QRgb per pixel, which the cast of the scan line below depends on, and
    // has the alpha channel that the result needs.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque here and in the comparison, so that only red, green and blue
    // count. Every pixel of this colour is cleared, including those inside the picture that don't
    // touch its edge.
    const QRgb key = out.pixel(0, out.height() - 1) | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
    return out;
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 105, 105);
    picture_.OnChange = [this] { PictureChanged(); };
}

void TImage::SetAutoSize(bool v)
{
    if (v == autoSize_)
        return;
    autoSize_ = v;
    // Fits the control to the picture at once when the option is switched on. Switching it off
    // leaves the present size.
    PictureChanged();
}

void TImage::SetCenter(bool v)
{
    if (v == center_)
        return;
    center_ = v;
    Invalidate();
}

void TImage::SetStretch(bool v)
{
    if (v == stretch_)
        return;
    stretch_ = v;
    Invalidate();
}

void TImage::SetTransparent(bool v)
{
    if (v == transparent_)
        return;
    transparent_ = v;
    PictureChanged();
}

// Brings everything derived from the picture up to date; a changed picture, AutoSize and
// Transparent all lead here. The transparent copy is kept so that Paint doesn't have to scan the
// pixels each time, and a null copy means that the picture is drawn as it is. Only bitmaps get
// one.
void TImage::PictureChanged()
{
    const auto* bitmap = dynamic_cast<const TBitmap*>(picture_.Graphic());
    transparentBitmap_ = transparent_ && bitmap ? WithBottomLeftTransparent(bitmap->Image()) : QImage();
    // An empty picture leaves the size alone, so the control doesn't collapse to nothing.
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0)
        SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
    Invalidate();
}

void TImage::Paint()
{
    const TGraphic* graphic = picture_.Graphic();
    if (!graphic || graphic->Empty())
        return;
    const int pw = graphic->Width(), ph = graphic->Height();
    TRect dest{0, 0, pw, ph};
    // Stretching takes precedence over centring; with neither, the picture keeps its size at the
    // top left. A centred picture larger than the control gets a negative origin: 205 pixels in a
    // width of 105 start at -50, so the middle shows.
    if (stretch_) {
        dest = {0, 0, Width(), Height()};
    } else if (center_) {
        const int x = (Width() - pw) / 2, y = (Height() - ph) / 2;
        dest = {x, y, x + pw, y + ph};
    }
    // The canvas clips to the control, so only the visible part of a large picture is drawn.
    if (!transparentBitmap_.isNull()) {
        Canvas().WithPainter([&](QPainter& p) { p.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), transparentBitmap_); });
        return;
    }
    Canvas().StretchDraw(dest, *graphic);
}

// ---------------------------------------------------------------- TTimer

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(std::make_unique<QTimer>())
{
    // The handler may free the timer's owner, and with it this timer: Raise runs it from a copy.
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { Raise(OnTimer, this); });
    UpdateTimer();
}

// Defined here, where QTimer is a complete type, as the unique_ptr needs that to delete it.
TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool v)
{
    if (v == enabled_)
        return;
    enabled_ = v;
    UpdateTimer();
}

void TTimer::SetInterval(int v)
{
    v = std::max(0, v);
    if (v == interval_)
        return;
    interval_ = v;
    UpdateTimer();
}

// Stopping first means that a new interval counts from now. An interval of 0 leaves the timer off,
// whereas a QTimer started with 0 would fire each time the event loop runs out of events.
void TTimer::UpdateTimer()
{
    timer_->stop();
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
}

// ---------------------------------------------------------------- registration

void RegisterExtCtrls()
{
    // The tables are static because the property callbacks run after this function has returned;
    // the Brush.Style and Pen.Style lambdas use theirs without capturing them.
    static const std::map<std::string, TPanelBevel, CaseLess> bevels = {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}};
    static const std::map<std::string, TFormBorderStyle, CaseLess> borders = {{"bsNone", bsNone}, {"bsSingle", bsSingle}};
    static const std::map<std::string, TShapeType, CaseLess> shapes = {
        {"stRectangle", stRectangle}, {"stSquare", stSquare}, {"stRoundRect", stRoundRect},
        {"stRoundSquare", stRoundSquare}, {"stEllipse", stEllipse}, {"stCircle", stCircle}};
    static const std::map<std::string, TBrushStyle, CaseLess> brushStyles = {
        {"bsSolid", bsSolid}, {"bsClear", bsClear}, {"bsHorizontal", bsHorizontal}, {"bsVertical", bsVertical},
        {"bsFDiagonal", bsFDiagonal}, {"bsBDiagonal", bsBDiagonal}, {"bsCross", bsCross}, {"bsDiagCross", bsDiagCross}};
    static const std::map<std::string, TPenStyle, CaseLess> penStyles = {
        {"psSolid", psSolid}, {"psDash", psDash}, {"psDot", psDot}, {"psDashDot", psDashDot},
        {"psDashDotDot", psDashDotDot}, {"psClear", psClear}, {"psInsideFrame", psInsideFrame}};
    static const std::map<std::string, TBevelShape, CaseLess> bevelShapes = {
        {"bsBox", bsBox}, {"bsFrame", bsFrame}, {"bsTopLine", bsTopLine}, {"bsBottomLine", bsBottomLine},
        {"bsLeftLine", bsLeftLine}, {"bsRightLine", bsRightLine}};
    static const std::map<std::string, TBevelStyle, CaseLess> bevelStyles = {{"bsLowered", bsLowered}, {"bsRaised", bsRaised}};

    ClassRegistry& registry = ClassRegistry::Instance();
    registry.Register("TPanel", "TWinControl", [](TComponent* owner) { return new TPanel(owner); })
        .Property("BevelOuter", EnumProperty(&TPanel::SetBevelOuter, bevels))
        .Property("BevelInner", EnumProperty(&TPanel::SetBevelInner, bevels))
        .Property("BevelWidth", IntProperty(&TPanel::SetBevelWidth))
        .Property("BorderWidth", IntProperty(&TPanel::SetBorderWidth))
        .Property("BorderStyle", EnumProperty(&TPanel::SetBorderStyle, borders));

    // The cast to a reference throws std::bad_cast if the component is not a TShape.
    auto shape = [](TComponent& c) -> TShape& { return dynamic_cast<TShape&>(c); };
    registry.Register("TShape", "TGraphicControl", [](TComponent* owner) { return new TShape(owner); })
        .Property("Shape", EnumProperty(&TShape::SetShape, shapes))
        .Property("Brush.Color", [shape](TComponent& c, const PropertyValue& v, TForm&) { shape(c).Brush().SetColor(ColorValue(v)); })
        .Property("Brush.Style", [shape](TComponent& c, const PropertyValue& v, TForm&) { shape(c).Brush().SetStyle(EnumValue(v, brushStyles)); })
        .Property("Pen.Color", [shape](TComponent& c, const PropertyValue& v, TForm&) { shape(c).Pen().SetColor(ColorValue(v)); })
        .Property("Pen.Width", [shape](TComponent& c, const PropertyValue& v, TForm&) { shape(c).Pen().SetWidth(static_cast<int>(IntegerValue(v))); })
        .Property("Pen.Style", [shape](TComponent& c, const PropertyValue& v, TForm&) { shape(c).Pen().SetStyle(EnumValue(v, penStyles)); });

    registry.Register("TBevel", "TGraphicControl", [](TComponent* owner) { return new TBevel(owner); })
        .Property("Shape", EnumProperty(&TBevel::SetShape, bevelShapes))
        .Property("Style", EnumProperty(&TBevel::SetStyle, bevelStyles));

    // Picture and AutoSize may be set in either order: a picture change and the AutoSize setter
    // both end in PictureChanged, which fits the control once both are there.
    registry.Register("TImage", "TGraphicControl", [](TComponent* owner) { return new TImage(owner); })
        .Property("Picture", [](TComponent& c, const PropertyValue& v, TForm&) { LoadPictureResource(dynamic_cast<TImage&>(c).Picture(), StringValue(v)); })
        .Property("AutoSize", BoolProperty(&TImage::SetAutoSize))
        .Property("Center", BoolProperty(&TImage::SetCenter))
        .Property("Stretch", BoolProperty(&TImage::SetStretch))
        .Property("Transparent", BoolProperty(&TImage::SetTransparent));

    // Registered with no base and no factory: the entry carries the Tag property and cannot create
    // a component. TTimer below names it as its base.
    registry.Register("TComponent", "", nullptr).Property("Tag", IntProperty<TComponent>(&TComponent::SetTag));
    registry.Register("TTimer", "TComponent", [](TComponent* owner) { return new TTimer(owner); })
        .Property("Enabled", BoolProperty(&TTimer::SetEnabled))
        .Property("Interval", IntProperty(&TTimer::SetInterval))
        .Property("OnTimer", EventProperty(&TTimer::OnTimer));
}

} // namespace vcl
