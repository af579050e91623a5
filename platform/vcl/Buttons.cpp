/*
 * Implements a push button with a picture beside its caption, whose kind presets the caption, the
 * picture, the modal result and the part it plays for Enter and Escape. The control keeps all
 * state itself and copies to the Qt widget only what that needs, so setters work before the widget
 * exists and InitWidget() catches up. Painting goes from the widget's paint event to PaintFace(),
 * which takes the picture from GlyphFor() and places it and the caption. Mouse clicks and a plain
 * Enter both end in Click(), which closes the form, asks for help or runs the ordinary click and
 * then sets the form's modal result.
 */
#include "platform/vcl/Buttons.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Registrations.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/QtText.h"

namespace vcl {
namespace {

QColor ToQColor(TColor c) { return QColor::fromRgb(ToQRgb(c)); }

struct KindInfo {
    const char* caption;
    int modalResult;
};

// Help and Close carry mrNone because Click() deals with them before it looks at a modal result.
// The custom kind gets an empty caption, which SetKind() relies on when it compares captions.
KindInfo InfoOf(TBitBtnKind kind)
{
    switch (kind) {
    case bkOK: return {"OK", mrOk};
    case bkCancel: return {"Cancel", mrCancel};
    case bkHelp: return {"&Help", mrNone};
    case bkYes: return {"&Yes", mrYes};
    case bkNo: return {"&No", mrNo};
    case bkClose: return {"&Close", mrNone};
    case bkAbort: return {"Abort", mrAbort};
    case bkRetry: return {"&Retry", mrRetry};
    case bkIgnore: return {"&Ignore", mrIgnore};
    case bkCustom: break;
    }
    return {"", mrNone};
}

// The OK kind's green tick and the Cancel kind's red cross, on a transparent ground.
QImage KindGlyph(TBitBtnKind kind)
{
    // The other kinds have no picture of their own: the null image makes PaintFace() draw the
    // caption alone.
    if (kind != bkOK && kind != bkCancel)
        return {};
    QImage image(18, 18, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (kind == bkOK) {
        p.setPen(QPen(ToQColor(clGreen), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        const QPoint tick[] = {{3, 9}, {7, 13}, {14, 4}};
        p.drawPolyline(tick, 3);
    } else {
        p.setPen(QPen(ToQColor(clRed), 3, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(4, 4, 13, 13);
        p.drawLine(13, 4, 4, 13);
    }
    return image;
}

// Windows' disabled glyph: the dark parts of the picture, embossed in highlight and shadow.
QImage EmbossedGlyph(const QImage& normal)
{
    QImage out(normal.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    auto dark = [&](int x, int y) {
        const QRgb c = normal.pixel(x, y);
        // Transparent pixels and light ones, from grey level 192 up, leave no mark in the disabled
        // picture.
        return qAlpha(c) > 0 && qGray(c) < 192;
    };
    // The order matters: the highlight goes first, one pixel down and right, and the shadow then
    // covers it where both fall. A dark pixel at (5, 5) puts highlight at (6, 6), which stays only
    // if (6, 6) is not dark itself.
    for (const auto& [offset, color] : {std::pair{1, clBtnHighlight}, std::pair{0, clBtnShadow}})
        for (int y = 0; y < normal.height(); ++y)
            for (int x = 0; x < normal.width(); ++x)
                if (dark(x, y) && x + offset < out.width() && y + offset < out.height())
                    out.setPixel(x + offset, y + offset, ToQRgb(color));
    return out;
}

// A push button whose face the control draws: the style's bevel, then glyph and caption.
class BitBtnWidget : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // Text and icon are taken out of the style's option because PaintFace() draws both.
        option.text.clear();
        option.icon = QIcon();
        p.drawControl(QStyle::CE_PushButtonBevel, option);
        if (auto* button = dynamic_cast<TBitBtn*>(TWinControl::FromWidget(this)))
            button->DispatchPaint([&] { button->PaintFace(p, rect().adjusted(3, 3, -3, -3), isDown()); });
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect().adjusted(4, 4, -4, -4);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
};

} // namespace

TBitBtn::TBitBtn(TComponent* owner) : TWinControl(owner)
{
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

QWidget* TBitBtn::CreateWidget(QWidget* parentWidget)
{
    auto* button = new BitBtnWidget(parentWidget);
    // Qt would otherwise let a button in a dialog become the default one by taking the focus; here
    // default_ alone decides.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
    return button;
}

// Brings a new widget up to date with the default flag and the caption, which may have been set
// before it existed.
void TBitBtn::InitWidget()
{
    TWinControl::InitWidget();
    auto* button = static_cast<QPushButton*>(Handle());
    button->setDefault(default_);
    TextChanged();
}

void TBitBtn::TextChanged()
{
    // The widget keeps the text for its access key; the face draws it.
    if (HandleAllocated())
        static_cast<QPushButton*>(Handle())->setText(ToQString(Caption()));
    Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind v)
{
    // The previous kind is needed below to tell a preset caption from one of the button's own.
    // Going from bkOK to bkCancel turns "OK" into "Cancel" but leaves "Save" alone.
    const TBitBtnKind old = kind_;
    kind_ = v;
    // The custom kind presets nothing: caption, picture, default and cancel flags and modal result
    // stay as the previous kind or the setters left them.
    if (v == bkCustom)
        return;
    SetDefault(v == bkOK || v == bkYes);
    cancel_ = v == bkCancel || v == bkNo;
    // A caption of the button's own stays.
    if (Caption().empty() || Caption() == InfoOf(old).caption)
        SetCaption(InfoOf(v).caption);
    modalResult_ = InfoOf(v).modalResult;
    if (!ownGlyph_)
        glyph_ = KindGlyph(v);
    Invalidate();
}

void TBitBtn::SetGlyph(const TBitmap& glyph)
{
    glyph_ = WithBottomLeftTransparent(glyph.Image());
    // Remembers that the picture was set from outside, so that a later SetKind() keeps it. An
    // empty picture brings the kind's own back.
    ownGlyph_ = !glyph_.isNull();
    if (!ownGlyph_)
        glyph_ = KindGlyph(kind_);
    Invalidate();
}

void TBitBtn::SetNumGlyphs(int v)
{
    // At least 1, as GlyphFor() divides by it.
    numGlyphs_ = std::clamp(v, 1, 4);
    Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout v)
{
    layout_ = v;
    Invalidate();
}

void TBitBtn::SetMargin(int v)
{
    // -1 asks PaintFace() to work the margin out; anything lower is taken as -1. SetSpacing()
    // follows the same rule.
    margin_ = std::max(-1, v);
    Invalidate();
}

void TBitBtn::SetSpacing(int v)
{
    spacing_ = std::max(-1, v);
    Invalidate();
}

void TBitBtn::SetDefault(bool v)
{
    default_ = v;
    if (HandleAllocated())
        static_cast<QPushButton*>(Handle())->setDefault(v);
}

void TBitBtn::Click()
{
    TForm* form = ParentForm();
    // A Close button on a form, like a Help button, returns before the ordinary click, so neither
    // that nor the modal result below takes place.
    if (kind_ == bkClose && form) {
        form->Close();
        return;
    }
    if (kind_ == bkHelp) {
        Application->HelpForControl(this);
        return;
    }
    TWinControl::Click();
    // Comes after the ordinary click: a handler can still change modalResult_, but a result it
    // gave the form itself is replaced unless modalResult_ is mrNone.
    if (modalResult_ != mrNone && form)
        form->SetModalResult(modalResult_);
}

bool TBitBtn::IsDialogButtonFor(std::uint16_t key, const TWinControl* focused) const
{
    // Escape reaches the cancel button whichever control has the focus; only Enter depends on it.
    if (key == VK_ESCAPE)
        return cancel_;
    // A focused button takes Enter itself, and a memo wants it for its lines.
    return key == VK_RETURN && default_ && !dynamic_cast<const TBitBtn*>(focused) && !dynamic_cast<const TMemo*>(focused);
}

bool TBitBtn::KeyDown(std::uint16_t& key, TShiftState shift)
{
    // The base class sees the key first, and what it has handled does not click the button. Enter
    // together with a shift key is left alone.
    if (TWinControl::KeyDown(key, shift))
        return true;
    if (key != VK_RETURN || !shift.empty())
        return false;
    Click();
    return true;
}

QImage TBitBtn::GlyphFor(bool down) const
{
    // The picture holds its variants side by side in equal widths: normal, disabled, pressed. One
    // 36 pixels wide with two variants gives 18 each, the disabled one starting at 18. A picture
    // with fewer columns than variants gives width 0 and is not drawn.
    const int width = glyph_.width() / numGlyphs_;
    if (glyph_.isNull() || width <= 0)
        return {};
    auto part = [&](int index) { return glyph_.copy(index * width, 0, width, glyph_.height()); };
    if (!Enabled())
        return numGlyphs_ >= 2 ? part(1) : EmbossedGlyph(part(0));
    return down && numGlyphs_ >= 3 ? part(2) : part(0);
}

void TBitBtn::PaintFace(QPainter& p, const QRect& area, bool down) const
{
    const QImage glyph = GlyphFor(down);
    const QString caption = ToQString(Caption());
    const QFont font = Font().ToQFont();
    constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
    // Measured with the same flags as it is drawn with, so that the "&" of an access key takes no
    // room; the large rectangle keeps the size of the button out of the measurement.
    const QSize text = caption.isEmpty() ? QSize() : QFontMetrics(font).boundingRect(QRect(0, 0, 0x3FFF, 0x3FFF), kTextFlags, caption).size();
    const QSize image = glyph.size();

    // Glyph and caption side by side along the layout's axis, each centred across it.
    const bool across = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    auto along = [&](QSize s) { return across ? s.width() : s.height(); };
    auto cross = [&](QSize s) { return across ? s.height() : s.width(); };
    const int room = along(area.size());
    const int crossRoom = cross(area.size());
    // With only one of the two present there is no gap to share out, and an automatic margin
    // simply centres what is there.
    int spacing = text.isEmpty() || image.isEmpty() ? 0 : spacing_;
    int margin = margin_;
    // Take 69 pixels of room, a glyph of 18 and a text of 20. With both values automatic, margin
    // and gap are (69 - 18 - 20) / 3 = 10. With a spacing of 4 the margin is (69 - 42 + 1) / 2 =
    // 14. With a margin of 5 and automatic spacing, the gap is (69 - 23 - 20) / 2 = 13, which
    // centres the text in what the glyph leaves.
    if (margin == -1) {
        if (spacing == -1) {
            margin = (room - along(image) - along(text)) / 3;
            spacing = margin;
        } else {
            margin = (room - (along(image) + spacing + along(text)) + 1) / 2;
        }
    } else if (spacing == -1) {
        spacing = (room - (margin + along(image)) - along(text)) / 2;
    }
    int glyphAt = 0, textAt = 0;
    if (layout_ == blGlyphLeft || layout_ == blGlyphTop) {
        glyphAt = margin;
        textAt = glyphAt + along(image) + spacing;
    } else {
        // The margin counts from the far edge here: with the margin of 14 and spacing of 4 above,
        // the glyph starts at 69 - 14 - 18 = 37 and the text at 37 - 4 - 20 = 13.
        glyphAt = room - margin - along(image);
        textAt = glyphAt - spacing - along(text);
    }
    const int glyphCross = (crossRoom - cross(image) + 1) / 2, textCross = (crossRoom - cross(text) + 1) / 2;
    const QPoint shift = area.topLeft() + (down ? QPoint(1, 1) : QPoint(0, 0));
    // Turns a position along the axis and one across it into a point; for the top and bottom
    // layouts x and y change places.
    auto place = [&](int a, int c) { return shift + (across ? QPoint(a, c) : QPoint(c, a)); };

    if (!glyph.isNull())
        p.drawImage(place(glyphAt, glyphCross), glyph);
    if (caption.isEmpty())
        return;
    p.setFont(font);
    const QRect textRect(place(textAt, textCross), text);
    if (Enabled()) {
        p.setPen(ToQColor(Font().Color()));
    } else {
        // A disabled caption is embossed like the glyph: highlight one pixel down and right, then
        // the shadow over it in the caption's own place.
        p.setPen(ToQColor(clBtnHighlight));
        p.drawText(textRect.translated(1, 1), kTextFlags, caption);
        p.setPen(ToQColor(clBtnShadow));
    }
    p.drawText(textRect, kTextFlags, caption);
}

void RegisterButtons()
{
    static const std::map<std::string, TBitBtnKind, CaseLess> kinds = {
        {"bkCustom", bkCustom}, {"bkOK", bkOK}, {"bkCancel", bkCancel}, {"bkHelp", bkHelp}, {"bkYes", bkYes},
        {"bkNo", bkNo}, {"bkClose", bkClose}, {"bkAbort", bkAbort}, {"bkRetry", bkRetry}, {"bkIgnore", bkIgnore}};
    static const std::map<std::string, TButtonLayout, CaseLess> layouts = {
        {"blGlyphLeft", blGlyphLeft}, {"blGlyphRight", blGlyphRight}, {"blGlyphTop", blGlyphTop}, {"blGlyphBottom", blGlyphBottom}};
    // SetKind() overwrites the default and cancel flags and the modal result, so values for these
    // hold only when set after the kind. The glyph may come before or after it.
    ClassRegistry::Instance()
        .Register("TBitBtn", "TWinControl", [](TComponent* owner) { return new TBitBtn(owner); })
        .Property("Kind", EnumProperty(&TBitBtn::SetKind, kinds))
        .Property("Glyph", [](TComponent& c, const PropertyValue& v, TForm&) {
            TBitmap glyph;
            LoadGraphicResource(glyph, StringValue(v));
            dynamic_cast<TBitBtn&>(c).SetGlyph(glyph);
        })
        .Property("NumGlyphs", IntProperty(&TBitBtn::SetNumGlyphs))
        .Property("Layout", EnumProperty(&TBitBtn::SetLayout, layouts))
        .Property("Margin", IntProperty(&TBitBtn::SetMargin))
        .Property("Spacing", IntProperty(&TBitBtn::SetSpacing))
        .Property("Default", BoolProperty(&TBitBtn::SetDefault))
        .Property("Cancel", BoolProperty(&TBitBtn::SetCancel))
        .Property("ModalResult", IntProperty(&TBitBtn::SetModalResult));
}

} // namespace vcl
