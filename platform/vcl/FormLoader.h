#pragma once
// Form descriptions: the text that lists a form's properties and its controls, nested as they
// are parented, one property per line:
//
//   object Form1: TForm1
//     Caption = 'Pictavo'
//     Font.Height = -13
//     BorderIcons = []
//     OnShow = FormShow
//     object Panel1: TPanel
//       Left = 5
//     end
//   end
//
// "object TPanel" makes a component without a name. Values are integers (-13, $FF), strings ('it''s'), identifiers (true, clMaroon, alClient, a
// handler's or a component's name) and sets ([fsBold, fsItalic]). The loader creates the
// controls in the listed order, assigns each property through its setter in the listed order,
// binds the form's fields and wires its events. Errors raise EReadError naming the line.
#include <string>

namespace vcl {

class TForm;

// Reads a description from a resource path (":/forms/Unit1.form") or a file.
void LoadFormDescription(TForm& form, const std::string& resource);
void LoadFormDescriptionText(TForm& form, const std::string& text, const std::string& sourceName = "form");

// Makes the fonts that the program's form descriptions (the resources in ":/forms") name, once
// a process, so that the forms made later find them ready: for a wait on the display, as the
// start-up has while the splash screen is mapped. Nothing of it shows. The descriptions read are
// kept for LoadFormDescription, which then does not read them again; one that cannot be read is
// passed over here and fails when its form is made.
void PrepareDescribedFonts();

// Registers the platform's own classes with the loader (once).
void RegisterPlatformClasses();

} // namespace vcl
