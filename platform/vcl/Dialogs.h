#pragma once
// The message dialog: a modal box whose kind chooses its title and icon.
#include <set>
#include <string>

namespace vcl {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbHelp, mbAbort, mbRetry, mbIgnore };
using TMsgDlgButtons = std::set<TMsgDlgBtn>;

inline const TMsgDlgButtons mbYesNoCancel = {mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbOKCancel = {mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore = {mbAbort, mbRetry, mbIgnore};

// Shows msg with the buttons in the order of TMsgDlgBtn and waits; returns the modal result of
// the button pressed (mrOk, mrCancel, ...). Escape gives the Cancel, No or OK button's result.
// The Help button opens helpContext in the application's help file and leaves the box open.
int MessageDlg(const std::string& msg, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext);

} // namespace vcl
