#include <string>

#include <gtest/gtest.h>

#include "formats/DibBuilder.h"
#include "platform/formats/Bmp.h"

namespace {

using namespace dibtest;
using formats::decodeBmpFile;

TEST(Bmp, DecodesTheDibAfterTheFileHeader)
{
    auto result = decodeBmpFile(buildBmp(twoByTwo()));
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(result.value().size(), QSize(2, 2));
    EXPECT_EQ(result.value().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(result.value().pixel(1, 0), qRgb(0, 0, 255));
}

TEST(Bmp, FileHeaderErrors)
{
    Bytes file = buildBmp(twoByTwo());
    const struct {
        Bytes bytes;
        std::string message;
    } cases[] = {
        {Bytes(file.begin(), file.begin() + 10), "truncated file header: need 14 bytes, have 10"},
        {[&] { Bytes b = file; b[1] = 'X'; return b; }(), "BMP has invalid magic"},
        {[&] { Bytes b = file; b[1] = 'A'; return b; }(), "BMP is an OS/2 bitmap array, which is not supported"},
        {Bytes(file.begin(), file.begin() + 14), "truncated header: need 4 bytes, have 0"},
    };
    for (const auto& c : cases) {
        auto result = decodeBmpFile(c.bytes);
        ASSERT_TRUE(result.isError()) << c.message;
        EXPECT_EQ(result.error().message(), c.message);
    }
}

TEST(Bmp, BitsOffsetSkipsUnusedBytesAfterThePalette)
{
    const Bytes dib = buildDib(twoByTwo());
    Bytes withGap = dib;
    withGap.insert(withGap.begin() + 48, 6, 0xEE);
    auto result = decodeBmpFile(buildBmp(withGap, 48, 14 + 48 + 6));
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(result.value().pixel(0, 1), qRgb(0, 0, 255));
}

TEST(Bmp, BogusBitsOffsetFallsBackToAPackedDib)
{
    const Bytes dib = buildDib(twoByTwo());
    for (std::uint32_t offset : {1u, 20u, 0xFFFFFFF0u}) {
        auto result = decodeBmpFile(buildBmp(dib, 48, offset));
        ASSERT_FALSE(result.isError()) << offset << ": " << result.error().message();
        EXPECT_EQ(result.value().pixel(0, 0), qRgb(255, 0, 0)) << offset;
    }
}

TEST(Bmp, SizeFieldsThatWritersGetWrongAreIgnored)
{
    Bytes file = buildBmp(twoByTwo());
    poke32(file, 2, 26);  // OS/2 writers put the headers' size here
    poke32(file, 6, 0x00050003);  // or a hotspot in the reserved words
    poke32(file, 14 + 20, 0x7FFFFFF0);  // biSizeImage means nothing for uncompressed bits
    EXPECT_FALSE(decodeBmpFile(file).isError());
}

TEST(Bmp, TheLimitPassedIsTheOneApplied)
{
    formats::Limits limits;
    limits.maxPixelBytes = 15;
    auto result = decodeBmpFile(buildBmp(twoByTwo()), limits);
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().message(), "2 x 2 pixels exceed the memory limit of 15 bytes");
}

} // namespace
