// File and directory names that are not plain ASCII, through the real main window over a real
// directory: UTF-8 names (German, Japanese) show as their text; a name that is no valid UTF-8 shows
// with replacement characters, and still opens, because the program keeps a name's bytes from the
// listing to the open call and into the settings file.
#include <gtest/gtest.h>

#include <QListView>
#include <QTextLayout>

#include "support/FormTestKit.h"
#include "support/ProgramFixture.h"

using namespace vcl;

namespace {

struct Name {
    const char* bytes;  // on the disk, and in the program's strings
    const char* shown;  // what the user reads (UTF-8)
};

const Name kNames[] = {
    {"Sch\xC3\xB6ne Stra\xC3\x9F" "e.bmp", "Sch\xC3\xB6ne Stra\xC3\x9F" "e.bmp"},
    {"\xE5\x86\x99\xE7\x9C\x9F.bmp", "\xE5\x86\x99\xE7\x9C\x9F.bmp"},  // 写真
    {"bad\xFF\xFE.bmp", "bad\xEF\xBF\xBD\xEF\xBF\xBD.bmp"},          // two U+FFFD
};

class FileNames : public testkit::ProgramTest {
protected:
    // A bitmap of 300 x 250 (large enough for the enlarged view) under any name.
    void WriteBitmapAs(const std::filesystem::path& host)
    {
        WriteBitmap("PICTURES/plain.bmp", 300, 250);
        std::filesystem::rename(root_ / "PICTURES/plain.bmp", host);
    }

    int IndexOf(TNameListBox& list, const std::string& bytes)
    {
        for (int i = 0; i < list.Count(); ++i)
            if (list.Items(i) == bytes)
                return i;
        ADD_FAILURE() << "not listed: " << bytes;
        return -1;
    }

    static std::string Shown(TNameListBox& list, int row)
    {
        auto* view = static_cast<QListView*>(list.Handle());
        return view->model()->index(row, 0).data().toString().toStdString();
    }

    void Choose(const std::string& bytes)
    {
        Form1->FileListBox1->SetItemIndex(IndexOf(*Form1->FileListBox1, bytes));
        std::uint16_t key = VK_RETURN;
        Form1->FileListBox1KeyDown(Form1->FileListBox1, key, {});
    }
};

TEST_F(FileNames, ListedShownOpenedAndCaptioned)
{
    for (const Name& n : kNames)
        WriteBitmapAs(root_ / "PICTURES" / n.bytes);
    StartProgram();
    Form1->DirectoryListBox1->SetDirectory("C:\\PICTURES");
    for (const Name& n : kNames) {
        const int row = IndexOf(*Form1->FileListBox1, n.bytes);
        ASSERT_GE(row, 0);
        EXPECT_EQ(Shown(*Form1->FileListBox1, row), n.shown);
        Choose(n.bytes);
        EXPECT_EQ(Form1->FileListBox1->FileName(), std::string("C:\\PICTURES\\") + n.bytes) << "the bytes, unchanged";
        EXPECT_EQ(Form1->Caption(), std::string(n.bytes) + " 300 x 250");
        EXPECT_EQ(Form1->Handle()->windowTitle().toStdString(), std::string(n.shown) + " 300 x 250");
        Form1->Image1Click(Form1->Image1);
        EXPECT_EQ(ViewForm->Handle()->windowTitle().toStdString(), std::string(n.shown) + " 300 x 250");
        ViewForm->Hide();
    }
}

TEST_F(FileNames, ErrorBoxesNameTheFileAsItIsShown)
{
    for (const Name& n : kNames)
        WriteBitmapAs(root_ / "PICTURES" / n.bytes);
    StartProgram();
    Form1->DirectoryListBox1->SetDirectory("C:\\PICTURES");
    for (const Name& n : kNames) {
        std::filesystem::remove(root_ / "PICTURES" / n.bytes);  // gone between listing and click
        const auto seen = testkit::AnswerMessageBox([&] { Application->Dispatch([&] { Choose(n.bytes); }); });
        EXPECT_EQ(seen.title, "Pictavo {BMP, WMF, ICO}");
        EXPECT_NE(seen.text.find(n.shown), std::string::npos) << seen.text;
    }
}

TEST_F(FileNames, JapaneseNamesAreDrawnWithRealGlyphs)
{
    WriteBitmapAs(root_ / "PICTURES" / kNames[1].bytes);
    StartProgram();
    // The list's own font, with the desktop's fallback for the characters it lacks: no glyph
    // may be the empty box of a missing character.
    QTextLayout layout(QString::fromUtf8(kNames[1].shown), Form1->FileListBox1->Handle()->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 index : run.glyphIndexes()) {
            ++glyphs;
            EXPECT_NE(index, 0u) << "in " << run.rawFont().familyName().toStdString();
        }
    EXPECT_EQ(glyphs, 6);
}

TEST_F(FileNames, ADirectoryNameOfAnyBytesIsRememberedAndRestored)
{
    for (const Name& n : kNames) {
        const std::string directory = std::string("Gr\xC3\xBC\xC3\x9F" "e ") + n.bytes;  // "Grüße ..."
        std::filesystem::create_directories(root_ / directory);
        WriteBitmapAs(root_ / directory / n.bytes);
        WriteSettings("");
        StartProgram();
        ColorConfig->CB2->SetChecked(true);
        Form1->DirectoryListBox1->SetDirectory("C:\\" + directory);
        const int row = IndexOf(*Form1->DirectoryListBox1, directory);
        EXPECT_EQ(Shown(*Form1->DirectoryListBox1, row), std::string("Gr\xC3\xBC\xC3\x9F" "e ") + n.shown);
        Form1->ExitBtnClick(Form1->ExitBtn);
        Application->ClearTerminated();
        EXPECT_NE(SettingsText().find("Directory=C:\\" + directory + "\r\n"), std::string::npos) << SettingsText();

        Application->DestroyComponents();
        SplashForm->Free();
        SplashForm = nullptr;
        StartProgram();
        EXPECT_EQ(Form1->DirectoryListBox1->Directory(), "C:\\" + directory);
        Choose(n.bytes);
        EXPECT_EQ(Form1->Caption(), std::string(n.bytes) + " 300 x 250");
        Application->DestroyComponents();
        SplashForm->Free();
        SplashForm = nullptr;
    }
}

} // namespace
