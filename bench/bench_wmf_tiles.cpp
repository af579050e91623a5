// The CPU time to draw every 512-pixel tile of the 8000 x 8000 metafile of 100,000 records once,
// on one thread: each tile playing every record (clipped to the tile, the player passing over
// the figures that miss it), against each tile playing only the records the picture's index
// gives for it. The ratio of the two is the culling's gain.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "bench/BigMetafile.h"
#include "platform/formats/Wmf.h"

namespace {

constexpr int kTile = 512;

void EveryTileOnce(benchmark::State& state, const formats::WmfPicture& picture, bool indexed)
{
    const QSize size(picture.width(), picture.height());
    const auto index = indexed ? picture.index(size) : nullptr;
    if (indexed && !index) {
        state.SkipWithError("no index");
        return;
    }
    QImage tile(kTile, kTile, QImage::Format_RGB32);
    for (auto _ : state) {
        for (int y = 0; y < size.height(); y += kTile) {
            for (int x = 0; x < size.width(); x += kTile) {
                tile.fill(Qt::white);
                QPainter p(&tile);
                p.translate(-x, -y);
                p.setClipRect(QRect(x, y, kTile, kTile));
                picture.play(p, QRectF(QPointF(0, 0), QSizeF(size)), index.get(), nullptr);
            }
        }
        benchmark::DoNotOptimize(tile.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto parsed = formats::WmfPicture::parse(bench::BigMetafile());
    if (parsed.isError())
        return 1;
    const formats::WmfPicture picture = parsed.release();
    benchmark::RegisterBenchmark("EveryTileOnce/8000x8000-100k-records/every-record",
                                 [&](benchmark::State& s) { EveryTileOnce(s, picture, false); })
        ->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("EveryTileOnce/8000x8000-100k-records/indexed",
                                 [&](benchmark::State& s) { EveryTileOnce(s, picture, true); })
        ->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
