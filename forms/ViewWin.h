#pragma once
// The enlarged view: the picture at natural size in a screen-sized window with scroll bars; a
// click anywhere on it, Escape, Return or the window manager's close request hides the window.
// Ctrl+C copies the picture; a file dropped on it opens in the main window.
#include <string>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

class TViewForm : public vcl::TForm {
public:
    explicit TViewForm(vcl::TComponent* Owner);

    vcl::TImage* Image1 = nullptr;

    void FormShow(vcl::TObject* Sender);
    void FormKeyDown(vcl::TObject* Sender, std::uint16_t& Key, vcl::TShiftState Shift);
    void FormDropFiles(vcl::TObject* Sender, const std::vector<std::string>& Files);
    void Image1Click(vcl::TObject* Sender);
};

extern TViewForm* ViewForm;
