// Loading the file a picture already holds: the same unchanged file keeps the picture (a double
// click shows it twice without decoding it twice); a changed file, or a picture drawn on since,
// is loaded afresh.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/vcl/Picture.h"
#include "platform/win/Drives.h"
#include "tests/formats/DibBuilder.h"

namespace fs = std::filesystem;

namespace {

class PictureReload : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string base = (fs::temp_directory_path() / "pictavo-reload-XXXXXX").string();
        ASSERT_NE(::mkdtemp(base.data()), nullptr);
        root_ = base;
        win::SetDrives(win::DriveTable::Parse("C=" + root_.string()));
        picture_.OnChange = [this] { ++changes_; };
    }
    void TearDown() override
    {
        win::SetDrives(win::DriveTable::FromEnvironment());
        fs::remove_all(root_);
    }

    // A 24-bit bitmap of width x 1 pixels in one colour, written over whatever was there.
    void WriteBitmap(int width, QRgb colour)
    {
        dibtest::BitmapFields fields;
        fields.width = width;
        fields.bits = dibtest::packRows(std::vector<std::uint32_t>(std::size_t(width), colour & 0xFFFFFF), width, 1, 24);
        const dibtest::Bytes bytes = dibtest::buildBmp(fields);
        const fs::path temporary = root_ / "next.bmp";
        std::ofstream(temporary, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        fs::rename(temporary, root_ / "bird.bmp");  // a new file, as an editor saves one
    }

    fs::path root_;
    vcl::TPicture picture_;
    int changes_ = 0;
};

TEST_F(PictureReload, TheSameUnchangedFileKeepsThePicture)
{
    WriteBitmap(3, qRgb(255, 0, 0));
    picture_.LoadFromFile("C:\\bird.bmp");
    const vcl::TGraphic* first = picture_.Graphic();
    picture_.LoadFromFile("C:\\BIRD.BMP");
    EXPECT_EQ(picture_.Graphic(), first);
    EXPECT_EQ(changes_, 2);
}

TEST_F(PictureReload, AChangedFileOrADrawnPictureLoadsAfresh)
{
    WriteBitmap(3, qRgb(255, 0, 0));
    picture_.LoadFromFile("C:\\bird.bmp");
    WriteBitmap(5, qRgb(0, 0, 255));
    picture_.LoadFromFile("C:\\bird.bmp");
    EXPECT_EQ(picture_.Width(), 5);
    auto* bitmap = dynamic_cast<vcl::TBitmap*>(picture_.Graphic());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Image().pixel(0, 0), qRgb(0, 0, 255));
    bitmap->Canvas().SetPixel(0, 0, 0x00FF00);  // drawn on: no longer what the file holds
    picture_.LoadFromFile("C:\\bird.bmp");
    EXPECT_EQ(dynamic_cast<vcl::TBitmap*>(picture_.Graphic())->Image().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(changes_, 3);
}

} // namespace
