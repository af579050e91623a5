#pragma once
// What assistive technology (a screen reader, through the desktop's accessibility bus) reads of
// the forms. Qt describes the controls that are widgets, from what the platform gives them here:
// a name where the control has no caption of its own, and the hint as its description. The
// forms and panels, which Qt sees as bare widgets, become windows, dialogs and panels, and the
// graphic controls, which have no widget, their children: labels as text, pictures as images
// named by their file, and the ones that answer a click as buttons that can be pressed.
#include <string>

namespace vcl {

class TControl;
class TForm;

// Installs the descriptions; call once the application exists.
void InstallAccessibility();

// The name a screen reader gives the control: its caption without the access-key marks; for a
// control without one, the caption (less its colon) of the label that names it (its FocusControl,
// else the label just above it or just left of it on the form); else its hint, trimmed; else "".
std::string AccessibleName(const TControl& control);

// Names and describes the form's windowed controls for Qt; call before the form first shows.
void DescribeControls(TForm& form);

} // namespace vcl
