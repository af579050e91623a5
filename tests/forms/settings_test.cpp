// The settings record through the real main window and configuration dialog: what the restore
// applies from the file, what Exit writes, and that the two agree for every value a user can set.
#include <csignal>
#include <filesystem>

#include <sys/resource.h>

#include <QTimer>

#include <gtest/gtest.h>

#include "support/FormTestKit.h"
#include "support/ProgramFixture.h"
#include "platform/win/ProfileFile.h"

using namespace vcl;

namespace {

// Each test writes a settings file or none, starts the program, acts on the live forms through
// these helpers, and compares the window or the file's text. The usual round trip is Exit, which
// saves, then Restart, which reads the same file back.
class Settings : public testkit::ProgramTest {
protected:
    void Exit()
    {
        Form1->ExitBtnClick(Form1->ExitBtn);
        EXPECT_TRUE(Application->Terminated());
        // The flag belongs to the global Application, so it is cleared here to let Restart or the
        // next test run the program again in this process.
        Application->ClearTerminated();
    }

    // Restarts the program on the file that the last run left.
    void Restart()
    {
        // The old forms go before StartProgram builds new ones, so a pointer or reference taken
        // from Form1 or ColorConfig before Restart must not be used after it.
        Application->DestroyComponents();
        if (SplashForm)
            SplashForm->Free();
        // The null test above relies on this: a pointer left to the freed form would be freed a
        // second time by the next Restart.
        SplashForm = nullptr;
        StartProgram();
    }

    // Runs the configuration dialog: `inside` acts on it while it is open; then OK or Cancel.
    void Configure(const std::function<void()>& inside, bool ok)
    {
        // The first function opens the dialog and the second runs while it is open. The click that
        // closes it comes last, so OK or Cancel decides about everything `inside` has done.
        testkit::WhenModal([&] { Form1->ColorBtnClick(Form1->ColorBtn); }, [&](QWidget*) {
            inside();
            testkit::Click(ok ? *ColorConfig->BitBtn1 : *ColorConfig->BitBtn2, 10, 10);
        });
    }
    static void StepBackground(int times)
    {
        for (int i = 0; i < times; ++i)
            testkit::Click(*ColorConfig->Shape1, 5, 5);
    }
    // Odd passes use the right button, so five steps are left, right, left, right, left. The
    // callers count on both buttons moving the frame colour forward by one.
    static void StepFrame(int times)
    {
        for (int i = 0; i < times; ++i)
            testkit::Click(*ColorConfig->Shape2, 50, 50, i % 2 ? Qt::RightButton : Qt::LeftButton);
    }
};

// The expected text also fixes the order of the keys and the CRLF line ends. With CB2 unticked,
// Drive and Directory are each saved as a single dot.
TEST_F(Settings, NoFileGivesTheDesignAndExitWritesAllSixKeys)
{
    StartProgram();
    EXPECT_EQ(Form1->Panel1->Color(), clMaroon);
    EXPECT_EQ(Form1->Shape2->Brush().Color(), clMaroon);
    EXPECT_FALSE(ColorConfig->CB1->Checked());
    EXPECT_FALSE(ColorConfig->CB2->Checked());
    EXPECT_TRUE(Form1->FileListBox1->ShowHint());
    EXPECT_EQ(Form1->FilterComboBox1->ItemIndex(), 0);
    Exit();
    EXPECT_EQ(SettingsText(), "[Dialog]\r\nBkgColor=1\r\nBdrColor=1\r\nHints=1\r\nDrive=.\r\nDirectory=.\r\nFilter=BMP\r\n");
}

TEST_F(Settings, OneSaveWritesTheSevenLinesOfTheExample)
{
    StartProgram();
    Form1->DirectoryListBox1->SetDirectory("C:\\PICTURES");
    Form1->FilterComboBox1->SetItemIndex(1);
    Configure([&] {
        StepFrame(5);  // maroon, black, lime, yellow, fuchsia, aqua
        // Ticking CB2 makes Exit save the real drive and directory; without it the path set above
        // would be written as a dot.
        testkit::Click(*ColorConfig->CB2, 5, 8);
    }, true);
    EXPECT_EQ(Form1->Shape2->Brush().Color(), clAqua);
    EXPECT_EQ(Form1->Shape1->Pen().Color(), clAqua);
    Exit();
    EXPECT_EQ(SettingsText(), "[Dialog]\r\nBkgColor=1\r\nBdrColor=9\r\nHints=1\r\nDrive=C\r\nDirectory=C:\\PICTURES\r\nFilter=WMF\r\n");
}

// CB1 works in reverse: ticking it turns hints off, so the file gets Hints=0.
TEST_F(Settings, NoHintsAndNoLastDirectory)
{
    StartProgram();
    Configure([&] { testkit::Click(*ColorConfig->CB1, 5, 8); }, true);
    EXPECT_FALSE(Form1->FileListBox1->ShowHint());
    EXPECT_FALSE(Form1->Image1->ShowHint());
    Exit();
    const std::string text = SettingsText();
    EXPECT_NE(text.find("Hints=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("Drive=.\r\nDirectory=.\r\n"), std::string::npos);
}

TEST_F(Settings, EveryColourTheDialogGivesSurvivesASaveAndARestore)
{
    StartProgram();
    // Each round starts from the colours the previous restart restored, so one click per round
    // walks along the list. The background moves in rounds 0 to 5 and then stays, while the frame
    // moves in all eight.
    for (int step = 0; step < 8; ++step) {
        Configure([&] {
            StepBackground(step < 6 ? 1 : 0);
            StepFrame(1);
        }, true);
        // Copied before Exit because Restart replaces Form1. The comparison is with what the
        // dialog gave, so the test depends on no fixed order of colours.
        const TColor background = Form1->Panel1->Color(), frame = Form1->Shape2->Brush().Color();
        Exit();
        Restart();
        EXPECT_EQ(Form1->Panel1->Color(), background) << "step " << step;
        EXPECT_EQ(Form1->Shape2->Brush().Color(), frame) << "step " << step;
        EXPECT_EQ(Form1->Shape1->Pen().Color(), frame) << "step " << step;
    }
}

TEST_F(Settings, CodesOutsideTheirTablesChangeNothing)
{
    struct Case {
        const char* file;
        TColor background, frame;
    };
    // A missing or unknown code leaves the design's maroon, and one bad key does not stop the
    // other from being applied. In the fourth case 65541 is 65536 + 5, so its low 16 bits give 5,
    // which is teal.
    const Case cases[] = {
        {"[Dialog]\nBkgColor=4\n", clGray, clMaroon},
        {"[Dialog]\nBkgColor=7\n", clMaroon, clMaroon},
        {"[Dialog]\nBkgColor=65537\n", clMaroon, clMaroon},  // read by its low 16 bits: 1
        {"[Dialog]\nBkgColor=65541\nBdrColor=4\n", clTeal, clMaroon},
        {"[Dialog]\nBdrColor=4\nBkgColor=3\nFilter=ICO\n", clGreen, clMaroon},
        {"[Dialog]\nBdrColor=10\nBkgColor=5\n", clTeal, clFuchsia},
    };
    for (const Case& c : cases) {
        WriteSettings(c.file);
        // The file must be written before this call, since it is read at the start. On the first
        // pass no program has been started yet, and Restart serves as a plain start.
        Restart();
        EXPECT_EQ(Form1->Panel1->Color(), c.background) << c.file;
        EXPECT_EQ(Form1->Shape2->Brush().Color(), c.frame) << c.file;
    }
    // The last file has no Filter key, so the ICO chosen by the file before it must not carry over
    // the restart.
    EXPECT_EQ(Form1->FilterComboBox1->ItemIndex(), 0);
    // The last file's colours show in the dialog's model.
    Configure([&] {
        EXPECT_EQ(ColorConfig->Shape1->Brush().Color(), clTeal);
        EXPECT_EQ(ColorConfig->Shape3->Brush().Color(), clFuchsia);
        EXPECT_EQ(ColorConfig->Shape4->Pen().Color(), clFuchsia);
    }, false);
}

TEST_F(Settings, HintsDriveDirectoryAndFormat)
{
    // The directory is applied even though Drive is a dot; only the tick in CB2 depends on the
    // drive.
    WriteSettings("[Dialog]\nHints=0\nDrive=.\nDirectory=C:\\PICTURES\nFilter=ICO\n");
    StartProgram();
    EXPECT_TRUE(ColorConfig->CB1->Checked());
    EXPECT_FALSE(Form1->DocBtn->ShowHint());
    EXPECT_FALSE(Form1->RzLabel1->ShowHint());
    EXPECT_FALSE(ColorConfig->CB2->Checked()) << "Drive . leaves Last Dir. as designed";
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), "C:\\PICTURES");
    EXPECT_EQ(Form1->FileListBox1->Directory(), "C:\\PICTURES");
    EXPECT_EQ(Form1->FilterComboBox1->ItemIndex(), 2);
    EXPECT_EQ(Form1->FileListBox1->Mask(), "*.ICO");

    // Here the values are loose ones: Hints=2 counts as on, and a small drive letter is accepted.
    // With no Directory key the list opens at the root of D.
    WriteSettings("[Dialog]\nHints=2\nDrive=d\nFilter=wmf\n");
    Restart();
    EXPECT_FALSE(ColorConfig->CB1->Checked());
    EXPECT_TRUE(Form1->DocBtn->ShowHint());
    EXPECT_TRUE(ColorConfig->CB2->Checked());
    EXPECT_EQ(Form1->DriveComboBox1->Drive(), 'D');
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), "D:\\");
    EXPECT_EQ(Form1->FilterComboBox1->ItemIndex(), 0) << "a format in small letters matches nothing";
    EXPECT_EQ(Form1->FileListBox1->Mask(), "*.BMP");
}

// Cancel drops the colours, which reach the window only through OK, but a tick in CB2 stays. That
// is why the Exit at the end saves Drive=C.
TEST_F(Settings, CancelKeepsTheWindowButNotTheBoxes)
{
    StartProgram();
    Configure([&] {
        StepBackground(2);
        StepFrame(3);
        testkit::Click(*ColorConfig->CB2, 5, 8);
    }, false);
    EXPECT_EQ(Form1->Panel1->Color(), clMaroon);
    EXPECT_EQ(Form1->Shape2->Brush().Color(), clMaroon);
    EXPECT_TRUE(ColorConfig->CB2->Checked()) << "the box keeps its state across Cancel";
    Configure([&] { EXPECT_EQ(ColorConfig->Shape1->Brush().Color(), clMaroon) << "the model shows the window again"; }, false);
    Exit();
    EXPECT_NE(SettingsText().find("Drive=C\r\n"), std::string::npos);
}

TEST_F(Settings, AHandEditedFileKeepsEverythingElse)
{
    WriteSettings("; my settings\n[Other]\nkeep=me\n\n[Dialog]\n; colours\nBkgColor=2\nExtra=1\n");
    StartProgram();
    EXPECT_EQ(Form1->Panel1->Color(), clBlack);
    Exit();
    // BkgColor keeps its place between the comment and the unknown key, and the five missing keys
    // follow at the end of the section. They take the file's own LF line ends, not the CRLF of a
    // new file.
    EXPECT_EQ(SettingsText(), "; my settings\n[Other]\nkeep=me\n\n[Dialog]\n; colours\nBkgColor=2\nExtra=1\n"
                              "BdrColor=1\nHints=1\nDrive=.\nDirectory=.\nFilter=BMP\n");
}

// The checks pin the order of the restore: the colour comes before the directory and the filter
// after it, so green is applied and WMF is not.
TEST_F(Settings, AGoneDirectoryStopsTheRestoreWithAnErrorAndChangesNoFile)
{
    const std::string file = "[Dialog]\r\nBkgColor=3\r\nDrive=C\r\nDirectory=C:\\GONE\r\nFilter=WMF\r\n";
    WriteSettings(file);
    const auto seen = testkit::AnswerMessageBox([&] { StartProgram(); });
    EXPECT_EQ(seen.title, "Pictavo {BMP, WMF, ICO}");
    EXPECT_NE(seen.text.find("C:\\GONE"), std::string::npos) << seen.text;
    EXPECT_TRUE(Form1->Handle()->isVisible()) << "the main window shows all the same";
    EXPECT_EQ(Form1->Panel1->Color(), clGreen) << "the steps before it were applied";
    EXPECT_EQ(Form1->FilterComboBox1->ItemIndex(), 0) << "the steps after it were not";
    EXPECT_EQ(SettingsText(), file);
}

// The file-size limit of the process stands in for a full disk: a write past it fails as one on a
// full disk does, for the temporary file the save writes, not for the file already there.
class WriteLimit {
public:
    explicit WriteLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error code
        // instead, which the program can report as "File too large".
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~WriteLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int);
};

// In the running program: the error box shows while the message loop still runs, and the program
// ends once it is closed.
TEST_F(Settings, ASaveThatFailsSaysSoAndTheProgramEndsAfterTheBox)
{
    const std::string file = "; kept by hand\r\n[Dialog]\r\nBkgColor=3\r\nFilter=ICO\r\n";
    WriteSettings(file);
    StartProgram();
    Form1->FilterComboBox1->SetItemIndex(1);
    testkit::MessageBoxSeen seen;
    bool loopRanAfterTheBox = false;
    {
        // The limit covers every file this process writes, so the block ends before the checks
        // begin.
        const WriteLimit full(16);
        // Queued before Run starts, so the click is delivered by the running message loop.
        QTimer::singleShot(0, [] { testkit::Click(*Form1->ExitBtn, 10, 10); });
        seen = testkit::AnswerMessageBox([&] {
            Application->Run();
            loopRanAfterTheBox = true;
        });
    }
    EXPECT_TRUE(seen.shown) << "the box returned at once";
    EXPECT_TRUE(loopRanAfterTheBox);
    EXPECT_EQ(seen.title, "Pictavo {BMP, WMF, ICO}");
    EXPECT_EQ(seen.text, "Unable to write to C:\\pictavo.ini.\npictavo.ini: File too large.");
    EXPECT_TRUE(Application->Terminated()) << "the window closes as before";
    Application->ClearTerminated();
    EXPECT_EQ(SettingsText(), file) << "the old file stays byte for byte";
    // The failed save must also remove its temporary file, so the whole directory is searched for
    // one.
    for (const auto& entry : std::filesystem::directory_iterator(root_))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path().filename() << " is left";
}

// Room for the first keys of the record but not for all of them: the save is one step, so the file
// holds none of the new values rather than the first of them.
TEST_F(Settings, ASaveWithRoomForPartOfTheRecordLeavesTheOldFileWhole)
{
    const std::string file = "; kept by hand, a line long enough to be most of the file\r\n[Dialog]\r\nBkgColor=3\r\n";
    WriteSettings(file);
    StartProgram();
    Form1->FilterComboBox1->SetItemIndex(2);
    {
        // The five keys the file lacks need 12 + 9 + 9 + 13 + 12 = 55 bytes with their line ends,
        // so the full record cannot fit into 30 more.
        const WriteLimit room(file.size() + 30);  // BdrColor and Hints fit, the rest does not
        const auto seen = testkit::AnswerMessageBox([&] { Application->Dispatch([&] { Form1->ExitBtnClick(Form1->ExitBtn); }); });
        EXPECT_EQ(seen.text, "Unable to write to C:\\pictavo.ini.\npictavo.ini: File too large.");
    }
    Application->ClearTerminated();
    EXPECT_EQ(SettingsText(), file);
}

// Names may begin and end in blanks on Linux; the remembered directory keeps them.
TEST_F(Settings, ADirectoryWithBlanksAtItsEndsSurvivesASaveAndARestore)
{
    std::filesystem::create_directories(root_ / " both ends ");
    StartProgram();
    Form1->DirectoryListBox1->SetDirectory("C:\\ both ends ");
    Configure([&] { testkit::Click(*ColorConfig->CB2, 5, 8); }, true);
    Exit();
    // The path is saved in quotes, unlike the plain C:\PICTURES above, and the restore must take
    // them off again for the last check to hold.
    EXPECT_NE(SettingsText().find("Directory=\"C:\\ both ends \"\r\n"), std::string::npos) << SettingsText();
    Restart();
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), "C:\\ both ends ");
}

TEST_F(Settings, ADirectoryPathOfAnyLengthSurvivesASaveAndARestore)
{
    const std::string dos = MakeDeepDirectory();
    // Drive=C ticks CB2 during the restore, so Exit saves the directory again without a visit to
    // the dialog.
    WriteSettings("[Dialog]\r\nDrive=C\r\nDirectory=" + dos + "\r\n");
    StartProgram();
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), dos);
    Exit();
    EXPECT_NE(SettingsText().find("Directory=" + dos + "\r\n"), std::string::npos) << SettingsText();
    Restart();
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), dos);
}

TEST_F(Settings, ASettingsFileTooLargeToReadGivesAnErrorAndIsNotReplaced)
{
    WriteSettings("[Dialog]\r\nBkgColor=3\r\n");
    // One byte past the limit is the smallest size that must be refused: 16777216 + 1 gives the
    // 16777217 in the message.
    std::filesystem::resize_file(root_ / "pictavo.ini", win::ProfileFile::kMaxBytes + 1);  // sparse
    const auto seen = testkit::AnswerMessageBox([&] { StartProgram(); });
    EXPECT_EQ(seen.text, "Cannot open file C:\\pictavo.ini.\npictavo.ini: the file is too large to read (16777217 "
                         "bytes; the limit is 16777216).");
    EXPECT_TRUE(Form1->Handle()->isVisible());
    // Saving fails for the same reason as loading, and the size check at the end shows that the
    // oversized file was not replaced by a fresh record.
    const auto saved = testkit::AnswerMessageBox([&] { Application->Dispatch([&] { Form1->ExitBtnClick(Form1->ExitBtn); }); });
    EXPECT_NE(saved.text.find("Unable to write to C:\\pictavo.ini.\npictavo.ini: the file is too large"), std::string::npos)
        << saved.text;
    Application->ClearTerminated();
    EXPECT_EQ(std::filesystem::file_size(root_ / "pictavo.ini"), win::ProfileFile::kMaxBytes + 1);
}

} // namespace
