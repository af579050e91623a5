// Decoding a 4096 x 4096 .BMP with our decoder and with Qt's QImageReader, from the same bytes in
// memory, beside a memcpy of those bytes as the physical reference. Bytes processed are the
// file's bytes, per second of wall time (our decoder converts large pictures on several threads).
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

// The values index the array in fileOf, so both must keep the same order.
enum Kind { Rgb24, Pal8, Rle8 };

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

// Builds all three files on the first call and keeps them until the program ends, so the
// references handed out stay valid.
const Bytes& fileOf(Kind kind)
{
    static const Bytes files[3] = {
        [] {
            BitmapFields fields;
            fields.width = side;
            fields.height = side;
            fields.bitCount = 24;
            fields.bits = packRows(pictureValues(0xFFFFFF), side, side, 24);
            return buildBmp(fields);
        }(),
        [] {
            BitmapFields fields;
            fields.width = side;
            fields.height = side;
            fields.bitCount = 8;
            // One entry for each value the mask 0xFF can leave. Entry 100, for example, is (100,
            // 155, 188), as 700 % 256 is 188.
            for (std::uint32_t i = 0; i < 256; ++i)
                fields.palette.push_back(qRgb(i, 255 - i, i * 7 % 256));
            fields.bits = packRows(pictureValues(0xFF), side, side, 8);
            return buildBmp(fields);
        }(),
        [] {
            BitmapFields fields;
            fields.width = side;
            fields.height = side;
            fields.bitCount = 8;
            fields.compression = BI_RLE8;
            for (std::uint32_t i = 0; i < 256; ++i)
                fields.palette.push_back(qRgb(i, 255 - i, i * 7 % 256));
            // The mask is the same as for the plain 8-bit file, so both hold the same pixels and
            // differ in their encoding.
            fields.bits = encodeRle(pictureValues(0xFF), side, side, false);
            // The length of RLE data doesn't follow from width, height and depth, so the header
            // has to carry it; it is known only after encoding.
            fields.imageSize = static_cast<std::uint32_t>(fields.bits.size());
            return buildBmp(fields);
        }(),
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

void copyBytes(benchmark::State& state, Kind kind)
{
    const Bytes& file = fileOf(kind);
    // Allocated and zeroed once, outside the loop, which leaves only the copy to be timed.
    std::vector<std::uint8_t> target(file.size());
    for (auto _ : state) {
        std::memcpy(target.data(), file.data(), file.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

// Without UseRealTime the rates would rest on the main thread's CPU time and miss the work of the
// decoder's other threads.
BENCHMARK_CAPTURE(ours, rgb24, Rgb24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ours, pal8, Pal8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ours, rle8, Rle8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(qtReader, rgb24, Rgb24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(qtReader, pal8, Pal8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(qtReader, rle8, Rle8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(qtReaderToArgb32, rgb24, Rgb24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(qtReaderToArgb32, pal8, Pal8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(qtReaderToArgb32, rle8, Rle8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(copyBytes, rgb24, Rgb24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(copyBytes, pal8, Pal8)->Unit(benchmark::kMillisecond)->UseRealTime();
// Copies the encoded bytes, not the 4096 x 4096 pixels they expand to.
BENCHMARK_CAPTURE(copyBytes, rle8, Rle8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Defines main, so it stands outside the unnamed namespace. No Qt application object is made;
// QImage and QImageReader work without one.
BENCHMARK_MAIN();
