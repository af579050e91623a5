/*
 * Turns the raw bytes at the start of a bitmap into one checked DibHeader, whatever header layout
 * they use. parseDibHeader reads the size field first, because that number alone picks the layout:
 * 12-byte core, Windows or OS/2. The fields then pass through range checks, compressionOf and
 * checkDepthFor, and the first failure ends the parse with an Error. Masks are read only after
 * that, and the colour table is placed last, since masks stored behind a 40-byte header push it
 * back.
 */
#include "platform/formats/DibHeader.h"

#include <climits>
#include <optional>
#include <string>

#include "platform/formats/DibReader.h"

namespace formats {

namespace {

constexpr std::uint32_t coreHeaderSize = 12;  // OS/2 1.x BITMAPCOREHEADER
constexpr std::uint32_t infoHeaderSize = 40;  // BITMAPINFOHEADER

bool isWindowsHeaderSize(std::uint32_t size)
{
    return size == infoHeaderSize || size == 52 || size == 56 || size == 108 || size == 124;
}

// OS/2 2.x headers are 64 bytes long, or any shorter length from 16 on (the fields after the cut
// are zero). A 40-byte OS/2 header cannot be told from a Windows one, and reads as Windows.
bool isOs2HeaderSize(std::uint32_t size)
{
    // 52 and 56 also lie in this range and go to the Windows layout, while 64 stays OS/2.
    return size >= 16 && size <= 64 && !isWindowsHeaderSize(size);
}

// Codes 3 and 4 mean different things in the two header families, so the caller must have settled
// os2 from the header size first.
ErrorOr<DibCompression> compressionOf(std::uint32_t value, bool os2)
{
    switch (value) {
    case 0: return DibCompression::Rgb;
    case 1: return DibCompression::Rle8;
    case 2: return DibCompression::Rle4;
    case 3:
        if (os2)
            return Error("unsupported compression: OS/2 Huffman 1D");
        return DibCompression::Bitfields;
    case 4:
        if (os2)
            return Error("unsupported compression: OS/2 RLE24");
        return DibCompression::Jpeg;
    case 5: return DibCompression::Png;
    case 6: return DibCompression::Bitfields;  // BI_ALPHABITFIELDS
    case 11:
    case 12:
    case 13: return Error("unsupported compression: CMYK");
    default: return Error("unsupported compression " + std::to_string(value));
    }
}

// For everything but JPEG and PNG this pins bitCount to a known depth, which the mask defaults and
// the colour-table size rely on later.
std::optional<Error> checkDepthFor(DibCompression compression, int bitCount)
{
    const auto depth = std::to_string(bitCount);
    switch (compression) {
    case DibCompression::Rgb:
        if (bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24
            || bitCount == 32)
            return std::nullopt;
        return Error("unsupported bit count " + depth);
    case DibCompression::Rle8:
        if (bitCount == 8)
            return std::nullopt;
        return Error("RLE8 needs 8 bits per pixel, not " + depth);
    case DibCompression::Rle4:
        if (bitCount == 4)
            return std::nullopt;
        return Error("RLE4 needs 4 bits per pixel, not " + depth);
    case DibCompression::Bitfields:
        if (bitCount == 16 || bitCount == 32)
            return std::nullopt;
        return Error("bit-fields need 16 or 32 bits per pixel, not " + depth);
    case DibCompression::Jpeg:
    case DibCompression::Png: return std::nullopt;  // the embedded image has its own depth
    }
    return std::nullopt;
}

// Fills in the bit-field masks: the defaults, or those the bitmap gives. Returns how many bytes
// of masks follow the header.
ErrorOr<std::size_t> readMasks(DibHeader& header, std::uint32_t compression, const DibReader& all,
                               const DibReader& fields)
{
    // Without bit-fields, masks stored in a longer header are ignored. The 16-bit default is five
    // bits per channel: 0x7C00 is bits 10 to 14, with the top bit unused.
    if (header.compression != DibCompression::Bitfields) {
        if (header.bitCount == 16)
            header.masks = {0x7C00, 0x03E0, 0x001F, 0};
        else if (header.bitCount == 32)
            header.masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};
        return std::size_t{0};
    }
    // Reading through fields, which ends with the header, matters for 52 bytes: the alpha mask
    // would start at 40 + 3 * 4 = 52, where the colour table may already begin.
    if (header.headerSize != infoHeaderSize) {
        // Inside the header: red, green, blue from 52 bytes on, alpha from 56 on.
        for (std::size_t i = 0; i < 4; ++i)
            header.masks[i] = fields.u32(infoHeaderSize + i * 4);
        return std::size_t{0};
    }
    // After a 40-byte header: three, or four with BI_ALPHABITFIELDS.
    const std::size_t count = compression == 6 ? 4 : 3;
    if (!all.has(infoHeaderSize, count * 4))
        return truncated("bit-field masks", infoHeaderSize + count * 4, all.size());
    for (std::size_t i = 0; i < count; ++i)
        header.masks[i] = all.u32(infoHeaderSize + i * 4);
    return count * 4;
}

} // namespace

ErrorOr<DibHeader> parseDibHeader(std::span<const std::uint8_t> bytes, const DibOptions& options)
{
    const DibReader all(bytes);
    if (!all.has(0, 4))
        return truncated("header", 4, bytes.size());
    DibHeader header;
    header.headerSize = all.u32(0);
    const bool core = header.headerSize == coreHeaderSize;
    const bool os2 = isOs2HeaderSize(header.headerSize);
    if (!core && !os2 && !isWindowsHeaderSize(header.headerSize))
        return Error("unknown header size " + std::to_string(header.headerSize));
    if (!all.has(0, header.headerSize))
        return truncated("header", header.headerSize, bytes.size());
    const DibReader fields(bytes.first(header.headerSize));

    // 64 bits wide, so that a negative height can be negated without overflow.
    std::int64_t width, height;
    int planes;
    std::uint32_t compression = 0, colorsUsed = 0;
    // The core header has unsigned 16-bit sides, so it is never top-down, and no compression
    // field, so compression stays 0 (Rgb).
    if (core) {
        width = fields.u16(4);
        height = fields.u16(6);
        planes = fields.u16(8);
        header.bitCount = fields.u16(10);
    } else {
        width = fields.i32(4);
        height = fields.i32(8);
        planes = fields.u16(12);
        header.bitCount = fields.u16(14);
        compression = fields.u32(16);
        header.imageSize = fields.u32(20);
        colorsUsed = fields.u32(32);
    }

    if (width <= 0)
        return Error("width " + std::to_string(width) + " is not positive");
    if (height == 0)
        return Error("height is zero");
    // Negated, this value would be 2147483648, one more than an int holds.
    if (height == INT_MIN)
        return Error("height " + std::to_string(height) + " is out of range");
    if (height < 0) {
        header.topDown = true;
        height = -height;
    }
    // Halving comes after the sign is removed: a stored 64 gives 32 rows, and a stored 1 gives 0,
    // which the check below rejects.
    if (options.iconEntry) {
        // The header's height counts the XOR image and the AND mask below it.
        height /= 2;
        if (height == 0)
            return Error("icon height is zero");
    }
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    if (planes != 1)
        return Error("planes is " + std::to_string(planes) + ", not 1");

    auto kind = compressionOf(compression, os2);
    if (kind.isError())
        return kind.error();
    header.compression = kind.value();
    if (auto error = checkDepthFor(header.compression, header.bitCount))
        return *error;
    if (header.isRle() && header.topDown)
        return Error("RLE bitmaps cannot be top-down");

    auto masksSize = readMasks(header, compression, all, fields);
    if (masksSize.isError())
        return masksSize.error();
    header.paletteOffset = header.headerSize + masksSize.value();

    // JPEG and PNG must be excluded by name: their bitCount is unchecked, and a 0 would otherwise
    // claim a table of 1 << 0 = 1 entry.
    const bool paletted = header.bitCount <= 8 && !(header.compression == DibCompression::Jpeg
                                                     || header.compression == DibCompression::Png);
    const std::uint32_t fullPalette = paletted ? 1u << header.bitCount : 0;
    // Zero means a full table, such as 16 entries at 4 bits. A declared count is kept as it
    // stands, even 300 at 8 bits or a table at 24 bits, because in a packed DIB the pixels start
    // after all declared entries.
    header.paletteEntries = core || colorsUsed == 0 ? fullPalette : colorsUsed;
    // Palette indices take precedence over the core layout, so a 12-byte header with them has
    // 2-byte entries, not 3.
    header.paletteEntrySize = options.paletteIndices ? 2 : core ? 3 : 4;
    return header;
}

} // namespace formats
