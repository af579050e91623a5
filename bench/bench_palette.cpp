// The colour conversion of a flush on a 256-colour display: a screen-sized view of a picture with
// a sky of many hues (the end-to-end tests' bird) turned into palette pixels, with the palette's
// table of nearest colours cold (the first flush after start) and warm (every later one).
#include <QColor>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "platform/vcl/DisplayPalette.h"

namespace {

QImage Screen()
{
    QImage screen(1022, 747, QImage::Format_RGB32);
    screen.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&screen);
    for (int y = 0; y < 480; ++y)
        p.fillRect(0, y, 640, 1, QColor::fromHsv((y * 300) / 480, 200, 230));
    p.setBrush(Qt::yellow);
    p.drawEllipse(QPoint(320, 240), 120, 90);
    return screen;
}

vcl::DisplayPalette Palette()
{
    std::vector<QRgb> colours = vcl::DisplayPaletteColours();
    std::vector<std::uint8_t> pixels(colours.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i);
    return vcl::DisplayPalette(std::move(colours), std::move(pixels));
}

void Convert(const QImage& screen, vcl::DisplayPalette& palette, std::vector<std::uint8_t>& out)
{
    for (int y = 0; y < screen.height(); ++y) {
        palette.Convert(reinterpret_cast<const QRgb*>(screen.constScanLine(y)),
                        out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.width()), screen.width());
    }
}

void BM_PaletteFlushCold(benchmark::State& state)
{
    const QImage screen = Screen();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(screen.width()) * static_cast<std::size_t>(screen.height()));
    for (auto _ : state) {
        vcl::DisplayPalette palette = Palette();
        Convert(screen, palette, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PaletteFlushWarm(benchmark::State& state)
{
    const QImage screen = Screen();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(screen.width()) * static_cast<std::size_t>(screen.height()));
    vcl::DisplayPalette palette = Palette();
    Convert(screen, palette, out);
    for (auto _ : state) {
        Convert(screen, palette, out);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_PaletteFlushCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteFlushWarm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
