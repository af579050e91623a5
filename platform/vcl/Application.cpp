/*
 * Carries the program from its first window to its shutdown and turns errors that escape event
 * handlers into message boxes. Run shows the main form and enters Qt's loop; handlers passed to
 * Dispatch are counted by depth while they run. Terminate uses that depth to decide whether the
 * loop ends at once or when the handler returns. The main form has to be created before Run, which
 * otherwise returns immediately.
 */
#include "platform/vcl/Application.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include "platform/vcl/CentredMessageBox.h"
#include "platform/vcl/DisplayIntegration.h"
#include "platform/vcl/ErrorReportText.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/QtText.h"
#include "platform/win/Drives.h"
#include "platform/win/HelpEngine.h"

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr)
{
    // The help engine's reports are message boxes of the class library's, as every other.
    win::SetHelpReportBoxes([] { return std::make_unique<CentredMessageBox>(); });
}

TApplication::~TApplication()
{
    // Done here, while the members still exist, so that components being destroyed can still call
    // back, as with FormDestroyed.
    DestroyComponents();
}

void TApplication::SetTitle(const std::string& title)
{
    title_ = title;
    // The desktop shows the application's title for a minimised window and in its task list.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->setWindowIconText(ToQString(title));
}

void TApplication::MainFormCreated()
{
    // An icon the program has already set wins over the main form's.
    if (icon_.Empty() && !mainForm_->Icon().Empty()) {
        icon_ = mainForm_->Icon();
        IconChanged();
    }
}

void TApplication::IconChanged()
{
    QApplication::setWindowIcon(icon_.Empty() ? QIcon() : QIcon(QPixmap::fromImage(icon_.Image())));
}

std::string TApplication::ExeName() const
{
    return win::ExecutableDosPath();
}

bool TApplication::HelpContext(int context)
{
    return win::WinHelp(helpFile_, win::HELP_CONTEXT, context);
}

void TApplication::HelpForControl(TControl* control)
{
    // Context 0 means none: a control with 0 inside a panel with 120 opens 120. Nothing opens when
    // the whole chain has 0.
    for (TControl* c = control; c; c = c->Parent())
        if (c->HelpContext() != 0) {
            HelpContext(c->HelpContext());
            return;
        }
}

namespace {

// Starts the accessibility bridge once the window has been drawn for the first time, or after a
// second in any case (a window that starts minimised is not drawn).
class FirstExposure : public QObject {
public:
    explicit FirstExposure(QWindow* window) : QObject(window)
    {
        window->installEventFilter(this);
        // With this object as context, the timer is dropped if the window, its parent, is
        // destroyed first.
        QTimer::singleShot(1000, this, [this] { Start(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Expose events also come when a window stops being visible, hence the second test. The
        // zero timer lets the current event finish first.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            QTimer::singleShot(0, this, [this] { Start(); });
        return false;
    }

private:
    void Start()
    {
        StartAccessibility();
        deleteLater();
    }
};

} // namespace

void TApplication::Run()
{
    if (!mainForm_)
        return;
    mainForm_->Show();
    if (mainForm_->HandleAllocated() && mainForm_->Handle()->windowHandle())
        new FirstExposure(mainForm_->Handle()->windowHandle());
    else
        StartAccessibility();
    // Showing the form can already have led to Terminate; QuitLoop does nothing before running_ is
    // set, so the loop must not be entered.
    if (!terminated_) {
        running_ = true;
        QApplication::exec();
        running_ = false;
    }
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Quitting at once would end the error report's own loop too, before it is seen.
    if (dispatchDepth_ > 0) {
        // The outermost request is kept: with 1 pending, a call at depth 2 leaves it at 1.
        if (quitAfterDepth_ == 0 || dispatchDepth_ < quitAfterDepth_)
            quitAfterDepth_ = dispatchDepth_;
        return;
    }
    QuitLoop();
}

void TApplication::QuitLoop()
{
    // Quitting outside the loop would stop every later loop (modal ones too) at once.
    if (running_ && terminated_)
        QCoreApplication::exit(0);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::DestroyComponents()
{
    // All forms are hidden before the first is deleted, so none stays on screen during the
    // teardown. Deletion then goes from the last component backwards and relies on each one
    // leaving the list.
    for (std::size_t i = 0; i < ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TForm*>(Components(i)); form && form->HandleAllocated())
            form->Handle()->hide();
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    mainForm_ = nullptr;
}

void TApplication::FormDestroyed(TForm* form)
{
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

void TApplication::Dispatch(const std::function<void()>& handler)
{
    // Declared outside the try block, so its destructor runs after the catch clauses, when the
    // error box has closed.
    struct Depth {
        TApplication& application;
        explicit Depth(TApplication& a) : application(a) { ++application.dispatchDepth_; }
        ~Depth()
        {
            // Compares the depth before the decrement, which is at least 1, so a quitAfterDepth_
            // of 0 never matches.
            if (application.dispatchDepth_-- == application.quitAfterDepth_) {
                application.quitAfterDepth_ = 0;
                application.QuitLoop();
            }
        }
    } depth(*this);
    try {
        handler();
    } catch (const std::bad_alloc&) {
        HandleException(EOutOfResources("Out of memory"));
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

void TApplication::HandleException(const std::exception& error)
{
    if (OnException) {
        OnException(error);
        return;
    }
    ShowException(ErrorReportText(error));
}

void TApplication::ShowException(const std::string& message)
{
    std::string text = message;
    // An empty message is shown as a lone full stop.
    if (text.empty() || text.back() != '.')
        text += '.';
    CentredMessageBox box(QMessageBox::Critical, ToQString(title_), ToQString(text), QMessageBox::Ok);
    box.setObjectName("ErrorReport");
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace vcl
