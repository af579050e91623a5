#include "app/Startup.h"

#include <cstdio>

#include "forms/Clrcnfg.h"
#include "forms/Splash.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/ViewWin.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/RuntimeError.h"

using namespace vcl;

void StartUp()
{
    SplashForm = new TSplashForm(nullptr);
    SplashForm->Show();
    SplashForm->Repaint();
    Application->SetTitle("Pictavo {BMP, WMF, ICO}");
    Application->SetHelpFile("PICTAVO.HLP");
    Application->CreateForm(Form1);
    Application->CreateForm(ViewForm);
    Application->CreateForm(AboutBox);
    Application->CreateForm(ColorConfig);
}

int RunProgram(int argc, char** argv)
{
    InitApplication(argc, argv);
    try {
        StartUp();
        Application->Run();
    } catch (const std::exception& error) {
        // Nothing in the program catches a failure to build its forms: it ends here.
        return ReportRuntimeError(error);
    }
    Application->DestroyComponents();
    return 0;
}
