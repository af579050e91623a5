// The file list pointed at a folder of 100,000 names, half of them bitmaps: TFileListBox's
// SetDirectory (enter, list, mask, sort, one model reset), also with the list on screen and
// scrolled to its end, against a bare readdir + fnmatch of the same folder.
#include <benchmark/benchmark.h>

#include "bench/NameFolder.h"

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QListView>

#include "platform/vcl/FileCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Drives.h"

namespace {

void FileListSetDirectory(benchmark::State& state)
{
    vcl::TFileListBox list(nullptr);
    list.SetMask("*.BMP");
    for (auto _ : state)
        list.SetDirectory("C:\\NAMES");
    state.counters["names"] = list.Count();
}
BENCHMARK(FileListSetDirectory)->Unit(benchmark::kMillisecond);

// On screen: the view lays the rows out and paints the last page after a jump to the end.
void FileListSetDirectoryShown(benchmark::State& state)
{
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 300, 300);
    auto* list = new vcl::TFileListBox(&form);
    list->SetParent(&form);
    list->SetBounds(10, 10, 145, 167);
    list->SetMask("*.BMP");
    form.Show();
    auto* view = static_cast<QListView*>(list->Handle());
    for (auto _ : state) {
        list->SetDirectory("C:\\NAMES");
        view->scrollToBottom();
        view->repaint();
    }
    state.counters["names"] = list->Count();
}
BENCHMARK(FileListSetDirectoryShown)->Unit(benchmark::kMillisecond);

BENCHMARK(namefolder::BareReaddirFnmatch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vcl::InitApplication(argc, argv);
    return namefolder::RunWithFolder(argc, argv, "filelist");
}
