#pragma once
// The registration functions of the platform's control classes, called once by the form loader.
#include <string>

namespace vcl {

class TGraphic;

void RegisterStdCtrls();   // TLabel, TMemo, TCheckBox
void RegisterExtCtrls();   // TPanel, TShape, TBevel, TImage, TTimer
void RegisterButtons();    // TBitBtn
void RegisterFileCtrls();  // TDriveComboBox, TDirectoryListBox, TFileListBox, TFilterComboBox

inline void (*const kControlRegistrations[])() = {
    RegisterStdCtrls, RegisterExtCtrls, RegisterButtons, RegisterFileCtrls,
};

// Loads a picture that a description names ("resources/pictavo.ico") from the program's
// resources, by the file's extension.
void LoadGraphicResource(TGraphic& graphic, const std::string& path);

} // namespace vcl
