#pragma once
// The registration functions of the class library's own controls, called once by the form loader
// before it reads the first description. Components outside it register themselves.
namespace vcl {

void RegisterStdCtrls();   // TLabel, TMemo, TCheckBox
void RegisterExtCtrls();   // TPanel, TShape, TBevel, TImage, TTimer
void RegisterButtons();    // TBitBtn
void RegisterFileCtrls();  // TDriveComboBox, TDirectoryListBox, TFileListBox, TFilterComboBox

inline void (*const kControlRegistrations[])() = {
    RegisterStdCtrls, RegisterExtCtrls, RegisterButtons, RegisterFileCtrls,
};

} // namespace vcl
