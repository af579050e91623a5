#pragma once
// The splash screen: the product's name, version, notice and maker over a picture while the
// program starts. It holds any close request until 20 minutes after it was made.
#include "components/Tgrlabel.h"
#include "platform/rz/RzLabel.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Real48.h"
#include "platform/vcl/StdCtrls.h"

class TSplashForm : public vcl::TForm {
public:
    explicit TSplashForm(vcl::TComponent* Owner);

    vcl::TPanel* Panel1 = nullptr;
    vcl::TImage* Image1 = nullptr;
    TGraphicLabel* GraphicLabel1 = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TLabel* Label3 = nullptr;
    vcl::TRzLabel* RzLabel1 = nullptr;
    vcl::TShape* Shape1 = nullptr;
    vcl::TImage* Image2 = nullptr;

    void FormCreate(vcl::TObject* Sender);
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
};

extern TSplashForm* SplashForm;
// When the splash screen was made, in days (see win::Now).
extern vcl::Real48 StartTime;
