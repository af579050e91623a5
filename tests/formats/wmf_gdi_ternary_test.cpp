// The ternary raster operations of a bit-block record that mixes a brush, a source bitmap and the
// destination, every one of the 256 truth tables, as GDI composes them: a grid of blits of a
// gradient over a destination half red, half white, with a hatched and a solid brush, compared
// pixel for pixel with a GDI implementation's rendering of the same file
// (tests/formats/wmf_gdi/NAME.png, made by tests/formats/wmf_gdi/regenerate.sh). With
// PICTAVO_WRITE_WMF_GDI_CASES=DIR set, the test writes each case's metafile into DIR instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "formats/WmfBuilder.h"
#include "platform/formats/Wmf.h"

namespace fs = std::filesystem;
using wmfbuilder::rgb;

namespace {

constexpr int kCell = 16, kSide = 12, kColumns = 8, kTables = 64;  // a quarter of the tables a case

enum class Brush { Hatched, Solid };

struct Case {
    std::string name;
    Brush brush;
    int firstTable;
};

std::vector<std::uint32_t> gradient(int side)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels.push_back(std::uint32_t((x * 21) << 16 | (y * 21) << 8 | (x + y) * 10));
    return pixels;
}

wmfbuilder::Bytes build(const Case& c)
{
    const int rows = kTables / kColumns;
    wmfbuilder::WmfBuilder b;
    b.placeable(0, 0, kColumns * kCell, rows * kCell, 96).setWindowOrg(0, 0).setWindowExt(kColumns * kCell, rows * kCell);
    b.createBrush(0, rgb(255, 0, 0));  // slot 0: the destination's red half
    b.createBrush(c.brush == Brush::Hatched ? 2 : 0, rgb(0, 0, 255), 3);  // blue, diagonal hatch
    b.setBkColor(rgb(128, 128, 128));  // a hatch's gaps
    const wmfbuilder::Bytes source = wmfbuilder::dib24(kSide, kSide, gradient(kSide));
    for (int i = 0; i < kTables; ++i) {
        const int x = i % kColumns * kCell, y = i / kColumns * kCell;
        b.selectObject(0).patBlt(x, y, kCell / 2, kCell, 0x00F00021);  // PATCOPY
        b.selectObject(1).dibBitBlt(x + 2, y + 2, kSide, kSide, 0, 0, source, std::uint32_t(c.firstTable + i) << 16);
    }
    return b.build();
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (auto [brush, kind] : {std::pair{Brush::Hatched, "hatched"}, {Brush::Solid, "solid"}})
        for (int quarter = 0; quarter < 4; ++quarter)
            all.push_back({std::string("ternary_rops_") + kind + "_brush_" + std::to_string(quarter), brush, quarter * kTables});
    return all;
}

QImage reference(const std::string& name)
{
    const char* env = std::getenv("PICTAVO_SOURCE_DIR");
    const fs::path source = env && *env ? fs::path(env) : fs::path(PICTAVO_SOURCE_DIR);
    QImage image(QString::fromStdString((source / "tests" / "formats" / "wmf_gdi" / (name + ".png")).string()));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

class WmfGdiTernary : public testing::TestWithParam<Case> {};

TEST_P(WmfGdiTernary, EveryTableAsGdiComposesIt)
{
    const Case& c = GetParam();
    const wmfbuilder::Bytes bytes = build(c);
    if (const char* out = std::getenv("PICTAVO_WRITE_WMF_GDI_CASES")) {
        std::ofstream(fs::path(out) / (c.name + ".wmf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        GTEST_SKIP() << "written for the reference";
    }
    auto parsed = formats::WmfPicture::parse(bytes);
    ASSERT_FALSE(parsed.isError()) << parsed.error().message();
    const QImage expected = reference(c.name);
    ASSERT_FALSE(expected.isNull()) << "no reference rendering for " << c.name;
    QImage ours(expected.size(), QImage::Format_RGB32);
    ours.fill(Qt::white);
    QPainter painter(&ours);
    parsed.value().play(painter, QRectF(ours.rect()));
    painter.end();
    for (int i = 0; i < kTables; ++i) {
        const QRect cell(i % kColumns * kCell, i / kColumns * kCell, kCell, kCell);
        EXPECT_EQ(ours.copy(cell), expected.copy(cell)) << c.name << ": table 0x" << std::hex << c.firstTable + i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, WmfGdiTernary, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
