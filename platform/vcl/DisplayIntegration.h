#pragma once
// The program's own platform integration on X11. It wraps Qt's X11 integration and replaces two
// of its parts: the font database (FaceDatabase.h), and the backing stores of windows on a
// display of 8 bits a pixel (a 256-colour palette), for which Qt has no image format and would
// leave every window black (see PaletteBackingStore.h). It also holds back the accessibility
// bridge until StartAccessibility(): the bridge connects to the session's message bus when the
// first window shows, which takes milliseconds (where no bus runs, a launcher is looked for and
// started), and the splash screen and the main window would wait for it.

namespace vcl {

// Chooses the program's integration for the coming widget application when it would run on X11.
// Call before creating the application; ForgetDisplayChoice() after it, so that programs started
// later choose for themselves.
void ChooseDisplay();
void ForgetDisplayChoice();

// Whether the application draws on X11, through Qt's integration or the program's.
bool OnX11();
// Whether it draws through the program's, which draws windows of 8 bits a pixel too.
bool OnProgramDisplay();

// Lets assistive technology reach the program from now on, connecting the bridge at once. Called
// once the main window has shown; a no-op without the program's integration.
void StartAccessibility();

} // namespace vcl
