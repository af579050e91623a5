// Peak memory with a large bitmap previewed and enlarged, through the real main window:
//   memory_preview FILE.bmp
// Prints the idle peak, the peak after the preview and after the enlarged view, and the growth
// against the picture's decoded size (width x height x 4 bytes).
#include <cstdio>
#include <fstream>
#include <string>

#include "app/Startup.h"
#include "forms/Splash.h"
#include "forms/Unit1.h"
#include "forms/ViewWin.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Drives.h"

namespace {

long StatusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: memory_preview FILE.bmp\n");
        return 2;
    }
    vcl::InitApplication(argc, argv);
    StartUp();
    Form1->IniEditor1->SetFileName("");
    Form1->Show();
    vcl::Application->ProcessMessages();
    const long idle = StatusKb("VmHWM:");
    const std::string dos = win::HostToDosPath(argv[1]);
    Form1->Image1->Picture().LoadFromFile(dos);
    Form1->Repaint();
    vcl::Application->ProcessMessages();
    const long previewed = StatusKb("VmHWM:");
    Form1->Image1Click(Form1->Image1);
    vcl::Application->ProcessMessages();
    ViewForm->Repaint();
    const long enlarged = StatusKb("VmHWM:");
    const double decoded = Form1->Image1->Picture().Width() * double(Form1->Image1->Picture().Height()) * 4 / 1024;
    std::printf("picture %d x %d, decoded %.0f KiB\n", Form1->Image1->Picture().Width(), Form1->Image1->Picture().Height(), decoded);
    std::printf("peak RSS idle %ld KiB, previewed %ld KiB, enlarged %ld KiB\n", idle, previewed, enlarged);
    std::printf("growth above idle: %.2f x the decoded size (anonymous now %ld KiB)\n", (enlarged - idle) / decoded, StatusKb("RssAnon:"));
    vcl::Application->DestroyComponents();
    SplashForm->Free();
    return 0;
}
