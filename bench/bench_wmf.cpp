// Parsing and playing metafiles at natural size into a QImage: the largest metafiles of the shared
// corpus (when it is there), and a large drawing built here so that the benchmark runs anywhere.
// Bytes processed are the file's bytes; items processed are pictures.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include "platform/formats/Wmf.h"
#include "tests/formats/WmfBuilder.h"

namespace {

namespace fs = std::filesystem;
using wmfbuilder::Bytes;
using wmfbuilder::rgb;

// A 1024 x 768 drawing of the usual mix: filled polygons, rectangles, ellipses, lines and text
// in several pens, brushes and fonts, about 65000 records.
Bytes syntheticDrawing()
{
    wmfbuilder::WmfBuilder b;
    b.placeable(0, 0, 10240, 7680, 960).setMapMode(8).setWindowOrg(0, 0).setWindowExt(10240, 7680);
    b.createFont(-120, "Arial").createFont(-90, "Times New Roman", 700).createPen(0, 0, 0).createPen(0, 30, rgb(0, 0, 128));
    std::uint32_t state = 1;
    auto next = [&](int range) { return int((state = state * 1664525u + 1013904223u) >> 8) % range; };
    for (int i = 0; i < 5000; ++i) {
        b.createBrush(i % 7 == 0 ? 2 : 0, rgb(next(256), next(256), next(256)), next(6)).selectObject(4);
        b.selectObject(2 + i % 2);
        int x = next(10000), y = next(7400);
        std::vector<int> points;
        for (int k = 0; k < 12; ++k)
            points.insert(points.end(), {x + next(600), y + next(600)});
        b.polygon(points).rectangle(x, y, x + next(400), y + next(300)).ellipse(x, y, x + next(300), y + next(300));
        b.moveTo(x, y).lineTo(next(10240), next(7680));
        b.selectObject(i % 2).setTextColor(rgb(next(256), 0, 0)).setBkMode(1).textOut(x, y, "Pictavo metafile");
        b.deleteObject(4);
    }
    return b.build(8);
}

// A million records: small rectangles over a 1000 x 1000 picture, one brush and pen for all.
Bytes millionRecords()
{
    wmfbuilder::WmfBuilder b;
    b.placeable(0, 0, 1000, 1000, 96).setMapMode(1);
    b.createPen(0, 0, rgb(0, 0, 0)).selectObject(0).createBrush(0, rgb(0, 0, 255)).selectObject(1);
    for (int i = 0; i < 999995; ++i)
        b.rectangle(i % 990, i / 990 % 990, i % 990 + 3, i / 990 % 990 + 3);
    return b.build(2);
}

// A million records of the kinds that drawings exported from other programs are made of: short
// polylines, polygons, lines and ellipses in one-pixel pens, two pens and brushes taking turns.
Bytes millionMixedRecords()
{
    wmfbuilder::WmfBuilder b;
    b.placeable(0, 0, 1000, 1000, 96).setMapMode(1);
    b.createPen(0, 0, rgb(0, 0, 0)).createBrush(0, rgb(0, 0, 255)).createPen(0, 0, rgb(200, 0, 0)).createBrush(0, rgb(0, 200, 0));
    for (int i = 0; i < 283000; ++i) {
        int x = i % 990, y = i / 990 % 990;
        b.selectObject(i % 2 ? 0 : 2).selectObject(i % 3 ? 1 : 3);
        switch (i % 3) {
        case 0: b.polyline({x, y, x + 5, y + 2, x + 3, y + 7}); break;
        case 1: b.polygon({x, y, x + 6, y + 1, x + 2, y + 6}); break;
        default: b.moveTo(x, y).lineTo(x + 7, y + 3); break;
        }
        if (i % 5 == 0)
            b.ellipse(x, y, x + 6, y + 5);
    }
    return b.build(4);
}

std::vector<std::uint8_t> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void parseAndRender(benchmark::State& state, const Bytes& bytes)
{
    for (auto _ : state) {
        auto picture = formats::WmfPicture::parse(bytes);
        if (picture.isError()) {
            state.SkipWithError(picture.error().message().c_str());
            return;
        }
        QImage image = picture.value().render();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}

// The largest metafiles of the corpus by size of file, the ones that take longest to play.
void registerCorpus(std::size_t count)
{
    const fs::path corpus = PICTAVO_CORPUS_DIR;  // empty when the build has no corpus
    if (corpus.empty() || !fs::is_directory(corpus / "wmf"))
        return;
    const fs::path root = corpus / "wmf";
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".wmf" || ext == ".WMF"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return fs::file_size(a) > fs::file_size(b); });
    files.resize(std::min(files.size(), count));
    for (const fs::path& file : files) {
        auto bytes = std::make_shared<Bytes>(readFile(file));
        benchmark::RegisterBenchmark(("corpus/" + file.filename().string()).c_str(),
                                     [bytes](benchmark::State& state) { parseAndRender(state, *bytes); })
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);  // fonts for the text records
    static const Bytes synthetic = syntheticDrawing();
    benchmark::RegisterBenchmark("synthetic/1024x768-65k-records", [](benchmark::State& state) { parseAndRender(state, synthetic); })
        ->Unit(benchmark::kMillisecond);
    static const Bytes million = millionRecords();
    benchmark::RegisterBenchmark("synthetic/1000x1000-1M-records", [](benchmark::State& state) { parseAndRender(state, million); })
        ->Unit(benchmark::kMillisecond);
    static const Bytes mixed = millionMixedRecords();
    benchmark::RegisterBenchmark("synthetic/1000x1000-1M-mixed-records", [](benchmark::State& state) { parseAndRender(state, mixed); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("synthetic/1000x1000-1M-records-parse", [](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(formats::WmfPicture::parse(million).isError());
    })->Unit(benchmark::kMillisecond);
    registerCorpus(6);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
