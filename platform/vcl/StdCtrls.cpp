/*
 * Draws the label on its parent's surface, wraps two Qt widgets as the memo and the check box, and
 * registers all three with their properties. Setters store a value first. The label then renews
 * its bounds, shortcut or picture as needed; the other two push their fields to the widget through
 * ApplyLook, which does nothing before the widget exists, so InitWidget calls it again. The memo's
 * text lives in the Qt document alone, while the check box keeps its own state and the widget
 * mirrors it.
 */
#include "platform/vcl/StdCtrls.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/Registrations.h"
#include "platform/vcl/QtText.h"

namespace vcl {
namespace {

QColor ToQColor(TColor c) { return QColor::fromRgb(ToQRgb(c)); }

} // namespace

// ---------------------------------------------------------------- TCustomLabel

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 65, 17);
}

TCustomLabel::~TCustomLabel()
{
    // The shortcut belongs to the parent's widget and its handler captures this, so it must go
    // before the label does. If the widget went first, the QPointer is already null and the delete
    // does nothing.
    delete accelerator_.data();
}

void TCustomLabel::SetAutoSize(bool v)
{
    if (v == autoSize_)
        return;
    autoSize_ = v;
    AdjustBounds();
}

void TCustomLabel::SetTransparent(bool v)
{
    if (v == transparent_)
        return;
    transparent_ = v;
    Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment v)
{
    if (v == alignment_)
        return;
    alignment_ = v;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool v)
{
    if (v == wordWrap_)
        return;
    wordWrap_ = v;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v)
{
    if (v == showAccelChar_)
        return;
    // With the switch on, "&File" measures and draws as four letters and answers to Alt+F; with it
    // off the "&" is shown and there is no shortcut.
    showAccelChar_ = v;
    AdjustBounds();
    UpdateAccelerator();
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* v)
{
    // The pointer is borrowed, not owned; null leaves the label without a shortcut.
    focusControl_ = v;
    UpdateAccelerator();
}

void TCustomLabel::SetParent(TWinControl* parent)
{
    // The base class goes first, because UpdateAccelerator reads Parent() and has to hang the
    // shortcut on the new parent's widget.
    TGraphicControl::SetParent(parent);
    UpdateAccelerator();
}

void TCustomLabel::TextChanged()
{
    AdjustBounds();
    UpdateAccelerator();
    Invalidate();
}

void TCustomLabel::FontChanged()
{
    AdjustBounds();
    Invalidate();
}

// AdjustBounds measures and PaintCaption draws from these same flags; a layout flag added to one
// alone would make the text miss its box.
int TCustomLabel::TextFlags() const
{
    int flags = Qt::AlignTop | Qt::TextExpandTabs;
    flags |= alignment_ == taCenter ? Qt::AlignHCenter : alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    if (wordWrap_)
        flags |= Qt::TextWordWrap;
    if (showAccelChar_)
        flags |= Qt::TextShowMnemonic;
    return flags;
}

void TCustomLabel::Loaded()
{
    // AdjustBounds returns early while Loading(), so the sizing held back during loading is done
    // here.
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TCustomLabel::AdjustBounds()
{
    if (!autoSize_ || Loading())
        return;
    // An empty caption still measures one line, as Windows does.
    std::string text = Caption();
    if (text.empty() || (showAccelChar_ && text == "&"))
        text += ' ';
    const QFontMetrics metrics(Font().ToQFont());
    constexpr int kUnbounded = 0x3FFF;
    // Unwrapped text may run 16383 pixels wide; wrapped text is held to the present width and
    // grows in height.
    const QRect extent = metrics.boundingRect(QRect(0, 0, wordWrap_ ? Width() : kUnbounded, kUnbounded),
                                              (TextFlags() & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft, ToQString(text));
    // A wrapped label does not get narrower, but widens for a word too long to fit. In the
    // right-aligned case below, Left 100 and Width 65 with unwrapped text 40 wide give 100 + 65 -
    // 40 = 125, so the right edge stays at 165.
    const int width = wordWrap_ ? std::max(Width(), extent.width()) : extent.width();
    // A right-aligned label keeps its right edge.
    const int left = alignment_ == taRightJustify ? Left() + Width() - width : Left();
    SetBounds(left, Top(), width, extent.height());
}

// Rebuilds the shortcut from scratch. The old one is deleted before the checks, so a label that no
// longer qualifies loses it and two never exist at once.
void TCustomLabel::UpdateAccelerator()
{
    delete accelerator_.data();
    if (!showAccelChar_ || !focusControl_ || !Parent())
        return;
    // "&Name" yields Alt+N; a caption without a mark, or with just "&&", yields an empty sequence
    // and no shortcut.
    const QKeySequence key = QKeySequence::mnemonic(ToQString(Caption()));
    if (key.isEmpty())
        return;
    accelerator_ = new QShortcut(key, Parent()->Handle());
    // The shortcut is also the connection's context, so the handler goes when it does. Visibility
    // and enabling are tested at the key press because they can change after the shortcut is made.
    QObject::connect(accelerator_, &QShortcut::activated, accelerator_, [this] {
        if (focusControl_ && focusControl_->Showing() && focusControl_->Enabled())
            focusControl_->SetFocus();
    });
}

TColor TCustomLabel::CaptionColor() const
{
    return Enabled() ? Font().Color() : clGrayText;
}

void TCustomLabel::PaintBackground()
{
    if (transparent_)
        return;
    Canvas().Brush().SetColor(Color());
    Canvas().Brush().SetStyle(bsSolid);
    Canvas().FillRect(ClientRect());
}

void TCustomLabel::PaintCaption(int dx, int dy, TColor color)
{
    TCanvas& canvas = Canvas();
    canvas.WithPainter([&](QPainter& p) {
        p.setFont(canvas.Font().ToQFont());
        p.setPen(ToQColor(color));
        // The rectangle is moved, not cut: (1, 1) on a 65 by 17 label draws from (1, 1) to (66,
        // 18), with the same line breaks as at (0, 0).
        p.drawText(QRect(dx, dy, Width(), Height()), TextFlags(), ToQString(Caption()));
    });
}

void TCustomLabel::Paint()
{
    PaintBackground();
    PaintCaption(0, 0, CaptionColor());
}

// ---------------------------------------------------------------- TMemo

namespace {

QPlainTextEdit* Editor(TMemo& memo) { return static_cast<QPlainTextEdit*>(memo.Handle()); }

// Steps from block to block instead of looking lines up by number, and stops at Count() to leave
// out an empty last block.
std::vector<std::string> AllLines(TMemo& memo)
{
    std::vector<std::string> lines;
    const int count = memo.Lines().Count();
    QTextBlock block = Editor(memo)->document()->firstBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next())
        lines.push_back(FromQString(block.text()));
    return lines;
}

} // namespace

int TMemoLines::Count() const
{
    const QTextDocument* doc = Editor(memo_)->document();
    const int blocks = doc->blockCount();
    // A document has at least one block, so an empty memo gives 1 - 1 = 0 lines; "a\nb" gives 2,
    // and "a\n", with two blocks, gives 1.
    return doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

std::string TMemoLines::Strings(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return FromQString(Editor(memo_)->document()->findBlockByNumber(index).text());
}

void TMemoLines::Add(const std::string& line)
{
    // The whole text is rewritten for one line, so the cost grows with the memo, and setPlainText
    // also clears the undo history.
    std::vector<std::string> lines = AllLines(memo_);
    lines.push_back(line);
    Assign(lines);
}

void TMemoLines::Assign(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    Editor(memo_)->setPlainText(ToQString(text));
}

std::string TMemoLines::Text() const
{
    std::string text;
    // Every line ends with a break, the last included: "a" and "b" give "a\r\nb\r\n", and an empty
    // memo gives an empty string.
    for (const std::string& line : AllLines(memo_))
        text += line + "\r\n";
    return text;
}

void TMemoLines::SetText(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // A "\r\n" pair is one break, as is a lone "\r" or "\n": "a\r\nb\rc" gives a, b and c.
            // A closing break adds no further line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    if (!line.empty())
        lines.push_back(line);
    Assign(lines);
}

TMemo::TMemo(TComponent* owner) : TWinControl(owner)
{
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 185, 89);
}

QWidget* TMemo::CreateWidget(QWidget* parentWidget)
{
    auto* edit = new QPlainTextEdit(parentWidget);
    // Tab moves on to the next control, as in a dialog.
    edit->setTabChangesFocus(true);
    return edit;
}

void TMemo::InitWidget()
{
    TWinControl::InitWidget();
    ApplyLook();
}

void TMemo::ApplyLook()
{
    if (!HandleAllocated())
        return;
    QPlainTextEdit* edit = Editor(*this);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ToQColor(Color()));
    palette.setColor(QPalette::Text, ToQColor(Font().Color()));
    edit->setPalette(palette);
    // setReadOnly sets the interaction flags itself, so it has to run before keyboard selection is
    // added below; back in editing mode it restores the full set.
    edit->setReadOnly(readOnly_);
    // A read-only edit control still has its caret and moves it with the keys (Ctrl+End to the
    // end, Shift+arrows to select); Qt's read-only editor takes neither.
    if (readOnly_)
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    const bool vertical = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    const bool horizontal = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode(wordWrap_ && !horizontal ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetReadOnly(bool v)
{
    readOnly_ = v;
    ApplyLook();
}

void TMemo::SetScrollBars(TScrollStyle v)
{
    scrollBars_ = v;
    ApplyLook();
}

void TMemo::SetWordWrap(bool v)
{
    wordWrap_ = v;
    ApplyLook();
}

void TMemo::ColorChanged()
{
    ApplyLook();
}

void TMemo::FontChanged()
{
    TWinControl::FontChanged();
    // The font's colour reaches the editor through the palette, so a new font needs the look
    // applied again.
    ApplyLook();
}

// ---------------------------------------------------------------- TCheckBox

namespace {

// A click goes through the control, which decides the next state the way Windows does.
class CheckBoxWidget : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Qt calls this on a click. The base version is not called, so the box does not change its own
    // mark; Toggle sets state_ and ApplyLook copies that to the widget.
    void nextCheckState() override
    {
        if (auto* box = dynamic_cast<TCheckBox*>(TWinControl::FromWidget(this)))
            box->Toggle();
    }
};

Qt::CheckState ToQt(TCheckBoxState s)
{
    return s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked;
}

} // namespace

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner)
{
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
}

QWidget* TCheckBox::CreateWidget(QWidget* parentWidget)
{
    auto* box = new CheckBoxWidget(parentWidget);
    // The control's colour is the ground behind box and caption.
    box->setBackgroundRole(QPalette::Window);
    return box;
}

void TCheckBox::InitWidget()
{
    TWinControl::InitWidget();
    TextChanged();
    ApplyLook();
}

void TCheckBox::ApplyLook()
{
    if (!HandleAllocated())
        return;
    auto* box = static_cast<QCheckBox*>(Handle());
    // Mirroring the state is not a user action, so the widget's change signals stay blocked until
    // the function ends.
    const QSignalBlocker quiet(box);
    box->setCheckState(ToQt(state_));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, ToQColor(Color()));
    palette.setColor(QPalette::WindowText, ToQColor(Font().Color()));
    box->setPalette(palette);
    box->setAutoFillBackground(true);
}

void TCheckBox::SetState(TCheckBoxState v)
{
    // An unchanged state returns before Click, so setting cbChecked twice in a row raises one
    // click.
    if (v == state_)
        return;
    state_ = v;
    ApplyLook();
    // Field and widget are both up to date by now, so a click handler reads the new state.
    Click();
}

void TCheckBox::Toggle()
{
    // The result always differs from state_, so a toggle always reaches Click; cbGrayed can be set
    // by the program but not by clicking.
    SetState(state_ == cbChecked ? cbUnchecked : cbChecked);
}

void TCheckBox::TextChanged()
{
    if (HandleAllocated())
        static_cast<QCheckBox*>(Handle())->setText(ToQString(Caption()));
}

void TCheckBox::ColorChanged()
{
    ApplyLook();
}

void TCheckBox::FontChanged()
{
    TWinControl::FontChanged();
    ApplyLook();
}

// ---------------------------------------------------------------- registration

const std::map<std::string, TAlignment, CaseLess> kLabelAlignments = {
    {"taLeftJustify", taLeftJustify}, {"taCenter", taCenter}, {"taRightJustify", taRightJustify}};

void RegisterStdCtrls()
{
    static const std::map<std::string, TScrollStyle, CaseLess> scrollStyles = {
        {"ssNone", ssNone}, {"ssHorizontal", ssHorizontal}, {"ssVertical", ssVertical}, {"ssBoth", ssBoth}};
    static const std::map<std::string, TCheckBoxState, CaseLess> states = {
        {"cbUnchecked", cbUnchecked}, {"cbChecked", cbChecked}, {"cbGrayed", cbGrayed}};
    ClassRegistry& registry = ClassRegistry::Instance();
    // The base label publishes what every label shows; the plain label adds its alignment,
    // accelerator switch and focus control (a graphic label publishes none of those three).
    registry.Register("TCustomLabel", "TGraphicControl", nullptr)
        .Property("AutoSize", BoolProperty(&TCustomLabel::SetAutoSize))
        .Property("Transparent", BoolProperty(&TCustomLabel::SetTransparent))
        .Property("WordWrap", BoolProperty(&TCustomLabel::SetWordWrap));
    registry.Register("TLabel", "TCustomLabel", [](TComponent* owner) { return new TLabel(owner); })
        .Property("Alignment", EnumProperty(&TCustomLabel::SetAlignment, kLabelAlignments))
        .Property("ShowAccelChar", BoolProperty(&TCustomLabel::SetShowAccelChar))
        .Property("FocusControl", ComponentProperty([](TComponent& c, TComponent* ref) {
            // A graphic control such as another label is not a TWinControl, so naming one here
            // ends in EReadError.
            auto* target = dynamic_cast<TWinControl*>(ref);
            if (!target)
                throw EReadError("Invalid property value " + ref->Name() + ": not a windowed control");
            dynamic_cast<TCustomLabel&>(c).SetFocusControl(target);
        }));
    registry.Register("TMemo", "TWinControl", [](TComponent* owner) { return new TMemo(owner); })
        .Property("Lines.Strings", [](TComponent& c, const PropertyValue& v, TForm&) { dynamic_cast<TMemo&>(c).Lines().Assign(ListValue(v)); })
        .Property("ReadOnly", BoolProperty(&TMemo::SetReadOnly))
        .Property("ScrollBars", EnumProperty(&TMemo::SetScrollBars, scrollStyles))
        .Property("WordWrap", BoolProperty(&TMemo::SetWordWrap));
    // Both properties write the same field, so the one applied last wins: Checked = false after
    // State = cbGrayed leaves cbUnchecked. Either calls Click() when it changes the state.
    registry.Register("TCheckBox", "TWinControl", [](TComponent* owner) { return new TCheckBox(owner); })
        .Property("State", EnumProperty(&TCheckBox::SetState, states))
        .Property("Checked", BoolProperty(&TCheckBox::SetChecked));
}

} // namespace vcl
