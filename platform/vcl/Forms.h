#pragma once
// Forms: top-level windows with a frame, a caption, scroll bars and a modal loop.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QMargins>
#include <QSize>

#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/FrameHints.h"
#include "platform/vcl/Picture.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/Toolkit.h"

class QEventLoop;
class QScrollBar;

namespace vcl {

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize };
using TBorderIcons = std::set<TBorderIcon>;
enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poDefault, poScreenCenter };

class TForm;

// One of a scrolling form's two scroll bars.
class TControlScrollBar {
public:
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    int Range() const { return range_; }
    void SetRange(int v);
    int Position() const { return position_; }
    void SetPosition(int v);
    // Whether the bar shows now: visible and the range exceeds the client extent.
    bool IsScrollBarVisible() const;

private:
    friend class TForm;
    TForm* form_ = nullptr;
    bool horizontal_ = false;
    bool visible_ = true;
    int range_ = 0;
    int position_ = 0;
};

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // The outer size, frame included.
    void SetWidth(int v) override;
    void SetHeight(int v) override;
    void SetClientWidth(int v) override;
    void SetClientHeight(int v) override;
    TRect ClientRect() const override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v);
    const TBorderIcons& BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(const TBorderIcons& v);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle v);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition v) { position_ = v; }
    TIcon& Icon() { return icon_; }
    void IconChanged();
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* v);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }

    TControlScrollBar& HorzScrollBar() { return horz_; }
    TControlScrollBar& VertScrollBar() { return vert_; }

    void Show();
    void Hide();
    void Close();
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int v);
    bool Modal() const { return modalLoop_ != nullptr; }
    // Destroys the form now, or, while its close query runs, as soon as the query returns.
    void Free();
    bool CloseQuery();

    void SetVisible(bool v) override;
    // Paints the whole window at once, also before any message loop runs.
    void Repaint() override;
    void AlignControls() override;
    bool CanFocus() const override { return true; }
    // A scrolling form with the focus scrolls on the arrow keys, Page Up/Down, Home and End.
    bool KeyDown(std::uint16_t& key, TShiftState shift) override;

    // Enter and Escape for the default and cancel buttons.
    bool DialogKey(TWinControl* focused, std::uint16_t key);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnDestroy;
    TCloseQueryEvent OnCloseQuery;
    // A form with a handler takes files dropped on it from the desktop (a file manager's drag):
    // the handler hears the files of a drop of this computer's files; any other drop is an
    // error, reported as the handlers' errors are.
    TDropFilesEvent OnDropFiles;

    // The form loader's view of the form: its fields and handlers by name.
    void RegisterField(const std::string& name, std::function<bool(TComponent*)> bind);
    template <class T>
    void Field(const std::string& name, T*& field)
    {
        RegisterField(name, [&field](TComponent* c) { return (field = dynamic_cast<T*>(c)) != nullptr; });
    }
    void RegisterHandler(const std::string& name, std::any handler) { handlers_[name] = std::move(handler); }
    const std::any* FindHandler(const std::string& name) const;
    bool BindField(const std::string& name, TComponent* component);
    // The names of the form's fields, to check that its description fills every one.
    std::vector<std::string> FieldNames() const;

    // The window manager asked to close the window (its close button, Alt+F4, a task list).
    void SystemCloseRequest();
    // The window manager framed, moved or resized the window.
    void FrameChanged();
    // The window manager iconified the window: a form without a minimise box comes back at once.
    void Minimized();
    // The frame round the client area, as far as the window manager has told it.
    QMargins Frame() const { return frame_; }

    // Tells the window manager the frame the form will have and asks it for the frame's size,
    // which the first showing then finds answered: for a form made long before it shows.
    void PrepareFrame();

protected:
    // Reads the form's description (a resource path, ":/forms/Unit1.form"), then runs OnCreate.
    void InitForm(const std::string& description);
    QWidget* CreateWidget(QWidget* parentWidget) override;
    void InitWidget() override;
    void TextChanged() override;
    void PlaceWidget() override;

private:
    friend class TControlScrollBar;
    void ApplyWindowFlags();
    // Whether the window manager is to treat the form as a dialog of the main form.
    bool OwnedDialog() const;
    void UpdateScrollBars();
    void CentreOnScreen();
    void KeepOnWorkArea();
    // Before the first showing: the frame the window manager will put round the window.
    void LearnFrame();
    FrameHints Hints() const;
    void SetFrame(const QMargins& frame);
    std::vector<TWinControl*> TabChain();
    bool ScrollKey(std::uint16_t key);
    QSize FrameExtra() const;

    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = {biSystemMenu, biMinimize, biMaximize};
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TIcon icon_;
    TWinControl* activeControl_ = nullptr;
    bool keyPreview_ = false;
    bool shownOnce_ = false;
    std::optional<FrameHints> frameAsked_;  // the hints of an answer on its way
    bool keepClientWidth_ = false;
    bool keepClientHeight_ = false;
    QMargins frame_;
    int modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    int closeQueryDepth_ = 0;
    bool freePending_ = false;
    TControlScrollBar horz_;
    TControlScrollBar vert_;
    QScrollBar* horzBar_ = nullptr;
    QScrollBar* vertBar_ = nullptr;
    std::map<std::string, std::function<bool(TComponent*)>> fields_;
    std::map<std::string, std::any> handlers_;
};

} // namespace vcl
