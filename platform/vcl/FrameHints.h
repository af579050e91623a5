#pragma once
// What a form's frame offers, told to an X window manager through the Motif hints it reads: a
// form without border icons gets a caption with no buttons, a fixed border gets no resize handle.
class QWidget;

namespace vcl {

struct FrameHints {
    bool resizable = false;
    bool systemMenu = false;  // and with it the close button
    bool minimize = false;
    bool maximize = false;
};

// Sets the hints on the window's native window (creating it); nothing on other platforms.
void ApplyFrameHints(QWidget* window, const FrameHints& hints);

} // namespace vcl
