#pragma once
// The configuration dialog: a model of the main window whose clicks step the background and frame
// colours, and the two switches for hints and for remembering the last directory.
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

class TColorConfig : public vcl::TForm {
public:
    explicit TColorConfig(vcl::TComponent* Owner);

    vcl::TShape* Shape1 = nullptr;
    vcl::TShape* Shape3 = nullptr;
    vcl::TShape* Shape2 = nullptr;
    vcl::TShape* Shape4 = nullptr;
    vcl::TBitBtn* BitBtn1 = nullptr;
    vcl::TBitBtn* BitBtn2 = nullptr;
    vcl::TCheckBox* CB1 = nullptr;
    vcl::TCheckBox* CB2 = nullptr;

    void FormShow(vcl::TObject* Sender);
    void FormHide(vcl::TObject* Sender);
    void Shape1MouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void Shape2MouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
};

extern TColorConfig* ColorConfig;
