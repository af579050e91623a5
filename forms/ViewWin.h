#pragma once
// The enlarged view: the picture at natural size in a screen-sized window with scroll bars; a
// click anywhere on it hides the window.
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

class TViewForm : public vcl::TForm {
public:
    explicit TViewForm(vcl::TComponent* Owner);

    vcl::TImage* Image1 = nullptr;

    void FormShow(vcl::TObject* Sender);
    void Image1Click(vcl::TObject* Sender);
};

extern TViewForm* ViewForm;
