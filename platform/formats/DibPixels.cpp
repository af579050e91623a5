#include "platform/formats/DibPixels.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/formats/WorkerPool.h"

namespace formats {

namespace {

// QImage's ARGB32 is a native-endian 0xAARRGGBB word; the loops below assemble those words from
// little-endian loads.
static_assert(std::endian::native == std::endian::little, "the pixel loops assume a little-endian machine");

constexpr QRgb opaque = 0xFF000000;

// Below this many bytes of picture per thread, handing rows to a worker costs more than it saves;
// past this many threads, memory bandwidth runs out.
constexpr std::uint64_t bytesPerThread = 4u << 20;
constexpr std::uint64_t maxThreads = 8;

// Converted rows are reported as consumed in pieces of about this size: small beside a large
// file (every thread holds one piece of it at a time), large enough that whatever the caller does
// per piece (a system call) costs nothing.
constexpr std::size_t consumedPieceBytes = 256u << 10;

// Calls convert(sourceRow, destinationLine) for each stored row, mapping file order (bottom-up
// unless top-down) onto picture lines. A large picture is split into bands of rows converted on
// the worker threads: the time goes to writing fresh memory, which one core cannot saturate. Each
// band's rows are read by its thread alone, so that thread reports them once it has converted
// them.
template <class Convert>
void forEachRow(const DibHeader& header, std::span<const std::uint8_t> bits, QImage& image,
                const ConsumedBytes& consumed, Convert convert)
{
    const auto stride = static_cast<std::size_t>(header.stride());
    const auto lineBytes = static_cast<std::size_t>(image.bytesPerLine());
    std::uint8_t* lines = image.bits();
    const int rowsPerPiece =
        consumed ? static_cast<int>(std::max<std::size_t>(1, consumedPieceBytes / stride)) : header.height;
    auto band = [&](int first, int last) {
        for (int piece = first; piece < last;) {
            const int end = piece + std::min(last - piece, rowsPerPiece);
            for (int row = piece; row < end; ++row) {
                const int line = header.topDown ? row : header.height - 1 - row;
                convert(bits.data() + row * stride, lines + line * lineBytes);
            }
            if (consumed)
                consumed(bits.subspan(piece * stride, (end - piece) * stride));
            piece = end;
        }
    };
    const auto bytes = static_cast<std::uint64_t>(image.sizeInBytes());
    const auto wanted = std::min<std::uint64_t>({maxThreads, bytes / bytesPerThread + 1, static_cast<std::uint64_t>(header.height)});
    // A small picture is converted here: the pool's threads start only when a picture needs them.
    if (wanted <= 1) {
        band(0, header.height);
        return;
    }
    const int bands = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(WorkerPool::shared().concurrency()), wanted));
    const int rowsPerBand = (header.height + bands - 1) / bands;
    WorkerPool::shared().run(bands, [&](int i) {
        const int first = i * rowsPerBand;
        band(first, std::min(header.height, first + rowsPerBand));
    });
}

// Two pixels a byte, the high nibble first: eight bytes at a time become sixteen indices, each
// nibble moved to a byte of its own by shifts and masks on whole words (a nibble at a time, the
// row took 1.2x QImageReader's processor time).
void nibbleRow(const std::uint8_t* source, std::uint8_t* line, int width)
{
    constexpr std::uint64_t nibbles = 0x0F0F0F0F0F0F0F0Full;
    auto spread = [](std::uint64_t x) {  // the bytes a b c d of the low half -> a 0 b 0 c 0 d 0
        x = (x | x << 16) & 0x0000FFFF0000FFFFull;
        return (x | x << 8) & 0x00FF00FF00FF00FFull;
    };
    int x = 0;
    for (; x + 16 <= width; x += 16, source += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, source, 8);
        const std::uint64_t high = bytes >> 4 & nibbles;
        const std::uint64_t low = bytes & nibbles;
        const std::uint64_t first = spread(high & 0xFFFFFFFF) | spread(low & 0xFFFFFFFF) << 8;
        const std::uint64_t second = spread(high >> 32) | spread(low >> 32) << 8;
        std::memcpy(line + x, &first, 8);
        std::memcpy(line + x + 8, &second, 8);
    }
    for (int i = 0; x < width; ++i, ++x)
        line[x] = static_cast<std::uint8_t>(i & 1 ? source[i / 2] & 0xF : source[i / 2] >> 4);
}

template <int Bits>
void indexRow(const std::uint8_t* source, std::uint8_t* line, int width)
{
    if constexpr (Bits == 8) {
        std::memcpy(line, source, static_cast<std::size_t>(width));
    } else if constexpr (Bits == 4) {
        nibbleRow(source, line, width);
    } else {
        constexpr int perByte = 8 / Bits;
        constexpr unsigned mask = (1u << Bits) - 1;
        for (int x = 0; x < width; ++x)
            line[x] = static_cast<std::uint8_t>((source[x / perByte] >> (8 - Bits * (x % perByte + 1))) & mask);
    }
}

template <int Bits>
void palettedRow(const std::uint8_t* source, QRgb* line, int width, const QRgb* palette)
{
    constexpr int perByte = 8 / Bits;
    constexpr unsigned mask = (1u << Bits) - 1;
    int x = 0;
    for (; x + perByte <= width; x += perByte) {
        const unsigned byte = *source++;
        for (int i = 0; i < perByte; ++i)
            line[x + i] = palette[(byte >> (8 - Bits * (i + 1))) & mask];
    }
    const unsigned byte = x < width ? *source : 0;
    for (int i = 0; x < width; ++i, ++x)
        line[x] = palette[(byte >> (8 - Bits * (i + 1))) & mask];
}

void bgrRow(const std::uint8_t* source, QRgb* line, int width)
{
    int x = 0;
    // Four pixels are twelve bytes: three word loads, four word stores.
    for (; x + 4 <= width; x += 4, source += 12) {
        std::uint32_t a, b, c;
        std::memcpy(&a, source, 4);
        std::memcpy(&b, source + 4, 4);
        std::memcpy(&c, source + 8, 4);
        line[x] = opaque | (a & 0xFFFFFF);
        line[x + 1] = opaque | a >> 24 | (b & 0xFFFF) << 8;
        line[x + 2] = opaque | b >> 16 | (c & 0xFF) << 16;
        line[x + 3] = opaque | c >> 8;
    }
    for (; x < width; ++x, source += 3)
        line[x] = qRgb(source[2], source[1], source[0]);
}

void bgrxRow(const std::uint8_t* source, QRgb* line, int width, QRgb alphaOr)
{
    for (int x = 0; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, source + x * 4, 4);
        line[x] = pixel | alphaOr;
    }
}

// One colour channel of a bit-field pixel, scaled to 8 bits by value (not by shifting), so that
// the largest value of any width is 255.
class Channel {
public:
    explicit Channel(std::uint32_t mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), max_(mask >> shift_)
    {
        if (max_ <= 0xFF)
            for (std::uint32_t v = 0; v <= max_; ++v)
                scaled_[v] = static_cast<std::uint8_t>(max_ ? (v * 255 + max_ / 2) / max_ : 0);
    }

    std::uint32_t operator()(std::uint32_t pixel) const
    {
        const std::uint32_t v = (pixel & mask_) >> shift_;
        if (max_ <= 0xFF)
            return scaled_[v];
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(v) * 255 + max_ / 2) / max_);
    }

private:
    std::uint32_t mask_;
    int shift_;
    std::uint32_t max_;
    std::array<std::uint8_t, 256> scaled_{};
};

template <int Bytes>
void bitfieldRow(const std::uint8_t* source, QRgb* line, int width, const Channel* channels, bool hasAlpha)
{
    for (int x = 0; x < width; ++x, source += Bytes) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, source, Bytes);
        const std::uint32_t alpha = hasAlpha ? channels[3](pixel) : 0xFF;
        line[x] = alpha << 24 | channels[0](pixel) << 16 | channels[1](pixel) << 8 | channels[2](pixel);
    }
}

} // namespace

void decodeUncompressedRows(const DibHeader& header, const DibPalette& palette, std::span<const std::uint8_t> bits,
                            QImage& image, const ConsumedBytes& consumed)
{
    const int width = header.width;
    const QRgb* colours = palette.data();
    const auto& m = header.masks;
    auto rgb = [](std::uint8_t* line) { return reinterpret_cast<QRgb*>(line); };
    if (image.format() == QImage::Format_Mono) {
        // DIB rows and Format_Mono lines alike: most significant bit first.
        const auto rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
        return forEachRow(header, bits, image, consumed, [&](auto s, auto d) { std::memcpy(d, s, rowBytes); });
    }
    if (image.format() == QImage::Format_Indexed8) {
        switch (header.bitCount) {
        case 2: return forEachRow(header, bits, image, consumed, [&](auto s, auto d) { indexRow<2>(s, d, width); });
        case 4: return forEachRow(header, bits, image, consumed, [&](auto s, auto d) { indexRow<4>(s, d, width); });
        default: return forEachRow(header, bits, image, consumed, [&](auto s, auto d) { indexRow<8>(s, d, width); });
        }
    }
    switch (header.bitCount) {
    case 1: return forEachRow(header, bits, image, consumed, [&](auto s, auto d) { palettedRow<1>(s, rgb(d), width, colours); });
    case 2: return forEachRow(header, bits, image, consumed, [&](auto s, auto d) { palettedRow<2>(s, rgb(d), width, colours); });
    case 4: return forEachRow(header, bits, image, consumed, [&](auto s, auto d) { palettedRow<4>(s, rgb(d), width, colours); });
    case 8: return forEachRow(header, bits, image, consumed, [&](auto s, auto d) { palettedRow<8>(s, rgb(d), width, colours); });
    case 24: return forEachRow(header, bits, image, consumed, [&](auto s, auto d) { bgrRow(s, rgb(d), width); });
    default: break;
    }
    if (header.bitCount == 32 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF
        && (m[3] == 0 || m[3] == 0xFF000000)) {
        const QRgb alphaOr = m[3] ? 0 : opaque;
        return forEachRow(header, bits, image, consumed, [&](auto s, auto d) { bgrxRow(s, rgb(d), width, alphaOr); });
    }
    const Channel channels[4] = {Channel(m[0]), Channel(m[1]), Channel(m[2]), Channel(m[3])};
    const bool hasAlpha = m[3] != 0;
    if (header.bitCount == 16)
        return forEachRow(header, bits, image, consumed, [&](auto s, auto d) { bitfieldRow<2>(s, rgb(d), width, channels, hasAlpha); });
    forEachRow(header, bits, image, consumed, [&](auto s, auto d) { bitfieldRow<4>(s, rgb(d), width, channels, hasAlpha); });
}

} // namespace formats
