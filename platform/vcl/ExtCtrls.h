#pragma once
// The extra controls: panel, shape, bevel, image and the timer.
#include <memory>

#include <QImage>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Picture.h"

class QTimer;

namespace vcl {

enum TPanelBevel { bvNone, bvLowered, bvRaised };

// A self-painted container: an optional 1-pixel window border (BorderStyle bsSingle) outside the
// client area, then inside the client area the outer bevel, BorderWidth pixels of Color and the
// inner bevel. Aligned children share what lies inside all of them.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);

    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel v);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v);

    TPoint ClientOrigin() const override;
    TRect AlignRect() const override;

protected:
    void PaintWindow(TCanvas& canvas) override;

private:
    void FrameChanged();

    TPanelBevel bevelOuter_ = bvRaised;
    TPanelBevel bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TFormBorderStyle borderStyle_ = bsNone;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner);

    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType v);
    // Changes of the brush and the pen repaint the shape.
    TBrush& Brush() { return brush_; }
    TPen& Pen() { return pen_; }

protected:
    void Paint() override;

private:
    TShapeType shape_ = stRectangle;
    TBrush brush_;
    TPen pen_;
};

enum TBevelStyle { bsLowered, bsRaised };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape v);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle v);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);

    TPicture& Picture() { return picture_; }
    // Resizes the control to the picture whenever the picture changes.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    // At natural size in the middle; a larger picture shows its middle part.
    bool Center() const { return center_; }
    void SetCenter(bool v);
    // Fills the control.
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    // A bitmap's pixels of its bottom-left colour show what lies beneath (icons always do).
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

protected:
    void Paint() override;

private:
    void PictureChanged();

    TPicture picture_;
    QImage transparentBitmap_;  // the bitmap with its bottom-left colour cleared, while Transparent
    bool autoSize_ = false;
    bool center_ = false;
    bool stretch_ = false;
    bool transparent_ = false;
};

// Fires OnTimer every Interval milliseconds while Enabled, in whatever event loop runs, modal
// ones included.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    int Interval() const { return interval_; }
    void SetInterval(int v);

    TNotifyEvent OnTimer;

private:
    void UpdateTimer();

    std::unique_ptr<QTimer> timer_;
    bool enabled_ = true;
    int interval_ = 1000;
};

// A copy of image whose pixels of its bottom-left colour are transparent, as Windows draws
// transparent bitmaps and button glyphs.
QImage WithBottomLeftTransparent(const QImage& image);

} // namespace vcl
