// Decoding a 4096 x 4096 .BMP with our decoder and with Qt's QImageReader, from the same bytes in
// memory, beside memcpys as the physical references: of the file's bytes, and of as many bytes as
// our decoded picture holds. Bytes processed are the file's bytes, per second of wall time (our
// decoder converts large pictures on several threads); the CPU time is the whole process's.
#include <cstring>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <benchmark/benchmark.h>

#include "platform/formats/Bmp.h"
#include "tests/formats/DibBuilder.h"

namespace {

using namespace dibtest;

// A multiple of 4, so rows of 4096 bytes (8 bits) or 12288 bytes (24 bits) meet the BMP row
// alignment without padding.
constexpr int side = 4096;

enum Kind { Rgb24, Pal8, Pal4, Rle8, Rle4 };

// A picture with runs of one value of varied length, as scanned and drawn pictures have, so that
// RLE8 mixes encoded runs and absolute stretches.
std::vector<std::uint32_t> pictureValues(std::uint32_t mask)
{
    std::vector<std::uint32_t> values(static_cast<std::size_t>(side) * side);
    // The fixed seed makes each call repeat the same sequence: two calls with the same mask return
    // the same picture.
    std::uint32_t state = 12345;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (std::size_t i = 0; i < values.size();) {
        const std::uint32_t value = next() & mask;
        const std::size_t run = next() >> 27;  // 0..31
        // The <= writes run + 1 pixels, 1 to 32, so a draw of 0 still moves i forward. Runs pass
        // over row ends, and the second test cuts the last one at the end of the picture.
        for (std::size_t k = 0; k <= run && i < values.size(); ++k)
            values[i++] = value;
    }
    return values;
}

Bytes paletted(int bitCount, std::uint32_t compression)
{
    BitmapFields fields;
    fields.width = side;
    fields.height = side;
    fields.bitCount = static_cast<std::uint16_t>(bitCount);
    fields.compression = compression;
    const std::uint32_t colours = 1u << bitCount;
    for (std::uint32_t i = 0; i < colours; ++i)
        fields.palette.push_back(qRgb(i, 255 - i, i * 7 % 256));
    const std::vector<std::uint32_t> values = pictureValues(colours - 1);
    if (compression == BI_RGB) {
        fields.bits = packRows(values, side, side, bitCount);
    } else {
        fields.bits = encodeRle(values, side, side, bitCount == 4);
        fields.imageSize = static_cast<std::uint32_t>(fields.bits.size());
    }
    return buildBmp(fields);
}

const Bytes& fileOf(Kind kind)
{
    static const Bytes files[] = {
        [] {
            BitmapFields fields;
            fields.width = side;
            fields.height = side;
            fields.bitCount = 24;
            fields.bits = packRows(pictureValues(0xFFFFFF), side, side, 24);
            return buildBmp(fields);
        }(),
        paletted(8, BI_RGB),
        paletted(4, BI_RGB),
        paletted(8, BI_RLE8),
        paletted(4, BI_RLE4),
    };
    return files[kind];
}

void ours(benchmark::State& state, Kind kind)
{
    // Fetched before the loop, so that building the files is not timed.
    const Bytes& file = fileOf(kind);
    for (auto _ : state) {
        auto image = formats::decodeBmpFile(file);
        if (image.isError())
            state.SkipWithError(image.error().message().c_str());
        // The image is local to the loop body, so freeing it counts in each iteration's time as
        // well.
        benchmark::DoNotOptimize(image);
    }
    // Rates compare readers of one kind of file. Between pal8 and rle8 compare the times: the
    // picture is the same, but the byte counts differ.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

QImage readWithQt(const Bytes& file)
{
    QBuffer buffer;
    // fromRawData does not copy: the bytes must outlive the buffer, which the static files do. The
    // data is set before open because QBuffer ignores setData while it is open.
    buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // A failed read gives a null image, which qtReader tests for.
    return reader.read();
}

// Qt keeps paletted bitmaps paletted (Format_Indexed8) and true-colour ones as RGB32.
void qtReader(benchmark::State& state, Kind kind)
{
    const Bytes& file = fileOf(kind);
    for (auto _ : state) {
        QImage image = readWithQt(file);
        if (image.isNull())
            state.SkipWithError("QImageReader failed");
        benchmark::DoNotOptimize(image);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

// The same, converted to what ours returns (Format_ARGB32).
void qtReaderToArgb32(benchmark::State& state, Kind kind)
{
    const Bytes& file = fileOf(kind);
    for (auto _ : state) {
        // The conversion is inside the timed loop, so the difference from qtReader on the same
        // file is roughly its cost.
        QImage image = readWithQt(file).convertToFormat(QImage::Format_ARGB32);
        benchmark::DoNotOptimize(image);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

void copy(benchmark::State& state, std::size_t bytes, std::int64_t processed)
{
    std::vector<std::uint8_t> source(bytes, 1);
    std::vector<std::uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * processed);
}

void copyBytes(benchmark::State& state, Kind kind)
{
    const auto size = static_cast<std::int64_t>(fileOf(kind).size());
    copy(state, fileOf(kind).size(), size);
}

// As many bytes as the picture we decode holds: what writing it costs at least.
void copyDecoded(benchmark::State& state, Kind kind)
{
    const auto image = formats::decodeBmpFile(fileOf(kind));
    copy(state, static_cast<std::size_t>(image.value().sizeInBytes()), static_cast<std::int64_t>(fileOf(kind).size()));
}

#define DECODE_BENCHMARKS(function)                                                                 \
    BENCHMARK_CAPTURE(function, rgb24, Rgb24)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime(); \
    BENCHMARK_CAPTURE(function, pal8, Pal8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();   \
    BENCHMARK_CAPTURE(function, pal4, Pal4)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();   \
    BENCHMARK_CAPTURE(function, rle8, Rle8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();   \
    BENCHMARK_CAPTURE(function, rle4, Rle4)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()

DECODE_BENCHMARKS(ours);
DECODE_BENCHMARKS(qtReader);
DECODE_BENCHMARKS(qtReaderToArgb32);
DECODE_BENCHMARKS(copyBytes);
DECODE_BENCHMARKS(copyDecoded);

} // namespace

// Defines main, so it stands outside the unnamed namespace. No Qt application object is made;
// QImage and QImageReader work without one.
BENCHMARK_MAIN();
