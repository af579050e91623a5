#include "platform/formats/Dib.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "platform/formats/DibHeader.h"
#include "platform/formats/DibImage.h"
#include "platform/formats/DibPalette.h"
#include "platform/formats/DibPixels.h"
#include "platform/formats/DibReader.h"
#include "platform/formats/DibRle.h"

namespace formats {

namespace {

// A colour table this long in a packed DIB is refused: no bitmap uses more than 256 entries, and
// the longest real-world tables (optimisation palettes of true-colour bitmaps) stay well below
// it. Elsewhere the length does not matter: only the first 2^bitCount entries are read.
constexpr std::uint32_t maxPackedPaletteEntries = 1024;

// Where the bits start. An offset that points into the header or past the data is bogus; like
// Windows, fall back to the bits that directly follow the colour table (a packed DIB).
ErrorOr<std::size_t> bitsOffsetOf(const DibHeader& header, const DibOptions& options, std::size_t size)
{
    if (options.bitsOffset >= header.paletteOffset && options.bitsOffset <= size)
        return options.bitsOffset;
    if (header.paletteEntries > maxPackedPaletteEntries)
        return Error("palette of " + std::to_string(header.paletteEntries) + " entries is larger than "
                     + std::to_string(maxPackedPaletteEntries));
    return header.paletteOffset + std::size_t{header.paletteEntries} * header.paletteEntrySize;
}

// The colour table up to the bits: entries past 2^bitCount never index anything, and a table cut
// short by the bits offset leaves its missing entries black.
ErrorOr<DibPalette> paletteOf(const DibHeader& header, const DibReader& reader, std::size_t bitsOffset)
{
    std::size_t count = header.paletteEntries;
    if (header.bitCount <= 8)
        count = std::min<std::size_t>(count, std::size_t{1} << header.bitCount);
    else
        count = 0;
    count = std::min(count, (bitsOffset - header.paletteOffset) / header.paletteEntrySize);
    const std::size_t bytes = count * header.paletteEntrySize;
    if (!reader.has(header.paletteOffset, bytes))
        return truncated("palette", header.paletteOffset + bytes, reader.size());
    return readDibPalette(reader.from(header.paletteOffset), count, header.paletteEntrySize);
}

// The AND mask of an icon entry (1 bit per pixel, bottom-up, rows padded to 32 bits) turns its
// set bits transparent. Where the XOR colour there is not black, Windows inverts the screen; a
// picture cannot hold that, and those pixels become transparent too.
void applyMask(const DibHeader& header, std::span<const std::uint8_t> mask, QImage& image)
{
    const std::size_t stride = (static_cast<std::size_t>(header.width) + 31) / 32 * 4;
    for (int row = 0; row < header.height; ++row) {
        const std::uint8_t* bits = mask.data() + row * stride;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(header.topDown ? row : header.height - 1 - row));
        for (int x = 0; x < header.width; ++x)
            if (bits[x / 8] & (0x80 >> (x % 8)))
                line[x] &= 0x00FFFFFF;
    }
}

bool anyAlpha(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(), [](QRgb p) { return qAlpha(p) != 0; }))
            return true;
    }
    return false;
}

void makeOpaque(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::for_each(line, line + image.width(), [](QRgb& p) { p |= 0xFF000000; });
    }
}

// An icon entry's transparency: the alpha of a 32-bit entry (read as such, alphaByte), else the
// AND mask that follows the XOR bits. Entries whose alpha is zero throughout predate alpha icons,
// and their mask counts instead.
std::optional<Error> applyIconTransparency(const DibHeader& header, bool alphaByte, std::span<const std::uint8_t> bits,
                                           std::uint64_t xorBytes, QImage& image)
{
    if (alphaByte) {
        if (anyAlpha(image))
            return std::nullopt;  // the mask goes unused, so it may as well be missing
        makeOpaque(image);
    }
    const std::uint64_t maskBytes = (static_cast<std::uint64_t>(header.width) + 31) / 32 * 4 * header.height;
    if (maskBytes > bits.size() - xorBytes)
        return truncated("icon mask", xorBytes + maskBytes, bits.size());
    applyMask(header, bits.subspan(xorBytes), image);
    return std::nullopt;
}

// The format a picture of header keeps its depth in; ARGB32 where options ask for no such thing,
// and where the pixels may carry alpha.
QImage::Format pictureFormat(const DibHeader& header, const DibHeader& pixels, const DibOptions& options)
{
    if (!options.keepDepth || options.iconEntry)
        return QImage::Format_ARGB32;
    if (header.bitCount == 1)
        return QImage::Format_Mono;
    if (header.bitCount <= 8)
        return QImage::Format_Indexed8;
    if (header.bitCount == 24 || pixels.masks[3] == 0)
        return QImage::Format_RGB32;
    return QImage::Format_ARGB32;
}

// An indexed picture's colours: every index its bits can hold has one, black past the table.
void setColourTable(QImage& image, const DibHeader& header, const DibPalette& palette)
{
    if (image.format() != QImage::Format_Mono && image.format() != QImage::Format_Indexed8)
        return;
    const std::size_t count = std::size_t{1} << header.bitCount;
    image.setColorTable(QList<QRgb>(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(count)));
}

std::size_t compressedLength(const DibHeader& header, std::span<const std::uint8_t> bits)
{
    return header.imageSize && header.imageSize <= bits.size() ? header.imageSize : bits.size();
}

} // namespace

ErrorOr<QImage> decodeDib(std::span<const std::uint8_t> bytes, const DibOptions& options)
{
    auto parsed = parseDibHeader(bytes, options);
    if (parsed.isError())
        return parsed.error();
    const DibHeader& header = parsed.value();
    const DibReader reader(bytes);
    const auto offset = bitsOffsetOf(header, options, bytes.size());
    if (offset.isError())
        return offset.error();
    const std::size_t bitsOffset = offset.value();
    const std::span<const std::uint8_t> bits = reader.from(bitsOffset);

    if (header.compression == DibCompression::Jpeg || header.compression == DibCompression::Png) {
        const auto format = header.compression == DibCompression::Png ? EmbeddedFormat::Png : EmbeddedFormat::Jpeg;
        return decodeEmbeddedImage(bits.first(compressedLength(header, bits)), format, options.limits);
    }
    if (auto error = checkPictureSize(header.width, header.height, options.limits))
        return *error;
    auto palette = paletteOf(header, reader, bitsOffset);
    if (palette.isError())
        return palette.error();

    if (header.isRle()) {
        if (options.iconEntry)
            return Error("compressed icon entries are not supported");
        const std::span<const std::uint8_t> codes = bits.first(compressedLength(header, bits));
        std::string damage;
        RleRowStarts rows;
        if (auto error = checkRle(header, codes, damage, rows))
            return *error;
        auto image = allocatePicture(header.width, header.height, options.limits, pictureFormat(header, header, options));
        if (image.isError())
            return image;
        setColourTable(image.value(), header, palette.value());
        if (auto error = decodeRle(header, palette.value(), codes, image.value(), options.limits.pixelsToFill, rows))
            return *error;
        image.noteDamage(std::move(damage));
        return image;
    }

    DibHeader pixels = header;
    const bool alphaByte = options.iconEntry && header.bitCount == 32 && header.compression == DibCompression::Rgb;
    if (alphaByte)
        pixels.masks[3] = 0xFF000000;
    std::uint64_t need;
    if (__builtin_mul_overflow(header.stride(), static_cast<std::uint64_t>(header.height), &need))
        need = std::numeric_limits<std::uint64_t>::max();
    if (need > bits.size())
        return truncated("pixel data", need, bits.size());
    auto image = allocatePicture(header.width, header.height, options.limits, pictureFormat(header, pixels, options));
    if (image.isError())
        return image;
    setColourTable(image.value(), header, palette.value());
    decodeUncompressedRows(pixels, palette.value(), bits, image.value(), options.consumed);
    if (options.iconEntry) {
        if (auto error = applyIconTransparency(header, alphaByte, bits, need, image.value()))
            return *error;
    }
    return image;
}

} // namespace formats
