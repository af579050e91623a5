#pragma once
// Drawing on an X display of 8 bits a pixel (a 256-colour palette). Qt's X11 integration has no
// image format for such a display and leaves every window black; the program's own integration
// wraps it and replaces only its backing stores (see PaletteBackingStore.h).

namespace vcl {

// Chooses the program's integration for the coming widget application when it would run on X11
// and the display's default visual has 8 bits a pixel. Call before creating the application;
// ForgetPaletteDisplayChoice() after it, so that programs started later choose for themselves.
void ChoosePaletteDisplay();
void ForgetPaletteDisplayChoice();

} // namespace vcl
