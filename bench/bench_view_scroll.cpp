// A scroll step in the enlarged view, through the real main window and view: an 8000 x 8000
// metafile of 100,000 records against an 8000 x 8000 24-bit bitmap. Each iteration moves the
// vertical scroll bar by 60 pixels (down to the end, then up again) and repaints the view; 400
// steps are three sweeps. The metafile is scrolled twice: at once after opening, faster than its
// tiles can be drawn ahead, and after a first step and a look of a few seconds, as a user would,
// while the workers draw the tiles ahead. Counters: the opening's first paint (from the click on
// the preview that opens the view), the median and the slowest step. Run under a display
// (xvfb-run -s "-screen 0 1920x1080x24") for a screen-sized view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>
#include <fstream>
#include <string>

#include <QImage>

#include "app/Startup.h"
#include "forms/Unit1.h"
#include "forms/ViewWin.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Drives.h"
#include "bench/BenchFiles.h"
#include "bench/BigMetafile.h"

namespace {

namespace fs = std::filesystem;
constexpr int kSide = bench::bigMetafileSide;

void ScrollStep(benchmark::State& state, const std::string& dosPath, std::chrono::seconds look)
{
    // The preview is painted first: the view's first paint is timed from the click that opens it.
    Form1->Image1->Picture().LoadFromFile(dosPath);
    vcl::Application->ProcessMessages();
    vcl::TControlScrollBar& bar = ViewForm->VertScrollBar();
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const auto opened = Clock::now();
    Form1->Image1Click(Form1->Image1);
    bar.SetPosition(0);
    const auto shown = Clock::now();
    ViewForm->Repaint();
    state.counters["open_ms"] = ms(Clock::now() - opened);
    state.counters["paint_ms"] = ms(Clock::now() - shown);
    if (look.count() > 0) {
        bar.SetPosition(60);
        ViewForm->Repaint();
        bar.SetPosition(0);
        ViewForm->Repaint();
        std::this_thread::sleep_for(look);
    }
    std::vector<double> steps;
    const int end = kSide - ViewForm->ClientHeight();
    int position = 0, step = 60;
    for (auto _ : state) {
        if (position + step > end || position + step < 0)
            step = -step;
        position += step;
        const auto start = Clock::now();
        bar.SetPosition(position);
        ViewForm->Repaint();
        steps.push_back(ms(Clock::now() - start));
    }
    std::sort(steps.begin(), steps.end());
    state.counters["median_ms"] = steps[steps.size() / 2];
    state.counters["slowest_ms"] = steps.back();
    ViewForm->Hide();
    state.counters["view_height"] = ViewForm->ClientHeight();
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

    std::string base = (fs::temp_directory_path() / "pictavo-bench-scroll-XXXXXX").string();
    if (!::mkdtemp(base.data()))
        return 1;
    bench::WriteBytes(fs::path(base) / "big.wmf", bench::BigMetafile());
    bench::WriteBitmap(fs::path(base) / "big.bmp", kSide, kSide);
    const std::string wmf = win::HostToDosPath(fs::path(base) / "big.wmf");
    const std::string bmp = win::HostToDosPath(fs::path(base) / "big.bmp");
    // The view's window is made and mapped once before anything is timed: the first picture to
    // open it would pay for that.
    Form1->Image1->Picture().LoadFromFile(bmp);
    Form1->Image1Click(Form1->Image1);
    ViewForm->Repaint();
    ViewForm->Hide();
    vcl::Application->ProcessMessages();
    using std::chrono::seconds;
    benchmark::RegisterBenchmark("ViewScrollStep/metafile-8000x8000-100k-records/at-once", [&](benchmark::State& s) { ScrollStep(s, wmf, seconds(0)); })
        ->Unit(benchmark::kMillisecond)->Iterations(400);
    benchmark::RegisterBenchmark("ViewScrollStep/metafile-8000x8000-100k-records/after-5s", [&](benchmark::State& s) { ScrollStep(s, wmf, seconds(5)); })
        ->Unit(benchmark::kMillisecond)->Iterations(400);
    benchmark::RegisterBenchmark("ViewScrollStep/bitmap-8000x8000-24bit", [&](benchmark::State& s) { ScrollStep(s, bmp, seconds(0)); })
        ->Unit(benchmark::kMillisecond)->Iterations(400);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(base);
    vcl::Application->DestroyComponents();  // the main window's timer has freed the splash screen
    return 0;
}
