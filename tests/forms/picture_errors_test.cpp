// A broken picture gives the class library's message, word for word, on the first line of the
// error box, and the file's name with the decoder's reason on the second; the preview keeps the
// picture it had.
#include <gtest/gtest.h>

#include "formats/DibBuilder.h"
#include "formats/WmfBuilder.h"
#include "support/FormTestKit.h"
#include "support/ProgramFixture.h"

using namespace vcl;

namespace {

std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::string TruncatedBitmap()
{
    dibtest::BitmapFields fields;
    fields.width = 64;
    fields.height = 128;
    fields.bitCount = 24;
    fields.bits.assign(64 * 3 * 128, 0x80);
    std::string bytes = Text(dibtest::buildBmp(fields));
    bytes.resize(14 + 40 + 146);
    return bytes;
}

std::string BitmapWithBadHeader()
{
    dibtest::BitmapFields fields;
    fields.headerSize = 99;
    fields.bits.assign(4, 0);
    return Text(dibtest::buildBmp(fields));
}

// 256 colours announced, the file ends 100 bytes into the colour table.
std::string BitmapWithBadPalette()
{
    dibtest::BitmapFields fields;
    fields.bitCount = 8;
    fields.colorsUsed = 256;
    fields.palette.assign(256, 0xFF000000);
    fields.bits.assign(4, 0);
    std::string bytes = Text(dibtest::buildBmp(fields));
    bytes.resize(14 + 40 + 100);
    return bytes;
}

// The first record is shorter than a record's own header.
std::string MetafileWithBadRecord()
{
    std::string bytes = Text(wmfbuilder::WmfBuilder().placeable(0, 0, 100, 50, 96).setWindowExt(100, 50).build());
    const std::size_t record = bytes.size() - 6 - 10;  // the window extent record, before the end record
    bytes[record] = '\x02';  // shorter than a record's own header
    return bytes;
}

// The one entry's bitmap header is all zeros.
std::string IconWithEmptyEntry()
{
    return Text(dibtest::buildIco({{dibtest::Bytes(40, 0), 16, 16, 4}}));
}

struct BrokenFile {
    const char* name;
    std::string bytes;
    const char* text;
};

class PictureErrors : public testkit::ProgramTest {};

TEST_F(PictureErrors, TheBoxNamesTheFileAndTheReasonBelowTheLibrarysMessage)
{
    const BrokenFile files[] = {
        {"truncated.bmp", TruncatedBitmap(), "Bitmap image is not valid.\ntruncated.bmp: truncated pixel data: need 24576 bytes, have 146."},
        {"empty.bmp", "", "Bitmap image is not valid.\nempty.bmp: truncated file header: need 14 bytes, have 0."},
        {"header.bmp", BitmapWithBadHeader(), "Bitmap image is not valid.\nheader.bmp: unknown header size 99."},
        {"magic.bmp", "XY and no bitmap at all", "Bitmap image is not valid.\nmagic.bmp: BMP has invalid magic."},
        {"palette.bmp", BitmapWithBadPalette(), "Bitmap image is not valid.\npalette.bmp: truncated palette: need 1064 bytes, have 140."},
        {"record.wmf", MetafileWithBadRecord(), "Metafile is not valid.\nrecord.wmf: Metafile has no records."},
        {"empty.wmf", "", "Metafile is not valid.\nempty.wmf: Metafile is too short for its header."},
        {"entry.ico", IconWithEmptyEntry(), "Icon image is not valid.\nentry.ico: ICO entry 1: unknown header size 0."},
    };
    WriteBitmap("PICTURES/good.bmp", 30, 20);
    for (const BrokenFile& file : files)
        WriteBytes(std::string("PICTURES/") + file.name, file.bytes);
    StartProgram();
    Form1->FileListBox1->SetMask("*.*");

    auto choose = [](const std::string& name) {
        Form1->FileListBox1->ApplyFilePath("C:\\PICTURES\\" + name);
        std::uint16_t key = VK_RETURN;
        Form1->FileListBox1KeyDown(Form1->FileListBox1, key, {});
    };
    choose("good.bmp");
    for (const BrokenFile& file : files) {
        const auto seen = testkit::AnswerMessageBox([&] { Application->Dispatch([&] { choose(file.name); }); });
        EXPECT_EQ(seen.title, "Pictavo {BMP, WMF, ICO}") << file.name;
        EXPECT_EQ(seen.text, file.text) << file.name;
        EXPECT_EQ(Form1->Caption(), "good.bmp 30 x 20") << file.name;
    }
}

TEST_F(PictureErrors, ADamagedPictureShowsWithItsCaptionAndAWarningAfterIt)
{
    // Without its end-of-file record, as many real metafiles are; and an RLE bitmap cut short.
    WriteBytes("PICTURES/cut.wmf", Text(wmfbuilder::WmfBuilder().placeable(0, 0, 40, 30, 96).ellipse(0, 0, 40, 30).build(16, false)));
    dibtest::BitmapFields rle;
    rle.width = 8;
    rle.height = 4;
    rle.bitCount = 8;
    rle.compression = 1;
    rle.colorsUsed = 2;
    rle.palette = {qRgb(0, 0, 0), qRgb(255, 0, 0)};
    rle.bits = {8, 1, 0, 0, 8, 1};  // two of the four rows, then the file ends
    WriteBytes("PICTURES/cut.bmp", Text(dibtest::buildBmp(rle)));
    StartProgram();
    Form1->FileListBox1->SetMask("*.*");

    const struct {
        const char* name;
        const char* caption;
        const char* text;
    } cases[] = {
        {"cut.wmf", "cut.wmf 40 x 30",
         "Metafile is damaged; what it holds is shown.\ncut.wmf: Metafile is cut short: it ends after record 1 without its "
         "end-of-file record."},
        {"cut.bmp", "cut.bmp 8 x 4",
         "Bitmap image is damaged; what it holds is shown.\ncut.bmp: RLE8 data ends before its end-of-bitmap code, leaving 2 "
         "of 4 rows blank or cut."},
    };
    for (const auto& c : cases) {
        const auto seen = testkit::AnswerMessageBox([&] {
            Application->Dispatch([&] {
                Form1->FileListBox1->ApplyFilePath(std::string("C:\\PICTURES\\") + c.name);
                std::uint16_t key = VK_RETURN;
                Form1->FileListBox1KeyDown(Form1->FileListBox1, key, {});
                // The handler has written the caption before the warning shows.
                EXPECT_EQ(Form1->Caption(), c.caption);
            });
            Application->ProcessMessages();
        });
        EXPECT_EQ(seen.title, "Warning") << c.name;
        EXPECT_EQ(seen.icon, QMessageBox::Warning) << c.name;
        EXPECT_EQ(seen.text, c.text) << c.name;
        EXPECT_EQ(Form1->Caption(), c.caption);
        EXPECT_EQ(Form1->Image1->Picture().Graphic()->Damage().empty(), false) << c.name;
    }
}

} // namespace
