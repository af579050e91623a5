#include "platform/formats/DibRle.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace formats {
namespace {

// Walks the codes of data, keeping the position, and has draw paint what they say: skip(x, y,
// newX, newY) for the pixels a move passes over, run(x, y, visible, code) for an encoded run and
// literal(x, y, visible, bytes) for an absolute one, where visible counts the pixels that land in
// the picture. Every error is one of position, so the walk finds it without painting anything.
// Data that stops before the picture is done ends the walk there, told to draw.cut(reason).
template <class Draw>
std::optional<Error> walkRle(const DibHeader& header, std::span<const std::uint8_t> data, Draw& draw)
{
    const bool four = header.compression == DibCompression::Rle4;
    const std::string name = four ? "RLE4" : "RLE8";
    const int width = header.width;
    const int height = header.height;
    // Writers may run into a row's padding (ImageMagick pads rows to whole 32-bit words); Windows
    // decodes into padded rows and drops those pixels. Past the padding is an error.
    const int rowEnd = static_cast<int>(header.stride() * 8 / header.bitCount);
    int x = 0;
    int y = 0;  // rows from the bottom
    auto skipTo = [&](int newX, int newY) {
        draw.skip(x, y, newX, newY);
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
    std::size_t pos = 0;
    while (pos + 2 <= size) {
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
    return stop("ends before its end-of-bitmap code");
}

// The walk that only checks: it keeps what the data lacks, if anything.
struct NoDrawing {
    void skip(int, int, int, int) {}
    void run(int, int, int, int) {}
    void literal(int, int, int, const std::uint8_t*) {}
    void cut(std::string reason) { damage = std::move(reason); }
    std::string damage;
};

// count pixels of the repeating pair first, second: two pixels a store. Runs are short (a few
// dozen pixels), and a pixel a store took most of the decoding's time.
void fillPairs(QRgb* out, int count, QRgb first, QRgb second)
{
    const std::uint64_t pair = first | std::uint64_t{second} << 32;
    int i = 0;
    for (; i + 2 <= count; i += 2)
        std::memcpy(out + i, &pair, sizeof pair);
    if (i < count)
        out[i] = first;
}

class PixelDrawing {
public:
    PixelDrawing(const DibHeader& header, const DibPalette& palette, QImage& image)
        : four_(header.compression == DibCompression::Rle4), width_(header.width), height_(header.height),
          palette_(palette), lines_(image.bits()), lineBytes_(static_cast<std::size_t>(image.bytesPerLine()))
    {
    }

    // Codes only move forward (right, then up), so the pixels they skip lie between the old and
    // the new position; filling them there writes every pixel once.
    void skip(int x, int y, int newX, int newY)
    {
        const QRgb blank = palette_[0];
        for (; y < newY && y < height_; ++y, x = 0)
            std::fill(line(y) + std::min(x, width_), line(y) + width_, blank);
        if (y < height_)
            std::fill(line(y) + std::min(x, width_), line(y) + std::min(newX, width_), blank);
    }

    void run(int x, int y, int visible, int code)
    {
        QRgb* out = line(y) + std::min(x, width_);
        if (four_)
            fillPairs(out, visible, palette_[code >> 4], palette_[code & 0xF]);
        else
            fillPairs(out, visible, palette_[code], palette_[code]);
    }

    void cut(const std::string&) {}  // checkRle has told the caller

    void literal(int x, int y, int visible, const std::uint8_t* in)
    {
        QRgb* out = line(y) + std::min(x, width_);
        if (four_) {
            int i = 0;
            for (; i + 2 <= visible; i += 2, ++in) {
                out[i] = palette_[*in >> 4];
                out[i + 1] = palette_[*in & 0xF];
            }
            if (i < visible)
                out[i] = palette_[*in >> 4];
        } else {
            for (int i = 0; i < visible; ++i)
                out[i] = palette_[in[i]];
        }
    }

private:
    QRgb* line(int y) { return reinterpret_cast<QRgb*>(lines_ + static_cast<std::size_t>(height_ - 1 - y) * lineBytes_); }

    bool four_;
    int width_;
    int height_;
    const DibPalette& palette_;
    std::uint8_t* lines_;
    std::size_t lineBytes_;
};

} // namespace

std::optional<Error> checkRle(const DibHeader& header, std::span<const std::uint8_t> data, std::string& damage)
{
    const char* name = header.compression == DibCompression::Rle4 ? "RLE4" : "RLE8";
    if (data.empty())
        return Error(std::string(name) + " data is missing: the bitmap ends where its pixels should start");
    NoDrawing none;
    auto error = walkRle(header, data, none);
    damage = std::move(none.damage);
    return error;
}

std::optional<Error> decodeRle(const DibHeader& header, const DibPalette& palette, std::span<const std::uint8_t> data,
                               QImage& image)
{
    PixelDrawing pixels(header, palette, image);
    return walkRle(header, data, pixels);
}

} // namespace formats
