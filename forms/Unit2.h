/*
 * Declares a form whose control pointers start as null and are registered by name in the
 * constructor, together with FormCreate, which fills in the two colour captions.
 */
#pragma once
// The about box: product, maker, notice, and the display's colour depth as it was at start-up.
#include "platform/rz/RzLabel.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

class TAboutBox : public vcl::TForm {
public:
    explicit TAboutBox(vcl::TComponent* Owner);

    vcl::TPanel* Panel1 = nullptr;
    vcl::TBitBtn* OKButton = nullptr;
    vcl::TLabel* ProductName = nullptr;
    vcl::TLabel* Label7 = nullptr;
    vcl::TLabel* Label8 = nullptr;
    vcl::TLabel* Label9 = nullptr;
    vcl::TBevel* Bevel1 = nullptr;
    vcl::TRzLabel* RzLabel1 = nullptr;
    vcl::TImage* Image1 = nullptr;
    vcl::TShape* Shape2 = nullptr;
    vcl::TImage* Image2 = nullptr;
    vcl::TLabel* Videolbl = nullptr;
    vcl::TLabel* BitDepth = nullptr;
    vcl::TLabel* ColorLbl = nullptr;
    // Written only for the depths 4, 8, 15, 16 and 24, whereas BitDepth is written for every
    // depth.
    vcl::TLabel* NumClrs = nullptr;
    vcl::TMemo* Memo1 = nullptr;

    void FormCreate(vcl::TObject* Sender);
};

// The main window's label click shows the box through this pointer.
extern TAboutBox* AboutBox;
