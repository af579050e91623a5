#pragma once
// The widget toolkit's set-up: the classic style and palette, the filter of its messages.

namespace vcl {

// Creates the widget application (when none exists), Application and Screen. False, with a
// message on standard error, when the display cannot be drawn on.
bool InitApplication(int& argc, char** argv);

} // namespace vcl
