#include "forms/Splash.h"

#include "platform/win/Clock.h"
#include "platform/win/MessageWait.h"

using namespace vcl;

TSplashForm* SplashForm = nullptr;
Real48 StartTime;

namespace {
// How long a close request is held after the splash screen was made: 20 minutes, in days.
constexpr long double kHold = 1.0L / 72;
} // namespace

TSplashForm::TSplashForm(TComponent* Owner) : TForm(Owner)
{
    Field("Panel1", Panel1);
    Field("Image1", Image1);
    Field("GraphicLabel1", GraphicLabel1);
    Field("Label2", Label2);
    Field("Label3", Label3);
    Field("RzLabel1", RzLabel1);
    Field("Shape1", Shape1);
    Field("Image2", Image2);
    RegisterHandler("FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); }));
    RegisterHandler("FormCloseQuery", TCloseQueryEvent([this](TObject* s, bool& c) { FormCloseQuery(s, c); }));
    RegisterGraphicLabel();
    RegisterRzLabel();
    InitForm(":/forms/Splash.form");
}

void TSplashForm::FormCreate(TObject*)
{
    StartTime = Real48(win::Now());
}

// The wait dispatches what arrives, so the program stays usable during the hold; a Free of the
// form meanwhile (the main window's timer) waits until this query has returned. Once the program
// is ending there is nothing left to hold the close for.
void TSplashForm::FormCloseQuery(TObject*, bool& CanClose)
{
    do
        win::WaitMessage();
    while (win::Now() <= StartTime + kHold && !Application->Terminated());
    CanClose = true;
}
