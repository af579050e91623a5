/*
 * Turns the bitmap carried by a metafile record into a QImage, and tells beforehand how many bytes
 * its pixels will take. Both entry points branch on the record's kind. A BITMAP16 is checked by
 * one shared header reader and then unpacked here row by row, while a DIB goes to the general DIB
 * decoder, first having its palette indices turned into colours where that can be done. Nothing is
 * kept between calls: the device context supplies the palette and the two monochrome colours at
 * the moment of decoding.
 */
#include "platform/formats/WmfBitmaps.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/formats/Dib.h"
#include "platform/formats/DibHeader.h"
#include "platform/formats/DibImage.h"
#include "platform/formats/DibReader.h"
#include "platform/formats/WmfRecords.h"

namespace formats::wmf {

namespace {

constexpr std::size_t coreHeaderSize = 12;

// The DIB with its table of palette indices replaced by the palette's colours, for headers with
// up to 8 bits per pixel; nothing when the DIB is not of that kind.
std::optional<std::vector<std::uint8_t>> withPaletteColours(std::span<const std::uint8_t> bytes, const Palette& palette)
{
    // Params counts 16-bit words for its u16 and u32 reads, so word 7 below is byte 14 of the
    // header, the bit count.
    Params header(bytes.first(std::min<std::size_t>(bytes.size(), 40)));
    std::size_t headerSize = header.u32(0);
    bool core = headerSize == coreHeaderSize;
    if (!core && (headerSize < 40 || headerSize > bytes.size()))
        return std::nullopt;
    int bitCount = header.u16(core ? 5 : 7);
    if (bitCount < 1 || bitCount > 8)
        return std::nullopt;
    std::size_t used = core ? 0 : header.u32(16);
    // A used count of zero, or one not below the full table, means the full table: at 4 bits, 10
    // gives 10 entries and 0 gives 16.
    std::size_t entries = used != 0 && used < (1u << bitCount) ? used : std::size_t(1) << bitCount;
    if (bytes.size() < headerSize + 2 * entries)
        return std::nullopt;
    std::size_t entrySize = core ? 3 : 4;
    std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + std::ptrdiff_t(headerSize));
    // Each 2-byte little-endian index grows into a 3- or 4-byte colour in blue, green, red order.
    // With a 40-byte header and 16 entries the table goes from 32 to 64 bytes, so the pixels move
    // from offset 72 to 104. An index past the palette's end becomes black.
    for (std::size_t i = 0; i < entries; ++i) {
        std::size_t index = bytes[headerSize + 2 * i] | bytes[headerSize + 2 * i + 1] << 8;
        QRgb c = index < palette.colors.size() ? palette.colors[index] : qRgb(0, 0, 0);
        out.insert(out.end(), {std::uint8_t(qBlue(c)), std::uint8_t(qGreen(c)), std::uint8_t(qRed(c))});
        if (entrySize == 4)
            out.push_back(0);
    }
    out.insert(out.end(), bytes.begin() + std::ptrdiff_t(headerSize + 2 * entries), bytes.end());
    return out;
}

ErrorOr<QImage> decodeRecordDib(std::span<const std::uint8_t> bytes, int colorUsage, const Palette* palette,
                                const Limits& limits)
{
    // Owns the rewritten DIB that bytes may point into below, so it has to live until decodeDib
    // returns.
    std::optional<std::vector<std::uint8_t>> resolved;
    if (colorUsage == DIB_PAL_COLORS && palette)
        resolved = withPaletteColours(bytes, *palette);
    if (resolved)
        bytes = *resolved;
    // Still set when no palette is selected or the rewrite declined the DIB; once rewritten, the
    // table holds real colours and must not be read as indices.
    bool indices = colorUsage == DIB_PAL_COLORS && !resolved;
    return decodeDib(bytes, DibOptions{.paletteIndices = indices, .limits = limits});
}

Error notBitmap16() { return Error("its BITMAP16 header does not describe its bits"); }

struct Bitmap16Header {
    int width, height, widthBytes, bitsPixel;
};

// The header, when it describes a bitmap whose rows the bits hold.
std::optional<Bitmap16Header> readBitmap16(std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits)
{
    Params p(header);
    if (!p.has(5))
        return std::nullopt;
    int width = p.i16(1), height = p.i16(2), widthBytes = p.i16(3);
    int planes = p.byte(8), bitsPixel = p.byte(9);
    if (width <= 0 || height <= 0 || planes != 1 || (bitsPixel != 1 && bitsPixel != 24 && bitsPixel != 32))
        return std::nullopt;
    // Rows are whole 16-bit words; a header that claims fewer bytes than a row needs is not a bitmap.
    std::size_t rowBytes = (std::size_t(width) * bitsPixel + 15) / 16 * 2;
    // Three pixels at 24 bits are 72 bits, so a row needs 10 bytes. Passing this check also makes
    // widthBytes at least 2, which the division below relies on.
    if (widthBytes < 0 || std::size_t(widthBytes) < rowBytes)
        return std::nullopt;
    // Dividing avoids a product that could overflow, and counts whole rows only: 25 bytes at 10 a
    // row hold 2, so a height of 3 is refused.
    if (bits.size() / std::size_t(widthBytes) < std::size_t(height))
        return std::nullopt;
    return Bitmap16Header{width, height, widthBytes, bitsPixel};
}

ErrorOr<QImage> decodeBitmap16(std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits,
                               QRgb foreground, QRgb background, const Limits& limits)
{
    auto valid = readBitmap16(header, bits);
    if (!valid)
        return notBitmap16();
    auto [width, height, widthBytes, bitsPixel] = *valid;
    // Comes before the QImage is made, so an oversized header costs no allocation.
    if (auto error = checkPictureSize(width, height, limits))
        return *error;
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return Error("out of memory for " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    // Device-dependent bitmaps are stored top row first.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bits.data() + std::size_t(y) * widthBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bitsPixel == 1) {
                // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
                out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? background : foreground;
            } else {
                const std::uint8_t* px = row + std::size_t(x) * (bitsPixel / 8);
                // Bytes are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored
                // and the result is opaque.
                out[x] = qRgb(px[2], px[1], px[0]);
            }
        }
    }
    return image;
}

} // namespace

bool compressedDib(std::span<const std::uint8_t> dib)
{
    // A header that cannot be parsed counts as not compressed, so callers needing the error must
    // parse it themselves.
    auto header = parseDibHeader(dib, DibOptions{});
    return !header.isError() && (header.value().isRle() || header.value().compression == DibCompression::Png ||
                                 header.value().compression == DibCompression::Jpeg);
}

ErrorOr<std::uint64_t> decodedBytes(const RecordBitmap& bitmap)
{
    if (bitmap.kind == RecordBitmap::Bitmap16) {
        auto h = readBitmap16(bitmap.bytes, bitmap.bits);
        if (!h)
            return notBitmap16();
        return std::uint64_t(h->width) * std::uint64_t(h->height) * 4;
    }
    auto parsed = parseDibHeader(bitmap.bytes, DibOptions{});
    if (parsed.isError())
        return parsed.error();
    const DibHeader& header = parsed.value();
    // Widened before abs because a 32-bit -2147483648 has no positive counterpart in 32 bits.
    std::uint64_t width = std::uint64_t(std::abs(std::int64_t(header.width)));
    std::uint64_t height = std::uint64_t(std::abs(std::int64_t(header.height)));
    // Uncompressed bits cut short are refused before anything is allocated.
    if (!compressedDib(bitmap.bytes) && header.stride() * height > bitmap.bytes.size())
        return truncated("pixel data", header.stride() * height, bitmap.bytes.size());
    return width * height * 4;
}

ErrorOr<QImage> decode(const RecordBitmap& bitmap, const DeviceContext& dc, const Limits& limits)
{
    if (bitmap.kind == RecordBitmap::Bitmap16)
        return decodeBitmap16(bitmap.bytes, bitmap.bits, dc.resolve(dc.textColor), dc.resolve(dc.bkColor), limits);
    return decodeRecordDib(bitmap.bytes, bitmap.colorUsage, dc.palette.get(), limits);
}

} // namespace formats::wmf
