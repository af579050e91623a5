#pragma once
// The application object: the main form, the message loop, help and the default error report.
#include <exception>
#include <functional>
#include <new>
#include <string>

#include "platform/vcl/Component.h"
#include "platform/vcl/Picture.h"

namespace vcl {

class TControl;
class TForm;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);
    const std::string& HelpFile() const { return helpFile_; }
    void SetHelpFile(const std::string& file) { helpFile_ = file; }
    // Opens the help file at a context number; the help engine reports a missing file.
    bool HelpContext(int context);
    // F1: the nearest control with a help context, from the focused one outwards.
    void HelpForControl(TControl* control);
    // The full DOS path of the program's executable.
    std::string ExeName() const;

    TForm* MainForm() const { return mainForm_; }

    // The program's icon, shown by every window that has none of its own (the dialogs, the
    // message boxes, the help window): the main form's icon unless the program sets another.
    TIcon& Icon() { return icon_; }
    void IconChanged();

    // The form's reference is set before its constructor runs; the first form becomes the main
    // form. When construction fails the reference is null again and the error passes on.
    template <class T>
    void CreateForm(T*& reference)
    {
        void* memory = ::operator new(sizeof(T));
        reference = static_cast<T*>(memory);
        try {
            new (memory) T(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(memory);
            throw;
        }
        if (!mainForm_) {
            mainForm_ = reference;
            MainFormCreated();
            reference->Handle();
            reference->PrepareFrame();
        }
    }

    // Shows the main form and dispatches messages until Terminate.
    void Run();
    // Ends the message loop. Asked inside an event handler, the loop ends once that handler and
    // the report of an error that escapes it are done: a handler that closes the main form and
    // then fails still shows its error box, and the program ends after the box is closed.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Lets the loop run again after Terminate (a test runs the program more than once).
    void ClearTerminated() { terminated_ = false; }
    void ProcessMessages();
    // Hides the forms and destroys every component the application owns.
    void DestroyComponents();

    // Runs an event handler; an exception that escapes it is reported and the program goes on.
    void Dispatch(const std::function<void()>& handler);
    void HandleException(const std::exception& error);
    // The default error report: a stop box titled with Title, text = message and a full stop.
    void ShowException(const std::string& message);
    // Replaces the default report (as the class library's OnException does).
    std::function<void(const std::exception&)> OnException;

    void FormDestroyed(TForm* form);

private:
    void MainFormCreated();
    void QuitLoop();

    TIcon icon_;
    std::string title_;
    std::string helpFile_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
    int dispatchDepth_ = 0;
    // The depth of the handler that asked to end the loop while it ran; 0 when none did.
    int quitAfterDepth_ = 0;
};

extern TApplication* Application;

} // namespace vcl
