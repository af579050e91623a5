// The main window opened at the command line's file or directory, after the settings: the
// format, drive, directory and file are chosen as the user would choose them, or an error box
// says why not and the browser stays usable.
#include <gtest/gtest.h>

#include "support/FormTestKit.h"
#include "support/ProgramFixture.h"

using namespace vcl;

namespace {

// These tests lay out host files under root_, write settings that put the browser at C:\EMPTY with
// the ICO filter, and only then start the program, because startup reads those settings. Each test
// passes a host path through Open, which returns the text of the error box or "", and then reads
// the drive, directory, file and caption from the form's controls. Starting in another directory
// and format is what makes a change by OpenHostPath visible.
class CommandLineOpen : public testkit::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        WriteBitmap("PICTURES/Birds/bird.bmp", 640, 480);
        WriteBytes("PICTURES/notes.txt", "text");
        WriteBitmap("PICTURES/.hidden.bmp", 10, 10);
        WriteBitmap("DRIVED/far.bmp", 12, 8);
        WriteSettings("[Dialog]\r\nDrive=C\r\nDirectory=C:\\EMPTY\r\nFilter=ICO\r\n");
        StartProgram();
    }

    std::string Host(const std::string& relative) const { return (root_ / relative).string(); }

    // The error box's text, or "" when none showed.
    std::string Open(const std::string& hostPath)
    {
        // AnswerMessageBox has to surround the whole call: a box that opens while OpenHostPath
        // runs is answered there, and its text is the result.
        return testkit::AnswerMessageBox([&] { Application->Dispatch([&] { Form1->OpenHostPath(hostPath); }); }).text;
    }
};

TEST_F(CommandLineOpen, APictureFileIsChosenWithItsFormatDriveAndDirectory)
{
    EXPECT_EQ(Open(Host("PICTURES/Birds/bird.bmp")), "");
    // The settings chose index 2, so index 0 shows that the file's extension overrides the
    // remembered format.
    EXPECT_EQ(Form1->FilterComboBox1->ItemIndex(), 0);
    EXPECT_EQ(Form1->DriveComboBox1->Drive(), 'C');
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), "C:\\PICTURES\\Birds");
    EXPECT_EQ(Form1->FileListBox1->FileName(), "C:\\PICTURES\\Birds\\bird.bmp");
    EXPECT_EQ(Form1->Caption(), "bird.bmp 640 x 480");
    EXPECT_TRUE(Form1->Image1->ShowHint());

    EXPECT_EQ(Open(Host("DRIVED/far.bmp")), "") << "another drive";
    EXPECT_EQ(Form1->DriveComboBox1->Drive(), 'D');
    EXPECT_EQ(Form1->Caption(), "far.bmp 12 x 8");
}

TEST_F(CommandLineOpen, ADirectoryOpensInTheRememberedFormat)
{
    // The slash added at the end must not survive into the directory names compared below.
    EXPECT_EQ(Open(Host("PICTURES/Birds") + "/"), "");
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), "C:\\PICTURES\\Birds");
    EXPECT_EQ(Form1->FileListBox1->Directory(), "C:\\PICTURES\\Birds");
    EXPECT_EQ(Form1->FilterComboBox1->ItemIndex(), 2);
    EXPECT_EQ(Form1->Caption(), "Pictavo   { *.ico, *.wmf, *.bmp }");
}

TEST_F(CommandLineOpen, WhatCannotBeShownGetsItsBox)
{
    struct Case {
        std::string path;
        std::string text;
        std::string directory;  // where the browser is afterwards
    };
    // A missing file leaves the browser at C:\EMPTY, while a file that exists but cannot be shown
    // still moves it to that file's directory.
    const Case cases[] = {
        {Host("PICTURES/missing.bmp"), "Cannot open " + Host("PICTURES/missing.bmp") + ": No such file or directory.", "C:\\EMPTY"},
        {Host("PICTURES/notes.txt"), "Cannot show notes.txt: Pictavo shows bitmaps (*.BMP), metafiles (*.WMF) and icons (*.ICO).", "C:\\PICTURES"},
        {Host("PICTURES/.hidden.bmp"), "Cannot show .hidden.bmp: names that begin with \".\" are hidden.", "C:\\PICTURES"},
    };
    for (const Case& c : cases) {
        // The second case leaves the browser in C:\PICTURES, which the third expects too, so each
        // case starts again from C:\EMPTY.
        Form1->DirectoryListBox1->SetDirectory("C:\\EMPTY");
        EXPECT_EQ(Open(c.path), c.text);
        EXPECT_EQ(Form1->DirectoryListBox1->Directory(), c.directory) << c.path;
        EXPECT_EQ(Form1->Caption(), "Pictavo   { *.ico, *.wmf, *.bmp }") << c.path;
    }
}

TEST_F(CommandLineOpen, APathOnNoDriveNamesTheDrives)
{
    // Only C: is left, rooted at PICTURES, which puts DRIVED outside the table.
    win::SetDrives(win::DriveTable::Parse("C=" + Host("PICTURES")));
    const std::string text = Open(Host("DRIVED/far.bmp"));
    EXPECT_EQ(text, "Cannot open " + Host("DRIVED/far.bmp") + ": it lies on none of the drives (C: = " + Host("PICTURES") + ").");
}

} // namespace
