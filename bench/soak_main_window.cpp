// soak_main_window FOLDER [LOADS]: the real forms in one process, and LOADS (default 5000)
// picture loads through the main window's own Enter handler, cycling through the picture files
// of FOLDER. Prints the resident set size before the first load, after the first pass through
// the folder and after the last load, and how many loads raised an error. A leak or a cache
// without a bound shows as growth after the first pass. Exits 1 when the folder has no pictures.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Startup.h"
#include "forms/Unit1.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Drives.h"

using namespace vcl;

namespace {

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void Report(const char* when, int loads)
{
    std::printf("%-22s %5d loads  VmRSS %7ld kB\n", when, loads, ResidentKilobytes());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: soak_main_window FOLDER [LOADS]\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    const int loads = argc == 3 ? std::atoi(argv[2]) : 5000;

    InitApplication(argc, argv);
    // Counted instead of shown: a box would wait for a click.
    int errors = 0;
    std::string firstError;
    Application->OnException = [&](const std::exception& error) {
        if (errors++ == 0)
            firstError = error.what();
    };
    StartUp();
    Form1->Show();
    Application->ProcessMessages();

    TFileListBox* list = Form1->FileListBox1;
    list->SetMask("*.BMP;*.WMF;*.ICO");
    list->SetDirectory(win::HostToDosPath(folder));
    const int files = list->Count();
    if (files == 0) {
        std::fprintf(stderr, "soak_main_window: no pictures in %s\n", folder.c_str());
        return 1;
    }

    std::printf("%d picture files in %s\n", files, folder.c_str());
    Report("before the first load", 0);
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < loads; ++i) {
        list->SetItemIndex(i % files);
        std::uint16_t key = VK_RETURN;
        Application->Dispatch([&] { Form1->FileListBox1KeyDown(list, key, {}); });
        // Paints the preview and runs the timers, as the message loop would between two keys.
        Application->ProcessMessages();
        if (i + 1 == files && files < loads)
            Report("after the first pass", i + 1);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    Report("after the last load", loads);
    std::printf("%d loads raised an error%s%s\n", errors, errors ? ", the first: " : "", firstError.c_str());
    std::printf("%.1f s, %.2f ms a load\n", took.count(), 1000 * took.count() / (loads ? loads : 1));

    Application->DestroyComponents();
    return 0;
}
