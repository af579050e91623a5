// The CPU time to draw every 512-pixel tile of the 8000 x 8000 metafile of 100,000 records once,
// on one thread: each tile playing every record (clipped to the tile, the player passing over
// the figures that miss it), against each tile playing only the records the picture's index
// gives for it. The ratio of the two is the culling's gain. Then the tiles of a metafile of text
// drawn by one thread against eight at once: text draws on all of them at the same time.
#include <benchmark/benchmark.h>

#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "bench/BigMetafile.h"
#include "platform/formats/Wmf.h"
#include "platform/formats/WorkerPool.h"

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

// 2048 x 2048 pixels of text: 6,000 lines in three faces at sizes that are smoothed, upright
// and turned.
wmfbuilder::Bytes TextMetafile()
{
    constexpr int side = 2048;
    wmfbuilder::WmfBuilder b;
    b.placeable(0, 0, side, side, 96).setWindowOrg(0, 0).setWindowExt(side, side);
    b.createFont(-19, "Liberation Sans").createFont(-23, "Liberation Serif", 700).createFont(-21, "DejaVu Sans", 400, 450);
    std::uint32_t state = 3;
    auto next = [&](int range) { return int((state = state * 1664525u + 1013904223u) >> 8) % range; };
    for (int i = 0; i < 6000; ++i)
        b.selectObject(i % 3).setTextColor(wmfbuilder::rgb(next(200), next(200), next(200)))
            .textOut(next(side) - 100, next(side), "The quick brown fox " + std::to_string(i));
    return b.build();
}

// Every tile of picture drawn by the threads of pool, each tile a task.
void TilesOnThreads(benchmark::State& state, const formats::WmfPicture& picture, int threads)
{
    formats::WorkerPool pool(threads - 1);
    const QSize size(picture.width(), picture.height());
    const int columns = (size.width() + kTile - 1) / kTile, rows = (size.height() + kTile - 1) / kTile;
    for (auto _ : state) {
        pool.run(columns * rows, [&](int n) {
            const int x = n % columns * kTile, y = n / columns * kTile;
            QImage tile(kTile, kTile, QImage::Format_RGB32);
            tile.fill(Qt::white);
            QPainter p(&tile);
            p.translate(-x, -y);
            p.setClipRect(QRect(x, y, kTile, kTile));
            picture.play(p, QRectF(QPointF(0, 0), QSizeF(size)));
        });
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
    auto text = formats::WmfPicture::parse(TextMetafile());
    if (text.isError())
        return 1;
    const formats::WmfPicture textPicture = text.release();
    for (int threads : {1, 8})
        benchmark::RegisterBenchmark(("TextTiles/2048x2048-6000-texts/threads:" + std::to_string(threads)).c_str(),
                                     [&, threads](benchmark::State& s) { TilesOnThreads(s, textPicture, threads); })
            ->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
