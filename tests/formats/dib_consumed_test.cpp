#include <algorithm>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "formats/DibBuilder.h"
#include "platform/formats/Bmp.h"
#include "platform/formats/Ico.h"

namespace {

using namespace dibtest;

// Large enough to be converted on several threads, and in several pieces on each.
constexpr int width = 1200;
constexpr int height = 1800;

struct Case {
    const char* name;
    std::uint16_t bitCount;
    std::uint32_t compression;
    bool topDown;
    bool icon = false;  // the one entry of an icon file, its AND mask after the rows
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::size_t strideOf(int bitCount) { return (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4; }

// An icon's mask: a diagonal band of transparent pixels.
Bytes maskRows()
{
    Bytes mask(strideOf(1) * height);
    for (int y = 0; y < height; ++y)
        for (int x = y % 97; x < width; x += 97)
            mask[y * strideOf(1) + x / 8] |= 0x80 >> (x % 8);
    return mask;
}

Bytes fileFor(const Case& c)
{
    BitmapFields fields;
    fields.width = width;
    fields.height = c.icon ? 2 * height : c.topDown ? -height : height;
    fields.bitCount = c.bitCount;
    fields.compression = c.compression;
    if (c.compression == BI_BITFIELDS)
        fields.masks = {0xFF0000, 0xFF00, 0xFF, 0};
    const std::uint32_t valueMask = c.bitCount == 8 ? 0xFF : c.icon && c.bitCount == 32 ? 0xFFFFFFFF : 0xFFFFFF;
    if (c.bitCount == 8)
        for (std::uint32_t i = 0; i < 256; ++i)
            fields.palette.push_back(qRgb(i, 255 - i, i * 7 % 256));
    std::vector<std::uint32_t> values(static_cast<std::size_t>(width) * height);
    std::uint32_t state = 1;
    for (auto& v : values)
        v = (state = state * 1664525u + 1013904223u) >> 8 & valueMask;
    fields.bits = packRows(values, width, height, c.bitCount, c.topDown);
    if (!c.icon)
        return buildBmp(fields);
    const Bytes mask = maskRows();
    fields.bits.insert(fields.bits.end(), mask.begin(), mask.end());
    return buildIco({{buildDib(fields), 0, 0, c.bitCount}});
}

formats::ErrorOr<QImage> decode(const Case& c, const Bytes& file, const formats::ConsumedBytes& consumed = {})
{
    return c.icon ? formats::decodeIcoFile(file, formats::defaultLimits(), consumed)
                  : formats::decodeBmpFile(file, formats::defaultLimits(), consumed);
}

class DibConsumed : public testing::TestWithParam<Case> {};

// Every reported part is spoilt at once (each byte inverted): a decoder that read a part after
// reporting it, or reported it before it was done, would decode a different picture.
TEST_P(DibConsumed, ReportsEachPixelRowOnceAndNeverReadsItAgain)
{
    Bytes file = fileFor(GetParam());
    const auto expected = decode(GetParam(), file);
    ASSERT_FALSE(expected.isError()) << expected.error().message();

    std::mutex mutex;
    std::vector<std::pair<std::size_t, std::size_t>> parts;  // offset, size
    const formats::ConsumedBytes consumed = [&](std::span<const std::uint8_t> part) {
        auto* bytes = const_cast<std::uint8_t*>(part.data());  // the test's own buffer
        std::for_each(bytes, bytes + part.size(), [](std::uint8_t& b) { b = ~b; });
        const std::lock_guard lock(mutex);
        parts.emplace_back(part.data() - file.data(), part.size());
    };
    const auto decoded = decode(GetParam(), file, consumed);
    ASSERT_FALSE(decoded.isError()) << decoded.error().message();
    EXPECT_EQ(pictureDifference(decoded.value(), expected.value()), "");

    // The parts tile the pixel data exactly, which fills the file up to its end (or an icon's mask).
    const std::size_t end = file.size() - (GetParam().icon ? maskRows().size() : 0);
    std::sort(parts.begin(), parts.end());
    ASSERT_GT(parts.size(), 1u);
    std::size_t next = end - strideOf(GetParam().bitCount) * height;
    for (const auto& [offset, size] : parts) {
        EXPECT_EQ(offset, next);
        next = offset + size;
    }
    EXPECT_EQ(next, end);
}

INSTANTIATE_TEST_SUITE_P(Uncompressed, DibConsumed,
                         testing::Values(Case{"rgb24", 24, BI_RGB, false}, Case{"rgb24_topdown", 24, BI_RGB, true},
                                         Case{"pal8", 8, BI_RGB, false},
                                         Case{"bitfields32", 32, BI_BITFIELDS, false},
                                         Case{"icon32_alpha", 32, BI_RGB, false, true},
                                         Case{"icon24_mask", 24, BI_RGB, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
