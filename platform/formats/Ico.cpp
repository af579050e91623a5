#include "platform/formats/Ico.h"

#include <algorithm>
#include <utility>
#include <string>

#include "platform/formats/Dib.h"
#include "platform/formats/DibHeader.h"
#include "platform/formats/DibImage.h"
#include "platform/formats/DibReader.h"

namespace formats {

namespace {

constexpr std::size_t directoryHeaderSize = 6;  // ICONDIR
constexpr std::size_t entrySize = 16;           // ICONDIRENTRY

bool isPng(std::span<const std::uint8_t> data)
{
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return data.size() >= 8 && std::equal(signature, signature + 8, data.begin());
}

// The bit count from the entry's own header: old directories leave it 0, and cursors put the
// hotspot where icons put planes and bit count. The error says why the header cannot be read.
ErrorOr<int> bitCountOf(std::span<const std::uint8_t> data)
{
    if (isPng(data)) {
        // IHDR: bit depth, then colour type (grey, -, RGB, palette, grey + alpha, -, RGBA).
        if (data.size() < 26)
            return truncated("PNG header", 26, data.size());
        static constexpr int channels[7] = {1, 0, 3, 1, 2, 0, 4};
        if (data[25] >= 7)
            return Error("PNG has invalid colour type " + std::to_string(data[25]));
        return data[24] * channels[data[25]];
    }
    DibOptions options;
    options.iconEntry = true;
    auto header = parseDibHeader(data, options);
    if (header.isError())
        return header.error();
    return header.value().bitCount;
}

ErrorOr<QImage> decodeEntry(std::span<const std::uint8_t> data, const Limits& limits, const ConsumedBytes& consumed)
{
    if (isPng(data))
        return decodeEmbeddedImage(data, EmbeddedFormat::Png, limits);
    DibOptions options;
    options.iconEntry = true;
    options.limits = limits;
    options.consumed = consumed;
    return decodeDib(data, options);
}

} // namespace

ErrorOr<QImage> decodeIcoFile(std::span<const std::uint8_t> bytes, const Limits& limits, const ConsumedBytes& consumed)
{
    const DibReader reader(bytes);
    if (!reader.has(0, directoryHeaderSize))
        return truncated("ICO header", directoryHeaderSize, bytes.size());
    if (const auto reserved = reader.u16(0); reserved != 0)
        return Error("ICO has invalid reserved field " + std::to_string(reserved));
    if (const auto type = reader.u16(2); type != 1 && type != 2)
        return Error("ICO has invalid type " + std::to_string(type));
    const std::size_t count = reader.u16(4);
    if (count == 0)
        return Error("ICO has no entries");
    const std::size_t directoryEnd = directoryHeaderSize + count * entrySize;
    if (!reader.has(0, directoryEnd))
        return truncated("ICO directory", directoryEnd, bytes.size());

    // Like Windows, choose by the directory's sizes (0 stands for 256), then by the most colours;
    // the first of equals. Each entry runs to the end of the file: its own header, not the
    // directory's byte count, says how much of that it uses, and what size the picture is.
    std::size_t chosen = 0;
    std::span<const std::uint8_t> chosenData;
    std::pair<std::uint32_t, int> best{0, -2};
    std::string broken;  // why the first entry whose header cannot be read is passed over
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = directoryHeaderSize + i * entrySize;
        const std::uint32_t offset = reader.u32(at + 12);
        const std::string entry = "ICO entry " + std::to_string(i + 1) + " starts at " + std::to_string(offset);
        if (offset < directoryEnd)
            return Error(entry + ", inside the directory");
        if (offset >= bytes.size())
            return Error(entry + ", past the end of the file (" + std::to_string(bytes.size()) + " bytes)");
        const std::uint32_t w = reader.u8(at) ? reader.u8(at) : 256;
        const std::uint32_t h = reader.u8(at + 1) ? reader.u8(at + 1) : 256;
        const auto bitCount = bitCountOf(bytes.subspan(offset));
        if (bitCount.isError() && broken.empty())
            broken = "ICO entry " + std::to_string(i + 1) + " cannot be read (" + bitCount.error().message() + ")";
        const std::pair<std::uint32_t, int> rank{w * h, bitCount.isError() ? -1 : bitCount.value()};
        if (rank > best) {
            best = rank;
            chosen = i;
            chosenData = bytes.subspan(offset);
        }
    }
    auto image = decodeEntry(chosenData, limits, consumed);
    if (image.isError())
        return Error("ICO entry " + std::to_string(chosen + 1) + ": " + image.error().message());
    // The chosen entry's header was readable, so a broken one is another entry.
    if (!broken.empty())
        image.noteDamage(broken + "; entry " + std::to_string(chosen + 1) + " is shown instead");
    return image;
}

} // namespace formats
