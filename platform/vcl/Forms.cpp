#include "platform/vcl/Forms.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QWindow>
#include <QScrollBar>
#include <QTimer>

#include "platform/vcl/Accessibility.h"
#include "platform/vcl/Dispatch.h"
#include "platform/vcl/FileDrop.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/FrameHints.h"
#include "platform/vcl/InputBridge.h"
#include "platform/vcl/QtText.h"

namespace vcl {

namespace {

// The top-level window of a form: its client area is the surface, the window manager adds the
// frame.
class FormWidget : public SurfaceWidget {
public:
    explicit FormWidget(TForm* form) : SurfaceWidget(nullptr), form_(form) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        form_->SystemCloseRequest();
    }
    void moveEvent(QMoveEvent* event) override
    {
        SurfaceWidget::moveEvent(event);
        form_->FrameChanged();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        SurfaceWidget::resizeEvent(event);
        form_->FrameChanged();
    }
    void changeEvent(QEvent* event) override
    {
        SurfaceWidget::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
            form_->Minimized();
    }
    void dragEnterEvent(QDragEnterEvent* event) override { AcceptDrag(*form_, *event); }
    void dragMoveEvent(QDragMoveEvent* event) override { AcceptDrag(*form_, *event); }
    void dropEvent(QDropEvent* event) override { DeliverDrop(*form_, *event); }

private:
    TForm* form_;
};

} // namespace

// ---------------------------------------------------------------- scroll bars

void TControlScrollBar::SetVisible(bool v)
{
    visible_ = v;
    if (form_)
        form_->UpdateScrollBars();
}

void TControlScrollBar::SetRange(int v)
{
    range_ = std::max(0, v);
    if (form_)
        form_->UpdateScrollBars();
}

void TControlScrollBar::SetPosition(int v)
{
    position_ = std::max(0, v);
    if (form_)
        form_->UpdateScrollBars();
}

bool TControlScrollBar::IsScrollBarVisible() const
{
    if (!form_ || !visible_)
        return false;
    const TRect client = form_->ClientRect();
    return range_ > (horizontal_ ? client.Width() : client.Height());
}

// ---------------------------------------------------------------- TForm

// A control's form is known where forms are: the nearest parent that is one.
TForm* TControl::ParentForm() const
{
    for (const TControl* c = this; c; c = c->Parent())
        if (auto* form = dynamic_cast<const TForm*>(c))
            return const_cast<TForm*>(form);
    return nullptr;
}

TForm::TForm(TComponent* owner) : TWinControl(owner)
{
    TControl::SetVisible(false);
    horz_.form_ = this;
    horz_.horizontal_ = true;
    vert_.form_ = this;
    Font().SetName("System");
    Font().SetHeight(-13);
    Font().SetColor(clWindowText);
    SetBounds(0, 0, 320, 240);
}

TForm::~TForm()
{
    Raise(OnDestroy, this);
    if (Application)
        Application->FormDestroyed(this);
    if (modalLoop_)
        modalLoop_->quit();
    // The controls go while the window they sit in still exists.
    DestroyOwnedComponents();
}

void TForm::InitForm(const std::string& description)
{
    LoadFormDescription(*this, description);
    Raise(OnCreate, this);
}

QWidget* TForm::CreateWidget(QWidget*)
{
    auto* w = new FormWidget(this);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setAcceptDrops(true);
    horzBar_ = new QScrollBar(Qt::Horizontal, w);
    vertBar_ = new QScrollBar(Qt::Vertical, w);
    horzBar_->hide();
    vertBar_->hide();
    QObject::connect(horzBar_, &QScrollBar::valueChanged, w, [this](int v) { if (v != horz_.position_) { horz_.position_ = v; AlignControls(); Invalidate(); } });
    QObject::connect(vertBar_, &QScrollBar::valueChanged, w, [this](int v) { if (v != vert_.position_) { vert_.position_ = v; AlignControls(); Invalidate(); } });
    return w;
}

void TForm::InitWidget()
{
    QWidget* w = Handle();
    w->setFont(Font().ToQFont());
    w->setWindowTitle(ToQString(Caption()));
    if (Application)
        w->setWindowIconText(ToQString(Application->Title()));
    ApplyWindowFlags();
    PlaceWidget();
    IconChanged();
}

void TForm::ApplyWindowFlags()
{
    if (!HandleAllocated())
        return;
    QWidget* w = Handle();
    Qt::WindowFlags flags = OwnedDialog() ? Qt::Dialog : Qt::Window;
    if (borderStyle_ == bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_.count(biSystemMenu)) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (borderStyle_ != bsDialog) {
                if (borderIcons_.count(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
                if (borderIcons_.count(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
            }
        }
    }
    if (formStyle_ == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    const bool wasVisible = w->isVisible();
    w->setWindowFlags(flags);
    if (borderStyle_ == bsSizeable)
        w->setMinimumSize(0, 0), w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    else
        w->setFixedSize(w->size());
    if (wasVisible)
        w->show();
}

// A form with a dialog's border, but the main form, is typed as a dialog and kept transient for
// the main form, which owns it as on the original platform: the window manager then offers it
// no minimise or maximise box and keeps it above the main window.
bool TForm::OwnedDialog() const
{
    return borderStyle_ == bsDialog && Application && Application->MainForm() && Application->MainForm() != this;
}

QSize TForm::FrameExtra() const
{
    if (borderStyle_ == bsNone)
        return {0, 0};
    return {frame_.left() + frame_.right(), frame_.top() + frame_.bottom()};
}

void TForm::PlaceWidget()
{
    // The form's bounds are the outer window's; the widget is the client area inside the frame.
    QWidget* w = Handle();
    const QSize extra = FrameExtra();
    const QSize client(std::max(0, Width() - extra.width()), std::max(0, Height() - extra.height()));
    const QPoint origin = borderStyle_ == bsNone ? QPoint(Left(), Top()) : QPoint(Left() + frame_.left(), Top() + frame_.top());
    // A shown window is reconfigured only when something changed: the window manager's answer to
    // a configure can leave a window above it unpainted.
    if (w->size() != client || (borderStyle_ != bsSizeable && w->minimumSize() != client)) {
        if (borderStyle_ == bsSizeable)
            w->resize(client);
        else
            w->setFixedSize(client);
    }
    // Placed by its client area, which tells the window manager to keep the client where it is
    // put and to build the frame round it.
    if (w->geometry().topLeft() != origin)
        w->setGeometry(QRect(origin, client));
    UpdateScrollBars();
    AlignControls();
}

void TForm::SetFrame(const QMargins& frame)
{
    if (frame == frame_)
        return;
    // A size given as the client's stays the client's; a size given as the outer one stays outer.
    const QSize before = FrameExtra();
    const int clientW = Width() - before.width(), clientH = Height() - before.height();
    frame_ = frame;
    const QSize extra = FrameExtra();
    const int w = keepClientWidth_ ? clientW + extra.width() : Width();
    const int h = keepClientHeight_ ? clientH + extra.height() : Height();
    TControl::SetBounds(Left(), Top(), w, h);
    if (HandleAllocated())
        PlaceWidget();
}

FrameHints TForm::Hints() const
{
    // Qt's own hints leave the window manager's buttons on a window that has none.
    const bool menu = borderIcons_.count(biSystemMenu) != 0;
    const bool dialog = borderStyle_ == bsDialog;
    return {borderStyle_ == bsSizeable, menu, menu && !dialog && borderIcons_.count(biMinimize) != 0,
            menu && !dialog && borderIcons_.count(biMaximize) != 0};
}

void TForm::PrepareFrame()
{
    if (borderStyle_ == bsNone || shownOnce_)
        return;
    frameAsked_ = Hints();
    ApplyFrameHints(Handle(), *frameAsked_);
    AskFrameExtents(Handle());
}

void TForm::LearnFrame()
{
    if (borderStyle_ == bsNone)
        return;
    FrameExtents extents;
    const bool asked = frameAsked_ == Hints();
    frameAsked_.reset();
    if (asked ? AwaitFrameExtents(Handle(), extents) : RequestFrameExtents(Handle(), extents))
        SetFrame(QMargins(extents.left, extents.top, extents.right, extents.bottom));
}

void TForm::FrameChanged()
{
    if (!HandleAllocated() || !Handle()->isVisible() || Handle()->isMinimized())
        return;
    QWidget* w = Handle();
    if (borderStyle_ != bsNone) {
        // A window manager that did not answer before the window showed tells its frame now; one
        // that changes the frame later is followed too.
        const QRect outer = w->frameGeometry(), inner = w->geometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(), outer.bottom() - inner.bottom());
        if (frame != QMargins() && frame != frame_) {
            const bool centre = position_ == poScreenCenter && frame_ == QMargins();
            SetFrame(frame);
            if (centre)
                CentreOnScreen();
        }
    }
    // Where the user (or the window manager) moved the window is where the form is: its Left and
    // Top follow, so that the next change of size leaves the window where it is.
    // (A form without a frame has none.)
    const QPoint at = w->geometry().topLeft() - QPoint(frame_.left(), frame_.top());
    if (at != QPoint(Left(), Top()))
        TControl::SetBounds(at.x(), at.y(), Width(), Height());
}

void TForm::Minimized()
{
    const bool box = borderStyle_ != bsNone && borderStyle_ != bsDialog && borderIcons_.count(biSystemMenu) && borderIcons_.count(biMinimize);
    if (!box)
        QMetaObject::invokeMethod(Handle(), [w = Handle()] { w->setWindowState(w->windowState() & ~Qt::WindowMinimized); w->show(); w->raise(); w->activateWindow(); }, Qt::QueuedConnection);
}

void TForm::SetWidth(int v)
{
    keepClientWidth_ = false;
    TControl::SetWidth(v);
}

void TForm::SetHeight(int v)
{
    keepClientHeight_ = false;
    TControl::SetHeight(v);
}

void TForm::SetClientWidth(int v)
{
    keepClientWidth_ = true;
    TControl::SetWidth(v + FrameExtra().width());
}

void TForm::SetClientHeight(int v)
{
    keepClientHeight_ = true;
    TControl::SetHeight(v + FrameExtra().height());
}

TRect TForm::ClientRect() const
{
    const QSize extra = FrameExtra();
    int w = std::max(0, Width() - extra.width()), h = std::max(0, Height() - extra.height());
    // Each bar that shows takes its room from the client area; the horizontal one can make the
    // vertical one necessary and the other way round.
    if (horzBar_ && vertBar_) {
        const int bw = vertBar_->sizeHint().width(), bh = horzBar_->sizeHint().height();
        bool hs = horz_.visible_ && horz_.range_ > w, vs = vert_.visible_ && vert_.range_ > h;
        if (hs && !vs) vs = vert_.visible_ && vert_.range_ > h - bh;
        if (vs && !hs) hs = horz_.visible_ && horz_.range_ > w - bw;
        if (vs) w -= bw;
        if (hs) h -= bh;
    }
    return {0, 0, std::max(0, w), std::max(0, h)};
}

void TForm::UpdateScrollBars()
{
    if (!horzBar_)
        return;
    const TRect client = ClientRect();
    const bool hs = horz_.visible_ && horz_.range_ > client.Width();
    const bool vs = vert_.visible_ && vert_.range_ > client.Height();
    horz_.position_ = hs ? std::clamp(horz_.position_, 0, horz_.range_ - client.Width()) : 0;
    vert_.position_ = vs ? std::clamp(vert_.position_, 0, vert_.range_ - client.Height()) : 0;
    horzBar_->blockSignals(true);
    vertBar_->blockSignals(true);
    horzBar_->setVisible(hs);
    vertBar_->setVisible(vs);
    if (hs) {
        horzBar_->setGeometry(0, client.Height(), client.Width(), horzBar_->sizeHint().height());
        horzBar_->setRange(0, horz_.range_ - client.Width());
        horzBar_->setPageStep(client.Width());
        horzBar_->setSingleStep(8);
        horzBar_->setValue(horz_.position_);
    }
    if (vs) {
        vertBar_->setGeometry(client.Width(), 0, vertBar_->sizeHint().width(), client.Height());
        vertBar_->setRange(0, vert_.range_ - client.Height());
        vertBar_->setPageStep(client.Height());
        vertBar_->setSingleStep(8);
        vertBar_->setValue(vert_.position_);
    }
    horzBar_->blockSignals(false);
    vertBar_->blockSignals(false);
    AlignControls();
}

void TForm::AlignControls()
{
    // In a scrolling form the client-aligned control spans the larger of the range and the client
    // area in each direction, moved by the scroll position.
    if (aligning_)
        return;
    aligning_ = true;
    const TRect client = ClientRect();
    const int w = std::max(horz_.range_, client.Width()), h = std::max(vert_.range_, client.Height());
    for (TControl* c : Controls())
        if (c->Align() == alClient)
            c->SetBounds(-horz_.position_, -vert_.position_, w, h);
    aligning_ = false;
    Invalidate();
}

void TForm::TextChanged()
{
    if (HandleAllocated())
        Handle()->setWindowTitle(ToQString(Caption()));
}

void TForm::SetBorderStyle(TFormBorderStyle v)
{
    borderStyle_ = v;
    ApplyWindowFlags();
}

void TForm::SetBorderIcons(const TBorderIcons& v)
{
    borderIcons_ = v;
    ApplyWindowFlags();
}

void TForm::SetFormStyle(TFormStyle v)
{
    formStyle_ = v;
    ApplyWindowFlags();
}

void TForm::IconChanged()
{
    if (HandleAllocated() && !icon_.Empty())
        Handle()->setWindowIcon(QIcon(QPixmap::fromImage(icon_.Image())));
}

void TForm::SetActiveControl(TWinControl* v)
{
    activeControl_ = v;
    if (v && HandleAllocated() && Handle()->isVisible() && v->Showing())
        v->SetFocus();
}

void TForm::CentreOnScreen()
{
    // The whole window, frame included, goes to the middle of the screen (of the client area when
    // the window manager never told its frame).
    TControl::SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
    KeepOnWorkArea();
    PlaceWidget();
}

void TForm::KeepOnWorkArea()
{
    // A window larger than the free part of the screen keeps its caption bar there, so that it
    // can be moved.
    const TRect area = Screen->WorkArea();
    const int left = Left() + Width() > area.Right ? std::max(area.Left, area.Right - Width()) : std::max(area.Left, Left());
    const int top = Top() + Height() > area.Bottom ? std::max(area.Top, area.Bottom - Height()) : std::max(area.Top, Top());
    TControl::SetBounds(left, top, Width(), Height());
}

std::vector<TWinControl*> TForm::TabChain()
{
    // The Tab key visits windowed controls parent by parent, each parent's children by TabOrder.
    std::vector<TWinControl*> chain;
    std::function<void(TWinControl*)> visit = [&](TWinControl* parent) {
        std::vector<TWinControl*> kids;
        for (TControl* c : parent->Controls())
            if (auto* w = dynamic_cast<TWinControl*>(c))
                kids.push_back(w);
        std::stable_sort(kids.begin(), kids.end(), [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
        for (TWinControl* k : kids) {
            if (k->TabStop())
                chain.push_back(k);
            visit(k);
        }
    };
    visit(this);
    return chain;
}

void TForm::SetVisible(bool v)
{
    if (v == Visible() && (!HandleAllocated() || Handle()->isVisible() == v))
        return;
    TControl::SetVisible(v);
    QWidget* w = Handle();
    if (v) {
        Raise(OnShow, this);
        if (borderStyle_ != bsNone && frameAsked_ != Hints())
            ApplyFrameHints(w, Hints());
        bool first = false;
        if (!shownOnce_) {
            shownOnce_ = first = true;
            const std::vector<TWinControl*> chain = TabChain();
            for (std::size_t i = 1; i < chain.size(); ++i)
                QWidget::setTabOrder(chain[i - 1]->Handle(), chain[i]->Handle());
            DescribeControls(*this);
            // Placed once, with the frame it will have, before it shows: a window that moves once
            // it shows can leave a window that stays on top of it unpainted.
            LearnFrame();
            if (position_ == poScreenCenter)
                CentreOnScreen();
            else
                KeepOnWorkArea();
            PlaceWidget();
        }
        if (OwnedDialog() && Application->MainForm()->HandleAllocated() && w->windowHandle())
            w->windowHandle()->setTransientParent(Application->MainForm()->Handle()->windowHandle());
        w->show();
        w->raise();
        w->activateWindow();
        if (activeControl_ && activeControl_->Showing()) {
            activeControl_->SetFocus();
        } else if (first) {
            // The first tab stop takes the focus; a form without one keeps it itself.
            TWinControl* target = this;
            for (TWinControl* c : TabChain())
                if (c->Showing() && c->Enabled() && c->CanFocus()) {
                    target = c;
                    break;
                }
            target->SetFocus();
        }
    } else {
        w->hide();
        Raise(OnHide, this);
    }
}

void TForm::Repaint()
{
    if (!HandleAllocated() || !Handle()->isVisible())
        return;
    // A window the display has not mapped yet cannot show what is painted: let the system's own
    // window messages through (input stays queued) until it is, for a second at most.
    // The wait sleeps until the display says something (the timer ends it at the limit), leaving
    // the processor to the display server and the window manager, which have the work to do.
    // While it waits, the window's first exposure paints nothing: the update below paints it
    // once, where the exposure and the update would each paint the whole window. The wait makes
    // the fonts of the forms still to come, which nothing shows.
    QWidget* w = Handle();
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(1000);
    if (w->windowHandle() && !w->windowHandle()->isExposed()) {
        w->setUpdatesEnabled(false);
        PrepareDescribedFonts();
        while (w->windowHandle() && !w->windowHandle()->isExposed() && limit.isActive())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        w->setUpdatesEnabled(true);
    }
    w->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm::Show()
{
    SetVisible(true);
    if (HandleAllocated()) {
        Handle()->raise();
        Handle()->activateWindow();
    }
}

void TForm::Hide()
{
    SetVisible(false);
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery) {
        ++closeQueryDepth_;
        Raise(OnCloseQuery, this, canClose);
        --closeQueryDepth_;
        if (freePending_ && closeQueryDepth_ == 0) {
            delete this;
            return false;
        }
    }
    return canClose;
}

void TForm::Close()
{
    if (Modal()) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
}

void TForm::Free()
{
    // The window stays as it is, on the screen too, until the query returns.
    if (closeQueryDepth_ > 0) {
        freePending_ = true;
        return;
    }
    delete this;
}

void TForm::SystemCloseRequest()
{
    // As the system closes a window from its task list or Alt+F4: through Close, which asks the
    // close query, ends a modal run as Cancel, hides a form or ends the program with its main form.
    Close();
}

bool TForm::KeyDown(std::uint16_t& key, TShiftState shift)
{
    if (TWinControl::KeyDown(key, shift))
        return true;
    // Only the form's own keys: with KeyPreview it also hears those of its controls first.
    const QWidget* focus = QApplication::focusWidget();
    return (!focus || focus == Handle()) && ScrollKey(key);
}

bool TForm::ScrollKey(std::uint16_t key)
{
    const bool h = horz_.IsScrollBarVisible(), v = vert_.IsScrollBarVisible();
    if (!h && !v)
        return false;
    const TRect client = ClientRect();
    const int line = 8;
    switch (key) {
    case VK_UP: if (v) vert_.SetPosition(vert_.Position() - line); return v;
    case VK_DOWN: if (v) vert_.SetPosition(vert_.Position() + line); return v;
    case VK_LEFT: if (h) horz_.SetPosition(horz_.Position() - line); return h;
    case VK_RIGHT: if (h) horz_.SetPosition(horz_.Position() + line); return h;
    case VK_PRIOR: if (v) vert_.SetPosition(vert_.Position() - client.Height()); return v;
    case VK_NEXT: if (v) vert_.SetPosition(vert_.Position() + client.Height()); return v;
    case VK_HOME: (v ? vert_ : horz_).SetPosition(0); return true;
    case VK_END: (v ? vert_ : horz_).SetPosition(v ? vert_.Range() : horz_.Range()); return true;
    default: return false;
    }
}

int TForm::ShowModal()
{
    if (Visible() || !Enabled())
        throw EInvalidOperation("Cannot make a visible window modal");
    modalResult_ = mrNone;
    QEventLoop loop;
    modalLoop_ = &loop;
    Handle()->setWindowModality(Qt::ApplicationModal);
    SetVisible(true);
    // exec answers -1 at once when the application is quitting.
    while (modalResult_ == mrNone && !Application->Terminated() && modalLoop_)
        if (loop.exec() < 0)
            break;
    modalLoop_ = nullptr;
    // Hidden first: Qt forgets a modal window only when it hides while still modal.
    SetVisible(false);
    Handle()->setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TForm::SetModalResult(int v)
{
    modalResult_ = v;
    if (v != mrNone && modalLoop_)
        modalLoop_->quit();
}

bool TForm::DialogKey(TWinControl* focused, std::uint16_t key)
{
    if (key != VK_RETURN && key != VK_ESCAPE)
        return false;
    std::function<bool(TWinControl*)> press = [&](TWinControl* parent) {
        for (TControl* c : parent->Controls()) {
            auto* w = dynamic_cast<TWinControl*>(c);
            if (!w)
                continue;
            if (w->Showing() && w->Enabled() && w->IsDialogButtonFor(key, focused)) {
                w->Click();
                return true;
            }
            if (press(w))
                return true;
        }
        return false;
    };
    return press(this);
}

void TForm::RegisterField(const std::string& name, std::function<bool(TComponent*)> bind)
{
    fields_[name] = std::move(bind);
}

bool TForm::BindField(const std::string& name, TComponent* component)
{
    auto it = fields_.find(name);
    return it == fields_.end() || it->second(component);
}

std::vector<std::string> TForm::FieldNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, bind] : fields_)
        names.push_back(name);
    return names;
}

const std::any* TForm::FindHandler(const std::string& name) const
{
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
}

} // namespace vcl
