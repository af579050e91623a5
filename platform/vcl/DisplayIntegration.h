#pragma once
// The program's own platform integration on X11. It wraps Qt's X11 integration and replaces two
// of its parts: the font database (FaceDatabase.h), and the backing stores of windows on a
// display of 8 bits a pixel (a 256-colour palette), for which Qt has no image format and would
// leave every window black (see PaletteBackingStore.h).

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

} // namespace vcl
