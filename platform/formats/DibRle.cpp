#include "platform/formats/DibRle.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/formats/WorkerPool.h"

namespace formats {
namespace {

// Below this many bytes of picture per thread, handing rows to a worker costs more than it saves;
// past this many threads, memory bandwidth runs out (as for uncompressed rows).
constexpr std::uint64_t bytesPerThread = 4u << 20;
constexpr std::uint64_t maxThreads = 8;

// Where a walk is: the next code's offset, and the pixel it goes to (rows from the bottom).
using RleState = RleRowStarts::Start;

// Walks the codes of data from start, keeping the position, and has draw paint what they say:
// skip(x, y, newX, newY, from) for the pixels a move passes over (from: the walk's state before
// the code that moves), run(x, y, visible, code) for an encoded run and
// literal(x, y, visible, bytes) for an absolute one, where visible counts the pixels that land in
// the picture. Every error is one of position, so the walk finds it without painting anything.
// Data that stops before the picture is done ends the walk there, told to draw.cut(reason).
// The walk also ends before a code that starts at stopRow or above.
template <class Draw>
std::optional<Error> walkRle(const DibHeader& header, std::span<const std::uint8_t> data, Draw& draw,
                             RleState start = {}, int stopRow = std::numeric_limits<int>::max())
{
    const bool four = header.compression == DibCompression::Rle4;
    const std::string name = four ? "RLE4" : "RLE8";
    const int width = header.width;
    const int height = header.height;
    // Writers may run into a row's padding (ImageMagick pads rows to whole 32-bit words); Windows
    // decodes into padded rows and drops those pixels. Past the padding is an error.
    const int rowEnd = static_cast<int>(header.stride() * 8 / header.bitCount);
    int x = start.x;
    int y = start.y;  // rows from the bottom
    std::size_t pos = start.pos;
    std::size_t codeStart = pos;
    auto skipTo = [&](int newX, int newY) {
        draw.skip(x, y, newX, newY, RleState{codeStart, x, y});
        x = newX;
        y = newY;
    };
    // The pixels of a count-pixel run at (x, y) that lie in the picture; -1 when it cannot be.
    auto visibleOf = [&](int count) {
        return y < height && count <= rowEnd - x ? std::clamp(width - x, 0, count) : -1;
    };
    auto runError = [&] {
        return Error(name + (y >= height ? " data past the end of the bitmap" : " run past the end of the row"));
    };
    // What the picture lacks when the data stops here; nothing once every row is done (a file
    // that only lacks its end-of-bitmap code is whole).
    auto stop = [&](const char* where) {
        const int rowsLeft = height - y - (x >= width ? 1 : 0);
        if (rowsLeft > 0)
            draw.cut(name + " data " + where + ", leaving " + std::to_string(rowsLeft) + " of " + std::to_string(height)
                     + " rows blank or cut");
        skipTo(0, height);
        return std::nullopt;
    };

    const std::size_t size = data.size();
    while (pos + 2 <= size) {
        if (y >= stopRow)
            return std::nullopt;
        codeStart = pos;
        const int count = data[pos];
        const int code = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // Encoded mode: count pixels of one colour (RLE4: two colours, alternating).
            const int visible = visibleOf(count);
            if (visible < 0)
                return runError();
            draw.run(x, y, visible, code);
            x += count;
            continue;
        }
        switch (code) {
        case 0:  // end of line
            skipTo(0, std::min(y + 1, height));
            break;
        case 1:  // end of bitmap
            skipTo(0, height);
            return std::nullopt;
        case 2: {  // delta: right and up
            if (pos + 2 > size)
                return stop("ends inside a delta");
            const int dx = data[pos];
            const int dy = data[pos + 1];
            pos += 2;
            if (dx > rowEnd - x || dy > height - y)
                return Error(name + " delta past the end of the bitmap");
            skipTo(x + dx, y + dy);
            break;
        }
        default: {  // absolute mode: code literal pixels, padded to a 16-bit boundary
            const std::size_t bytes = four ? (code + 1) / 2 : code;
            if (bytes > size - pos)
                return stop("ends inside an absolute run");
            const int visible = visibleOf(code);
            if (visible < 0)
                return runError();
            draw.literal(x, y, visible, data.data() + pos);
            x += code;
            pos += std::min(bytes + (bytes & 1), size - pos);
            break;
        }
        }
    }
    codeStart = pos;
    return stop("ends before its end-of-bitmap code");
}

// The walk that only checks: it keeps what the data lacks, if anything.
// The walk that checks: it keeps what the data lacks, if anything, and where the codes move into
// every rowsApart-th row (the state before the code that moves there, which a walk that starts
// from it plays again, for the rows it skips there). Every walk that ends without an error ends
// with a move to the top, so every such row has its start.
class Checking {
public:
    Checking(int height, RleRowStarts& rows)
        : rows_(rows), count_(static_cast<std::size_t>((height + RleRowStarts::rowsApart - 1) / RleRowStarts::rowsApart))
    {
        rows_ = RleRowStarts{};
    }

    void skip(int, int, int, int newY, RleState from)
    {
        if (next_ >= count_ || newY < static_cast<int>(next_) * RleRowStarts::rowsApart)
            return;
        rows_.add(next_, from);
        next_ = std::min(count_, static_cast<std::size_t>(newY / RleRowStarts::rowsApart) + 1);
    }
    void run(int, int, int, int) {}
    void literal(int, int, int, const std::uint8_t*) {}
    void cut(std::string reason) { damage = std::move(reason); }
    std::string damage;

private:
    RleRowStarts& rows_;
    std::size_t count_;     // rows that have a start: every rowsApart-th
    std::size_t next_ = 1;  // the first row starts with the data
};

// count pixels of the repeating pair first, second: two pixels a store. Runs are short (a few
// dozen pixels), and a pixel a store took most of the decoding's time.
template <class Pixel>
void fillPairs(Pixel* out, int count, Pixel first, Pixel second)
{
    if (first == second) {
        std::fill_n(out, count, first);
        return;
    }
    using Pair = std::conditional_t<sizeof(Pixel) == 1, std::uint16_t, std::uint64_t>;
    const Pair pair = static_cast<Pair>(first | static_cast<Pair>(second) << 8 * sizeof(Pixel));
    int i = 0;
    for (; i + 2 <= count; i += 2)
        std::memcpy(out + i, &pair, sizeof pair);
    if (i < count)
        out[i] = first;
}

// Pixel: QRgb for the palette's colours, std::uint8_t for the indices themselves.
template <class Pixel>
class PixelDrawing {
public:
    // Paints the rows from firstRow up to lastRow (not included), and of each the first
    // fillWidth pixels; the codes of a walk that starts and stops as the check finds draw
    // nothing else.
    PixelDrawing(const DibHeader& header, const DibPalette& palette, QImage& image, int firstRow, int lastRow,
                 int fillWidth)
        : four_(header.compression == DibCompression::Rle4), width_(fillWidth), height_(header.height),
          firstRow_(firstRow), lastRow_(lastRow), palette_(palette), lines_(image.bits()),
          lineBytes_(static_cast<std::size_t>(image.bytesPerLine()))
    {
    }

    // Codes only move forward (right, then up), so the pixels they skip lie between the old and
    // the new position; filling them there writes every pixel once.
    void skip(int x, int y, int newX, int newY, RleState)
    {
        const Pixel blank = colour(0);
        auto fill = [&](int row, int from, int to) {
            if (row >= firstRow_ && row < lastRow_)
                std::fill(line(row) + std::min(from, width_), line(row) + std::min(to, width_), blank);
        };
        for (; y < newY && y < height_; ++y, x = 0)
            fill(y, x, width_);
        if (y < height_)
            fill(y, x, newX);
    }

    void run(int x, int y, int visible, int code)
    {
        visible = std::clamp(width_ - x, 0, visible);
        Pixel* out = line(y) + std::min(x, width_);
        if (four_)
            fillPairs(out, visible, colour(code >> 4), colour(code & 0xF));
        else
            fillPairs(out, visible, colour(code), colour(code));
    }

    void cut(const std::string&) {}  // checkRle has told the caller

    void literal(int x, int y, int visible, const std::uint8_t* in)
    {
        visible = std::clamp(width_ - x, 0, visible);
        Pixel* out = line(y) + std::min(x, width_);
        if (four_) {
            int i = 0;
            for (; i + 2 <= visible; i += 2, ++in) {
                out[i] = colour(*in >> 4);
                out[i + 1] = colour(*in & 0xF);
            }
            if (i < visible)
                out[i] = colour(*in >> 4);
        } else if constexpr (sizeof(Pixel) == 1) {
            std::memcpy(out, in, static_cast<std::size_t>(visible));
        } else {
            for (int i = 0; i < visible; ++i)
                out[i] = colour(in[i]);
        }
    }

private:
    Pixel* line(int y) { return reinterpret_cast<Pixel*>(lines_ + static_cast<std::size_t>(height_ - 1 - y) * lineBytes_); }
    Pixel colour(unsigned index) const
    {
        if constexpr (sizeof(Pixel) == 1)
            return static_cast<Pixel>(index);
        else
            return palette_[index];
    }

    bool four_;
    int width_;  // of each row, the pixels filled
    int height_;
    int firstRow_;
    int lastRow_;
    const DibPalette& palette_;
    std::uint8_t* lines_;
    std::size_t lineBytes_;
};

} // namespace

std::optional<Error> checkRle(const DibHeader& header, std::span<const std::uint8_t> data, std::string& damage,
                              RleRowStarts& rows)
{
    const char* name = header.compression == DibCompression::Rle4 ? "RLE4" : "RLE8";
    if (data.empty())
        return Error(std::string(name) + " data is missing: the bitmap ends where its pixels should start");
    Checking check(header.height, rows);
    auto error = walkRle(header, data, check);
    damage = std::move(check.damage);
    return error;
}

namespace {

template <class Pixel>
std::optional<Error> paintRle(const DibHeader& header, const DibPalette& palette, std::span<const std::uint8_t> data,
                              QImage& image, std::uint64_t pixelsToFill, const RleRowStarts& rows)
{
    const auto width = static_cast<std::uint64_t>(header.width);
    if (pixelsToFill < width * static_cast<std::uint64_t>(header.height)) {
        // A fuzzer's: the first rows, and of each the first pixels, that hold pixelsToFill.
        const int rows = static_cast<int>(std::clamp<std::uint64_t>(pixelsToFill / width, 1, header.height));
        PixelDrawing<Pixel> pixels(header, palette, image, 0, rows, static_cast<int>(std::min(width, pixelsToFill)));
        return walkRle(header, data, pixels, {}, rows);
    }
    // A large picture is painted in bands of rows on the worker threads, each band's walk
    // starting where the check found the move into its first row: the time goes to writing
    // fresh memory, which one core cannot saturate.
    const auto bytes = static_cast<std::uint64_t>(image.sizeInBytes());
    const int bands = static_cast<int>(std::min<std::uint64_t>(
        {static_cast<std::uint64_t>(WorkerPool::shared().concurrency()), maxThreads, bytes / bytesPerThread + 1,
         static_cast<std::uint64_t>(header.height)}));
    if (bands <= 1) {
        PixelDrawing<Pixel> pixels(header, palette, image, 0, header.height, header.width);
        return walkRle(header, data, pixels);
    }
    constexpr int apart = RleRowStarts::rowsApart;
    const int rowsPerBand = ((header.height + bands - 1) / bands + apart - 1) / apart * apart;
    WorkerPool::shared().run((header.height + rowsPerBand - 1) / rowsPerBand, [&](int band) {
        const int first = band * rowsPerBand;
        const int last = std::min(header.height, first + rowsPerBand);
        PixelDrawing<Pixel> pixels(header, palette, image, first, last, header.width);
        walkRle(header, data, pixels, rows.at(static_cast<std::size_t>(first / apart)), last);
    });
    return std::nullopt;
}


} // namespace

const RleRowStarts::Start& RleRowStarts::at(std::size_t index) const
{
    auto after = std::upper_bound(entries.begin(), entries.end(), index,
                                  [](std::size_t i, const Entry& entry) { return i < entry.first; });
    return std::prev(after)->start;
}

std::optional<Error> decodeRle(const DibHeader& header, const DibPalette& palette, std::span<const std::uint8_t> data,
                               QImage& image, std::uint64_t pixelsToFill, const RleRowStarts& rows)
{
    if (image.format() == QImage::Format_Indexed8)
        return paintRle<std::uint8_t>(header, palette, data, image, pixelsToFill, rows);
    return paintRle<QRgb>(header, palette, data, image, pixelsToFill, rows);
}
} // namespace formats
