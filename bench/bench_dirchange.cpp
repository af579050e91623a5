// A directory change as the main window makes it: the directory list enters a folder of 100,000
// names (PICTAVO_BENCH_NAMES sets another count) and its change handler points the file list
// (mask *.BMP) at the same directory, with the directory list's read; against the same change
// with the file list reading the folder again, and against one bare readdir of the folder.
#include <benchmark/benchmark.h>

#include "bench/NameFolder.h"

#include "platform/vcl/FileCtrls.h"
#include "platform/vcl/Forms.h"

namespace {

void Change(benchmark::State& state, bool shareTheRead)
{
    vcl::TDirectoryListBox dirs(nullptr);
    vcl::TFileListBox files(nullptr);
    files.SetMask("*.BMP");
    if (shareTheRead)
        dirs.OnChange = [&](vcl::TObject*) { files.SetDirectory(dirs.Directory()); };
    int shown = 0;
    for (auto _ : state) {
        dirs.SetDirectory("C:\\NAMES");
        if (!shareTheRead)  // after the change, so the file list reads the folder again
            files.SetDirectory(dirs.Directory());
        state.PauseTiming();
        shown = files.Count();
        dirs.SetDirectory("C:\\");
        state.ResumeTiming();
    }
    state.counters["files"] = shown;
}

void DirectoryChange(benchmark::State& state) { Change(state, true); }
void DirectoryChangeReadingTwice(benchmark::State& state) { Change(state, false); }

BENCHMARK(DirectoryChange)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectoryChangeReadingTwice)->Unit(benchmark::kMillisecond);
BENCHMARK(namefolder::BareReaddir)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vcl::InitApplication(argc, argv);
    return namefolder::RunWithFolder(argc, argv, "dirchange");
}
