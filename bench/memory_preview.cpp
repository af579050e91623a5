// Peak memory with a picture previewed and enlarged, through the real main window:
//   memory_preview FILE
// Prints the idle peak, the peak after the load, the preview and the enlarged view, and the
// growth against the picture's own size (the bytes of its pixels as decoded). A picture small
// enough for the preview is not enlarged: the program says so in a message box, which is closed.
#include <cstdio>
#include <fstream>
#include <string>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "app/Startup.h"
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

// The bytes of the decoded picture's pixels; a metafile's counted at 32 bits a pixel.
double PictureKb(const vcl::TPicture& picture)
{
    const vcl::TGraphic* graphic = picture.Graphic();
    if (const auto* bitmap = dynamic_cast<const vcl::TBitmap*>(graphic))
        return double(bitmap->Image().sizeInBytes()) / 1024;
    if (const auto* icon = dynamic_cast<const vcl::TIcon*>(graphic))
        return double(icon->Image().sizeInBytes()) / 1024;
    return picture.Width() * double(picture.Height()) * 4 / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: memory_preview FILE\n");
        return 2;
    }
    vcl::InitApplication(argc, argv);
    StartUp();
    Form1->IniEditor1->SetFileName("");
    Form1->Show();
    // The splash screen goes now, as its timer takes it away before anyone picks a picture (and
    // not during a long load, freed twice).
    Form1->Timer2Timer(Form1->Timer2);
    vcl::Application->ProcessMessages();
    // The enlarged view is a window of the screen's size, whatever it shows: its first showing,
    // empty, counts in the idle peak, so that the growth is what the picture adds.
    ViewForm->Show();
    vcl::Application->ProcessMessages();
    ViewForm->Repaint();
    ViewForm->Hide();
    vcl::Application->ProcessMessages();
    const long idle = StatusKb("VmHWM:");
    const std::string dos = win::HostToDosPath(argv[1]);
    vcl::TPicture& picture = Form1->Image1->Picture();
    picture.LoadFromFile(dos);
    const long loaded = StatusKb("VmHWM:");
    Form1->Repaint();
    vcl::Application->ProcessMessages();
    const long previewed = StatusKb("VmHWM:");
    // Runs inside the message box's own loop, when the picture needs no enlarging.
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    Form1->Image1Click(Form1->Image1);
    vcl::Application->ProcessMessages();
    ViewForm->Repaint();
    const long enlarged = StatusKb("VmHWM:");
    const double own = PictureKb(picture);
    std::printf("picture %d x %d, its pixels %.0f KiB\n", picture.Width(), picture.Height(), own);
    std::printf("peak RSS idle %ld KiB, loaded %ld KiB, previewed %ld KiB, enlarged %ld KiB\n", idle, loaded, previewed,
                enlarged);
    std::printf("growth above idle: %ld KiB, %.2f x the picture's pixels (anonymous now %ld KiB)\n", enlarged - idle,
                (enlarged - idle) / own, StatusKb("RssAnon:"));
    vcl::Application->DestroyComponents();
    return 0;
}
