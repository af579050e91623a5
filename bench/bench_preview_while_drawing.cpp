// From a click on a file in the main window to its preview painted, through the real main
// window: with nothing else going on, and just after the enlarged view of the 8000 x 8000
// metafile of 100,000 records was scrolled and closed, its workers drawing the tiles ahead. The file clicked
// is a 2000 x 1500 24-bit bitmap (decoded on the worker pool) or a 2000 x 1500 metafile of 3,000
// records (drawn in tiles on it). Counters: the median and the slowest of the clicks, in ms. Run
// under a display (xvfb-run -s "-screen 0 1920x1080x24").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "app/Startup.h"
#include "bench/BenchFiles.h"
#include "bench/BigMetafile.h"
#include "forms/Unit1.h"
#include "forms/ViewWin.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Drives.h"

namespace {

namespace fs = std::filesystem;

wmfbuilder::Bytes SmallMetafile()
{
    wmfbuilder::WmfBuilder b;
    b.placeable(0, 0, 2000, 1500, 96).setWindowOrg(0, 0).setWindowExt(2000, 1500);
    b.createPen(0, 1, wmfbuilder::rgb(0, 0, 90)).createBrush(0, wmfbuilder::rgb(90, 200, 220)).selectObject(0).selectObject(1);
    for (int i = 0; i < 1500; ++i)
        b.rectangle(i % 50 * 40, i / 50 * 50, i % 50 * 40 + 30, i / 50 * 50 + 40).ellipse(i % 50 * 40, i / 50 * 50, i % 50 * 40 + 20, i / 50 * 50 + 20);
    return b.build();
}

int IndexOf(const std::string& name)
{
    for (int i = 0; i < Form1->FileListBox1->Count(); ++i)
        if (Form1->FileListBox1->Items(i) == name)
            return i;
    return -1;
}

// Clicks name in the file list and paints the main window: the preview shows it.
double ClickMs(const std::string& name)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    Form1->FileListBox1->SetItemIndex(IndexOf(name));
    Form1->FileListBox1MouseDown(Form1->FileListBox1, vcl::mbLeft, {}, 10, 10);
    Form1->Repaint();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Click(benchmark::State& state, const std::string& name, bool drawing)
{
    std::vector<double> clicks;
    for (auto _ : state) {
        state.PauseTiming();
        ClickMs("big.wmf");  // the large metafile, chosen again: a picture of its own each time
        // The workers draw the tiles beside the preview's; then nothing more, or the view.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (drawing) {
            Form1->Image1Click(Form1->Image1);
            ViewForm->VertScrollBar().SetPosition(60);
            ViewForm->Repaint();  // the view has moved: its workers draw every tile ahead
            ViewForm->Hide();     // and go on while the user is back in the main window
        }
        vcl::Application->ProcessMessages();
        state.ResumeTiming();
        clicks.push_back(ClickMs(name));
    }
    std::sort(clicks.begin(), clicks.end());
    state.counters["median_ms"] = clicks[clicks.size() / 2];
    state.counters["slowest_ms"] = clicks.back();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    vcl::InitApplication(argc, argv);
    StartUp();
    Form1->IniEditor1->SetFileName("");
    Form1->Show();
    vcl::Application->ProcessMessages();

    std::string base = (fs::temp_directory_path() / "pictavo-bench-preview-XXXXXX").string();
    if (!::mkdtemp(base.data()))
        return 1;
    bench::WriteBytes(fs::path(base) / "big.wmf", bench::BigMetafile());
    bench::WriteBytes(fs::path(base) / "other.wmf", SmallMetafile());
    bench::WriteBitmap(fs::path(base) / "other.bmp", 2000, 1500);
    Form1->DirectoryListBox1->SetDirectory(win::HostToDosPath(fs::path(base)));
    Form1->FileListBox1->SetMask("*.*");  // the filter shows one kind at a time; here all three
    vcl::Application->ProcessMessages();
    for (const char* name : {"big.wmf", "other.bmp", "other.wmf"})
        if (IndexOf(name) < 0)
            return 1;
    for (const std::string name : {"other.bmp", "other.wmf"}) {
        for (bool drawing : {false, true}) {
            const std::string title = "ClickToPreview/" + name + (drawing ? "/while-the-view-draws" : "/nothing-drawing");
            benchmark::RegisterBenchmark(title.c_str(), [name, drawing](benchmark::State& s) { Click(s, name, drawing); })
                ->Unit(benchmark::kMillisecond)->Iterations(15);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ViewForm->Hide();
    fs::remove_all(base);
    vcl::Application->DestroyComponents();
    return 0;
}
