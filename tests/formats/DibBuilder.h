#pragma once
// Builds device-independent bitmaps, .BMP and .ICO files byte by byte, for the decoders' tests,
// the fuzzers' seeds and the benchmarks; and compares decoded pictures pixel by pixel.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <QImage>
#include <QRgb>

namespace dibtest {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(Bytes& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline void poke32(Bytes& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

enum Compression : std::uint32_t {
    BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5, BI_ALPHABITFIELDS = 6
};

struct BitmapFields {
    std::uint32_t headerSize = 40;  // 12, 16..64, 108, 124
    std::int32_t width = 1;
    std::int32_t height = 1;  // as stored: negative = top-down; icons store twice the rows
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = BI_RGB;
    std::uint32_t imageSize = 0;
    std::uint32_t colorsUsed = 0;  // written as given (headers of 36 bytes and more)
    std::array<std::uint32_t, 4> masks{};  // written for bit-fields: after a 40-byte header or inside
    std::vector<QRgb> palette;  // written as RGBQUADs (RGBTRIPLEs for 12-byte headers)
    Bytes bits;
};

// Header, masks, colour table and bits, packed.
inline Bytes buildDib(const BitmapFields& fields)
{
    Bytes out;
    put32(out, fields.headerSize);
    if (fields.headerSize == 12) {
        put16(out, static_cast<std::uint32_t>(fields.width));
        put16(out, static_cast<std::uint32_t>(fields.height));
        put16(out, fields.planes);
        put16(out, fields.bitCount);
    } else {
        put32(out, static_cast<std::uint32_t>(fields.width));
        put32(out, static_cast<std::uint32_t>(fields.height));
        put16(out, fields.planes);
        put16(out, fields.bitCount);
        put32(out, fields.compression);
        put32(out, fields.imageSize);
        put32(out, 2835);
        put32(out, 2835);
        put32(out, fields.colorsUsed);
        put32(out, 0);
        out.resize(std::max<std::size_t>(fields.headerSize, 40), 0);
        out.resize(fields.headerSize);  // OS/2 2.x headers may stop early
        const bool bitfields = fields.compression == BI_BITFIELDS || fields.compression == BI_ALPHABITFIELDS;
        if (bitfields && fields.headerSize == 40) {
            for (int i = 0; i < (fields.compression == BI_ALPHABITFIELDS ? 4 : 3); ++i)
                put32(out, fields.masks[i]);
        } else if (fields.headerSize == 52 || fields.headerSize == 56 || fields.headerSize >= 108) {
            for (std::size_t i = 0; i < 4 && 40 + i * 4 + 4 <= fields.headerSize; ++i)
                poke32(out, 40 + i * 4, fields.masks[i]);
        }
    }
    for (QRgb c : fields.palette) {
        out.push_back(static_cast<std::uint8_t>(qBlue(c)));
        out.push_back(static_cast<std::uint8_t>(qGreen(c)));
        out.push_back(static_cast<std::uint8_t>(qRed(c)));
        if (fields.headerSize != 12)
            out.push_back(0);
    }
    out.insert(out.end(), fields.bits.begin(), fields.bits.end());
    return out;
}

// A 14-byte file header before dib; bitsOffset 0 = right after the colour table.
inline Bytes buildBmp(const Bytes& dib, std::size_t bitsInDib, std::uint32_t bitsOffset = 0)
{
    Bytes out = {'B', 'M'};
    put32(out, static_cast<std::uint32_t>(14 + dib.size()));
    put32(out, 0);
    put32(out, bitsOffset ? bitsOffset : static_cast<std::uint32_t>(14 + bitsInDib));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

inline Bytes buildBmp(const BitmapFields& fields)
{
    const Bytes dib = buildDib(fields);
    return buildBmp(dib, dib.size() - fields.bits.size());
}

// Stored rows of the given values (palette indices or packed pixels, bitCount bits each), padded
// to 32 bits, bottom row first unless topDown. values holds width * height entries, top row first.
inline Bytes packRows(const std::vector<std::uint32_t>& values, int width, int height, int bitCount,
                      bool topDown = false)
{
    const std::size_t stride = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
    Bytes out(stride * height, 0);
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        std::uint8_t* line = out.data() + row * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = values[static_cast<std::size_t>(y) * width + x];
            if (bitCount >= 8) {
                for (int b = 0; b < bitCount / 8; ++b)
                    line[x * bitCount / 8 + b] = static_cast<std::uint8_t>(v >> (8 * b));
            } else {
                const int bit = x * bitCount;
                line[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bitCount - bit % 8));
            }
        }
    }
    return out;
}

// RLE8 or RLE4 codes for palette indices (top row first): runs of one index as encoded runs,
// other stretches in absolute mode, an end of line after each row and an end of bitmap.
inline Bytes encodeRle(const std::vector<std::uint32_t>& indices, int width, int height, bool four)
{
    Bytes out;
    for (int y = height - 1; y >= 0; --y) {
        const std::uint32_t* row = indices.data() + static_cast<std::size_t>(y) * width;
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            if (run >= 2 || width - x < 3) {
                out.push_back(static_cast<std::uint8_t>(run));
                out.push_back(static_cast<std::uint8_t>(four ? row[x] << 4 | row[x] : row[x]));
                x += run;
                continue;
            }
            int literal = 1;
            while (x + literal < width && literal < 254 && row[x + literal] != row[x + literal - 1])
                ++literal;
            if (literal < 3) {
                out.push_back(1);
                out.push_back(static_cast<std::uint8_t>(four ? row[x] << 4 : row[x]));
                ++x;
                continue;
            }
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(literal));
            const std::size_t start = out.size();
            for (int i = 0; i < literal; ++i) {
                if (!four)
                    out.push_back(static_cast<std::uint8_t>(row[x + i]));
                else if (i % 2 == 0)
                    out.push_back(static_cast<std::uint8_t>(row[x + i] << 4));
                else
                    out.back() |= static_cast<std::uint8_t>(row[x + i]);
            }
            if ((out.size() - start) % 2)
                out.push_back(0);
            x += literal;
        }
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

struct IcoEntry {
    Bytes data;  // a DIB with its AND mask, or a PNG
    std::uint8_t width = 0;  // the directory's claims
    std::uint8_t height = 0;
    std::uint16_t bitCount = 0;
};

inline Bytes buildIco(const std::vector<IcoEntry>& entries, std::uint16_t type = 1)
{
    Bytes out;
    put16(out, 0);
    put16(out, type);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const IcoEntry& e : entries) {
        out.push_back(e.width);
        out.push_back(e.height);
        out.push_back(0);
        out.push_back(0);
        put16(out, 1);
        put16(out, e.bitCount);
        put32(out, static_cast<std::uint32_t>(e.data.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(e.data.size());
    }
    for (const IcoEntry& e : entries)
        out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

// "" when the pictures are the same, else the first difference. Fully transparent pixels compare
// equal whatever their colour: decoders differ in what they leave there, and none of it is seen.
inline std::string pictureDifference(const QImage& actual, const QImage& expected)
{
    auto text = [](const char* format, auto... values) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, format, values...);
        return std::string(buffer);
    };
    if (actual.size() != expected.size())
        return text("size %d x %d, expected %d x %d", actual.width(), actual.height(), expected.width(),
                    expected.height());
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = e.pixel(x, y);
            if (p != q && (qAlpha(p) != 0 || qAlpha(q) != 0))
                return text("pixel (%d, %d) is #%08X, expected #%08X", x, y, p, q);
        }
    return "";
}

// A valid 2 x 2 bitmap of 8 bits with two colours: red and blue on the diagonals.
inline BitmapFields twoByTwo()
{
    BitmapFields fields;
    fields.width = 2;
    fields.height = 2;
    fields.bitCount = 8;
    fields.colorsUsed = 2;
    fields.palette = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    fields.bits = packRows({0, 1, 1, 0}, 2, 2, 8);
    return fields;
}

} // namespace dibtest
