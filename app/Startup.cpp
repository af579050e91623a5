#include "app/Startup.h"

#include <cstdio>
#include <filesystem>

#include "app/CommandLine.h"
#include "forms/Clrcnfg.h"
#include "forms/Splash.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/ViewWin.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/PostedHandler.h"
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
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::ShowHelp: std::fputs(UsageText().c_str(), stdout); return 0;
    case CommandLine::ShowVersion: std::fputs(VersionText().c_str(), stdout); return 0;
    case CommandLine::UsageError:
        std::fprintf(stderr, "pictavo: %s\nTry 'pictavo --help'.\n", line.error.c_str());
        return 2;
    case CommandLine::Browse: break;
    }
    // The toolkit sees no argument: a file name that looks like one of its options stays a file.
    static int toolkitArgc = 1;
    static char* toolkitArgv[] = {argv[0], nullptr};
    if (!InitApplication(toolkitArgc, toolkitArgv))
        return 1;
    try {
        StartUp();
        // Posted, so that it runs once the loop has shown the main window and its show handler
        // has restored the settings: the file or directory given overrides them for this run.
        if (!line.path.empty()) {
            // Relative to the directory the program was started in, whatever happens meanwhile.
            std::error_code error;
            const std::filesystem::path absolute = std::filesystem::absolute(line.path, error);
            PostHandler([path = error ? line.path : absolute.string()] { Form1->OpenHostPath(path); });
        }
        Application->Run();
    } catch (const std::exception& error) {
        // Nothing in the program catches a failure to build its forms: it ends here.
        return ReportRuntimeError(error);
    }
    Application->DestroyComponents();
    return 0;
}
