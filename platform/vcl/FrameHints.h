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
    bool operator==(const FrameHints&) const = default;
};

// Asks the display for the names the hints and the frame go by, without waiting for its answer,
// which the first call below then finds arrived. Call once the application exists.
void PrepareFrameHints();

// Sets the hints on the window's native window (creating it); nothing on other platforms.
void ApplyFrameHints(QWidget* window, const FrameHints& hints);

// The frame the window manager will put round the window, asked for before the window is
// mapped, in the window's logical pixels; false when no answer comes (or not on X).
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};
bool RequestFrameExtents(QWidget* window, FrameExtents& extents);

// The same in two halves, so that other work can go on while the window manager answers: the
// question, and the wait for its answer (which AwaitFrameExtents does not ask again).
void AskFrameExtents(QWidget* window);
bool AwaitFrameExtents(QWidget* window, FrameExtents& extents);

} // namespace vcl
