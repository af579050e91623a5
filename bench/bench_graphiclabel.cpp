// One paint of the splash screen's graphic label ("Pictavo", Times New Roman 61 pixels, bold
// italic, red) with its drop shadow, beside the same label painted with neither pass: the
// shadow's cost over the base label's own painting.
#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include "components/Tgrlabel.h"
#include "platform/vcl/Forms.h"

namespace {

void PaintSplashLabel(benchmark::State& state, bool shadow)
{
    TGraphicLabel label(nullptr);
    label.SetCaption("Pictavo");
    label.Font().SetName("Times New Roman");
    label.Font().SetHeight(-61);
    label.Font().SetStyle({vcl::fsBold, vcl::fsItalic});
    label.Font().SetColor(vcl::clRed);
    label.SetColor(vcl::clSilver);
    label.SetShadowDistance(3);
    label.SetShadowColor(vcl::clBlack);
    label.SetShadow(shadow);
    QImage surface(420, 319, QImage::Format_RGB32);
    surface.fill(Qt::gray);
    const QPoint at(128, 92);
    const QRect clip(at, QSize(label.Width(), label.Height()));
    for (auto _ : state) {
        label.PaintOn(surface, at, clip);
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.counters["pixels"] = label.Width() * label.Height();
}

void BM_SplashLabelPlain(benchmark::State& state) { PaintSplashLabel(state, false); }
void BM_SplashLabelShadow(benchmark::State& state) { PaintSplashLabel(state, true); }

BENCHMARK(BM_SplashLabelPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplashLabelShadow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vcl::InitApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
