/*
 * Shows a modal Qt message box and turns the button pressed into a modal result. One fixed table
 * gives each button kind its caption and result, another gives each dialog kind its title and
 * icon. MessageDlg fills the box from both, remembers which Qt button stands for which kind, and
 * looks the clicked one up again after the box closes. Help leads back into the box; any other
 * button ends the call.
 */
#include "platform/vcl/Dialogs.h"

#include <map>

#include <QMessageBox>
#include <QPushButton>

#include "platform/vcl/CentredMessageBox.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/QtText.h"

namespace vcl {
namespace {

struct ButtonInfo {
    const char* caption;
    int modalResult;
};

const std::map<TMsgDlgBtn, ButtonInfo>& Buttons()
{
    static const std::map<TMsgDlgBtn, ButtonInfo> buttons = {
        {mbYes, {"&Yes", mrYes}}, {mbNo, {"&No", mrNo}}, {mbOK, {"OK", mrOk}}, {mbCancel, {"Cancel", mrCancel}},
        {mbHelp, {"&Help", mrNone}}, {mbAbort, {"&Abort", mrAbort}}, {mbRetry, {"&Retry", mrRetry}},
        {mbIgnore, {"&Ignore", mrIgnore}}};
    return buttons;
}

// The first of the candidates that the box has.
TMsgDlgBtn FirstOf(const TMsgDlgButtons& buttons, std::initializer_list<TMsgDlgBtn> candidates, TMsgDlgBtn otherwise)
{
    for (TMsgDlgBtn b : candidates)
        if (buttons.count(b))
            return b;
    return otherwise;
}

} // namespace

int MessageDlg(const std::string& msg, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext)
{
    static const std::map<TMsgDlgType, std::pair<const char*, QMessageBox::Icon>> kinds = {
        {mtWarning, {"Warning", QMessageBox::Warning}},
        {mtError, {"Error", QMessageBox::Critical}},
        {mtInformation, {"Information", QMessageBox::Information}},
        {mtConfirmation, {"Confirm", QMessageBox::Question}},
        {mtCustom, {nullptr, QMessageBox::NoIcon}},
    };
    const auto& [title, icon] = kinds.at(type);
    CentredMessageBox box;
    box.setObjectName("MessageDlg");
    box.setIcon(icon);
    // A kind with a null title (mtCustom) takes the application's title, or an empty one while
    // there is no Application.
    box.setWindowTitle(ToQString(title ? std::string(title) : Application ? Application->Title() : std::string()));
    box.setText(ToQString(msg));

    std::map<QAbstractButton*, TMsgDlgBtn> made;
    // One role for all keeps the buttons in the order of their kinds.
    for (const auto& [kind, info] : Buttons())
        if (buttons.count(kind))
            made[box.addButton(ToQString(info.caption), QMessageBox::ActionRole)] = kind;
    // Yes/No/Cancel gives Yes as default and Cancel for Escape. Abort/Retry/Ignore gives Retry,
    // but its escape kind falls back to mbCancel, which the box lacks, so no escape button is set
    // below.
    const TMsgDlgBtn defaultKind = FirstOf(buttons, {mbOK, mbYes, mbRetry}, mbOK);
    const TMsgDlgBtn escapeKind = FirstOf(buttons, {mbCancel, mbNo, mbOK}, mbCancel);
    for (const auto& [button, kind] : made) {
        if (kind == defaultKind)
            box.setDefaultButton(static_cast<QPushButton*>(button));
        if (kind == escapeKind)
            box.setEscapeButton(button);
    }
    for (;;) {
        box.exec();
        const auto it = made.find(box.clickedButton());
        // A box closed without one of these buttons counts as escaped.
        if (it == made.end())
            return Buttons().at(escapeKind).modalResult;
        if (it->second != mbHelp)
            return Buttons().at(it->second).modalResult;
        if (Application)
            Application->HelpContext(helpContext);
    }
}

} // namespace vcl
