// The main window driven as a user drives it: the browser controls follow one another, a chosen
// file shows in the preview with its name and size in the caption, the preview's hint follows the
// picture's size, and a click on the preview opens the enlarged view or says it is not needed.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include "platform/formats/PictureFormats.h"
#include "support/FormTestKit.h"
#include "support/ProgramFixture.h"

using namespace vcl;

namespace {

// The fixture fills C:\PICTURES with bitmaps whose sizes lie around the preview's limit of 248 x
// 248, a broken one and a text file, then starts the program and lists that directory. Tests act
// through real clicks and keys, or through Choose, which selects a file and calls the list's key
// handler directly. They judge the result by the caption, the preview's picture and hint, the view
// form and the text of message boxes. A file written after SetUp must be listed by setting the
// directory again before Choose or ClickItem can find it.
class MainWindow : public testkit::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        WriteBitmap("PICTURES/bird.bmp", 640, 480);
        // The next three sizes sit at the limit: 248 x 248 just fits, 249 x 10 is one pixel too
        // wide, and 247 x 247 is one pixel below it.
        WriteBitmap("PICTURES/fits.bmp", 248, 248);
        WriteBitmap("PICTURES/wide.bmp", 249, 10);
        WriteBitmap("PICTURES/small.bmp", 247, 247);
        // The text begins with the BM mark of a bitmap, so it gets past that mark and fails at the
        // header behind it.
        WriteBytes("PICTURES/broken.bmp", "BM this is no bitmap");
        WriteBytes("PICTURES/notes.txt", "text");
        StartProgram();
        Form1->DirectoryListBox1->SetDirectory("C:\\PICTURES");
    }

    // ADD_FAILURE records the failure but does not end the test, so callers go on with -1: Choose
    // then clears the selection, and ClickItem aims above the first row.
    int IndexOf(const std::string& name)
    {
        for (int i = 0; i < Form1->FileListBox1->Count(); ++i)
            if (Form1->FileListBox1->Items(i) == name)
                return i;
        ADD_FAILURE() << name << " is not listed";
        return -1;
    }

    // A press at the middle of the item's row, as the user clicks.
    void ClickItem(const std::string& name, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const int row = IndexOf(name);
        // With rows of 16 pixels, row 2 gives y = 2 * 16 + 8 = 40, the middle of 32 to 47. This
        // holds only while the list is not scrolled.
        testkit::Click(*Form1->FileListBox1, 30, row * Form1->FileListBox1->ItemHeight() + 8, button, mods);
    }

    // The handler is called directly, so neither the keyboard focus nor the event queue matters
    // here; EnterAndLeftClicksShowTheFile covers the real key.
    void Choose(const std::string& name)
    {
        Form1->FileListBox1->SetItemIndex(IndexOf(name));
        std::uint16_t key = VK_RETURN;
        Form1->FileListBox1KeyDown(Form1->FileListBox1, key, {});
    }
};

TEST_F(MainWindow, ChoosingADriveMovesTheDirectoryListAndThenTheFileList)
{
    Form1->DriveComboBox1->SetDrive('D');
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), "D:\\");
    EXPECT_EQ(Form1->FileListBox1->Directory(), "D:\\");
    // A lower-case letter is accepted, and Drive() reports it as a capital.
    Form1->DriveComboBox1->SetDrive('c');
    EXPECT_EQ(Form1->DriveComboBox1->Drive(), 'C');
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), "C:\\PICTURES") << "each drive keeps its directory";
    EXPECT_EQ(Form1->FileListBox1->Directory(), "C:\\PICTURES");
}

TEST_F(MainWindow, ANewDirectoryListsItsMatchingFilesWithNoneSelected)
{
    // The five are bird, fits, wide, small and broken: the list goes by name, so the broken file
    // counts and notes.txt does not.
    EXPECT_EQ(Form1->FileListBox1->Count(), 5) << "bitmaps only";
    EXPECT_EQ(Form1->FileListBox1->ItemIndex(), -1);
    EXPECT_EQ(Form1->FileListBox1->FileName(), "");
    // SetUp writes no metafile, so the new mask must empty the list.
    Form1->FilterComboBox1->SetItemIndex(1);
    EXPECT_EQ(Form1->FileListBox1->Mask(), "*.WMF");
    EXPECT_EQ(Form1->FileListBox1->Count(), 0);
}

TEST_F(MainWindow, EnterAndLeftClicksShowTheFile)
{
    Form1->FileListBox1->SetFocus();
    ClickItem("bird.bmp");
    EXPECT_EQ(Form1->Caption(), "bird.bmp 640 x 480");
    // Each step opens a different file, so the caption shows that this very step worked; Shift
    // must not get in the way of a click or of Enter.
    ClickItem("fits.bmp", Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Form1->Caption(), "fits.bmp 248 x 248");
    Form1->FileListBox1->SetItemIndex(IndexOf("wide.bmp"));
    testkit::PressKey(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Form1->Caption(), "wide.bmp 249 x 10");
}

TEST_F(MainWindow, ADoubleClickShowsTheFileTwice)
{
    int loads = 0;
    // The caption reads the same after one load or two, so the loads are counted through the
    // picture's change event.
    Form1->Image1->Picture().OnChange = [&] { ++loads; };
    const int row = IndexOf("bird.bmp");
    QWidget* viewport = testkit::Showing(*Form1->FileListBox1, 30, row * 16 + 8).first;
    (void)viewport;
    testkit::Click(*Form1->FileListBox1, 30, row * 16 + 8);
    // Mouse events must go to the widget really under the pointer, which may be a child of the
    // list's own widget, so it is looked up by its screen position.
    QTest::mouseDClick(QApplication::widgetAt(Form1->FileListBox1->Handle()->mapToGlobal(QPoint(30, row * 16 + 8))),
                       Qt::LeftButton, {}, QPoint(30, row * 16 + 8));
    EXPECT_EQ(Form1->Caption(), "bird.bmp 640 x 480");
    // This is a lower bound, because QTest's double click may bring presses of its own and so
    // further loads.
    EXPECT_GE(loads, 2);
}

TEST_F(MainWindow, OtherButtonsKeysAndEmptySelectionsChangeNothing)
{
    const std::string caption = Form1->Caption();
    ClickItem("bird.bmp", Qt::RightButton);
    ClickItem("bird.bmp", Qt::MiddleButton);
    EXPECT_EQ(Form1->Caption(), caption);
    Form1->FileListBox1->SetFocus();
    // Selecting row 0 gives the arrows a known start: two presses of Down lead to row 2.
    Form1->FileListBox1->SetItemIndex(0);
    testkit::PressKey(Qt::Key_Down);
    testkit::PressKey(Qt::Key_Down);
    EXPECT_EQ(Form1->FileListBox1->ItemIndex(), 2) << "the arrows move the selection";
    EXPECT_EQ(Form1->Caption(), caption) << "but show nothing";
    // Setting the same directory again lists it afresh with nothing selected, so the Enter that
    // follows has no file to open.
    Form1->FileListBox1->SetDirectory("C:\\PICTURES");
    std::uint16_t key = VK_RETURN;
    Form1->FileListBox1KeyDown(Form1->FileListBox1, key, {});
    EXPECT_EQ(Form1->Caption(), caption);
    // The width is 0 while no picture is loaded, so nothing was shown on the way either.
    EXPECT_EQ(Form1->Image1->Picture().Width(), 0);
}

TEST_F(MainWindow, TheCaptionStaysWhenFormatDriveOrDirectoryChange)
{
    Choose("bird.bmp");
    EXPECT_EQ(Form1->Caption(), "bird.bmp 640 x 480");
    Form1->FilterComboBox1->SetItemIndex(2);
    Form1->DriveComboBox1->SetDrive('D');
    Form1->DirectoryListBox1->SetDirectory("D:\\");
    EXPECT_EQ(Form1->Caption(), "bird.bmp 640 x 480");
    EXPECT_EQ(Form1->Image1->Picture().Width(), 640);
}

TEST_F(MainWindow, ThePreviewHintFollowsThePictureSize)
{
    // The large picture comes first, so the hint is seen to go on and then off again; a width of
    // 249 is enough, though the height is only 10.
    Choose("wide.bmp");
    EXPECT_TRUE(Form1->Image1->ShowHint()) << "249 x 10 is larger than the preview";
    Choose("fits.bmp");
    EXPECT_FALSE(Form1->Image1->ShowHint()) << "248 x 248 fits";
    // From here on loading leaves ShowHint alone: fits.bmp turned it off, and wide.bmp, which
    // turned it on above, no longer does.
    ColorConfig->CB1->SetChecked(true);
    Choose("wide.bmp");
    EXPECT_FALSE(Form1->Image1->ShowHint()) << "with No Hints the switch stays as it was";
    Form1->Image1->SetShowHint(true);
    Choose("bird.bmp");
    EXPECT_TRUE(Form1->Image1->ShowHint());
}

TEST_F(MainWindow, ABrokenBitmapLeavesTheGoodOneInPlace)
{
    // A good picture has to be shown first, or there would be nothing for the failed load to keep.
    Choose("bird.bmp");
    const auto seen = testkit::AnswerMessageBox([&] { Application->Dispatch([&] { Choose("broken.bmp"); }); });
    EXPECT_EQ(seen.title, "Pictavo {BMP, WMF, ICO}");
    // The number comes from the file's own text: a bitmap's header size is the four bytes at
    // offset 14, low byte first. In "BM this is no bitmap" these are "bitm", or 62 69 74 6D in
    // hex, which makes 0x6D746962 = 1836345698.
    EXPECT_EQ(seen.text, "Bitmap image is not valid.\nbroken.bmp: unknown header size 1836345698.");
    EXPECT_EQ(Form1->Caption(), "bird.bmp 640 x 480");
    EXPECT_EQ(Form1->Image1->Picture().Width(), 640);
}

TEST_F(MainWindow, SmallOrEmptyPreviewsGiveTheNotice)
{
    // The empty name stands for a preview without a picture, so the first pass clicks it before
    // anything has been chosen.
    for (const char* file : {"", "small.bmp"}) {
        if (*file)
            Choose(file);
        const auto seen = testkit::AnswerMessageBox([&] { Form1->Image1Click(Form1->Image1); });
        EXPECT_EQ(seen.title, "Information") << file;
        EXPECT_EQ(seen.text, "Image does not need to be ENLARGED") << file;
        EXPECT_FALSE(ViewForm->Visible());
    }
}

TEST_F(MainWindow, TheEnlargedViewShowsTheWholePictureWithScrollBarsWhereNeeded)
{
    // The fixed screen decides which bars are needed: 2000 x 1500 exceeds it both ways, 1500 x 100
    // only in width, and 300 x 250 in neither.
    Screen->SetSizeForTesting(640, 480);
    WriteBitmap("PICTURES/huge.bmp", 2000, 1500);
    WriteBitmap("PICTURES/panorama.bmp", 1500, 100);
    WriteBitmap("PICTURES/medium.bmp", 300, 250);
    // SetUp listed the directory before these three files were written, so it is read again for
    // Choose to find them.
    Form1->FileListBox1->SetDirectory("C:\\PICTURES");
    struct Case {
        const char* file;
        bool horizontal, vertical;
    };
    for (const Case c : {Case{"huge.bmp", true, true}, Case{"panorama.bmp", true, false}, Case{"medium.bmp", false, false}}) {
        Choose(c.file);
        Form1->Image1Click(Form1->Image1);
        ASSERT_TRUE(ViewForm->Visible()) << c.file;
        EXPECT_EQ(ViewForm->Caption(), Form1->Caption());
        EXPECT_EQ(ViewForm->HorzScrollBar().IsScrollBarVisible(), c.horizontal) << c.file;
        EXPECT_EQ(ViewForm->VertScrollBar().IsScrollBarVisible(), c.vertical) << c.file;
        const TRect client = ViewForm->ClientRect();
        // The image control is at least as large as the client area, though the picture itself
        // keeps its size. For panorama.bmp it is 1500 wide but as high as the client area, so a
        // click below the 100 rows of the picture still reaches it.
        EXPECT_EQ(ViewForm->Image1->Width(), std::max(Form1->Image1->Picture().Width(), client.Width()));
        EXPECT_EQ(ViewForm->Image1->Height(), std::max(Form1->Image1->Picture().Height(), client.Height()));
        EXPECT_EQ(ViewForm->Image1->Picture().Width(), Form1->Image1->Picture().Width());
        testkit::Click(*ViewForm->Image1, 5, 5);
        // The view must also be hidden again for the next case, whose check for a visible view
        // would otherwise prove nothing.
        EXPECT_FALSE(ViewForm->Visible()) << "a click anywhere on the picture hides the view";
    }
}

TEST_F(MainWindow, TheViewKeepsItsScrollPositionWithinTheNewRanges)
{
    Screen->SetSizeForTesting(640, 480);
    WriteBitmap("PICTURES/huge.bmp", 2000, 1500);
    Form1->FileListBox1->SetDirectory("C:\\PICTURES");
    Choose("huge.bmp");
    Form1->Image1Click(Form1->Image1);
    EXPECT_EQ(ViewForm->Image1->Left(), 0);
    ViewForm->HorzScrollBar().SetPosition(700);
    // Scrolling moves the image control inside the form, so position 700 appears as a left edge of
    // -700.
    EXPECT_EQ(ViewForm->Image1->Left(), -700);
    ViewForm->Hide();
    Choose("bird.bmp");
    Form1->Image1Click(Form1->Image1);
    const TRect client = ViewForm->ClientRect();
    // The old position of 700 lies beyond a picture 640 wide. The last position is the range less
    // the visible width: with a client width of 620, for example, it would be 20.
    EXPECT_EQ(ViewForm->HorzScrollBar().Position(), 640 - client.Width()) << "as far as the new range allows";
    ViewForm->Hide();
}

TEST_F(MainWindow, TabVisitsFilterDriveDirectoriesFilesAndExit)
{
    Form1->FilterComboBox1->SetFocus();
    // The starting control is entered by hand, and five presses of Tab add five more, the last of
    // which must be the start again.
    std::vector<TWinControl*> order = {Form1->FilterComboBox1};
    for (int i = 0; i < 5; ++i) {
        testkit::PressKey(Qt::Key_Tab);
        order.push_back(TWinControl::FromWidget(QApplication::focusWidget()));
    }
    const std::vector<TWinControl*> expected = {Form1->FilterComboBox1, Form1->DriveComboBox1, Form1->DirectoryListBox1,
                                                Form1->FileListBox1, Form1->ExitBtn, Form1->FilterComboBox1};
    EXPECT_EQ(order, expected) << "the configuration and documentation buttons are no tab stops";
}

TEST_F(MainWindow, APathLongerThanACountedStringLoadsTheRealFile)
{
    // A counted string would cut the file's path and name another file, or none.
    const std::string dos = MakeDeepDirectory();
    // The three directory names alone make 270 characters, more than the 255 that a counted string
    // can hold.
    WriteBitmap(std::string(90, 'a') + "/" + std::string(90, 'b') + "/" + std::string(90, 'c') + "/deep.bmp", 300, 200);
    Form1->DirectoryListBox1->SetDirectory(dos);
    Choose("deep.bmp");
    // This confirms that the path really is past the limit; with a shorter one the caption below
    // would prove nothing.
    EXPECT_GT(Form1->FileListBox1->FileName().size(), 255u);
    EXPECT_EQ(Form1->Caption(), "deep.bmp 300 x 200");
}

// What a file system may hold under a picture's name: each gives its error box at once (none may
// block or read without end), and the picture shown before stays.
TEST_F(MainWindow, FilesThatCannotBeReadGiveTheirErrorAndKeepTheShownPicture)
{
    namespace fs = std::filesystem;
    const fs::path dir = root_ / "HOSTILE";
    fs::create_directories(dir);
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);
    // This device never reaches an end, so a loop that reads until the end of the file would not
    // stop.
    fs::create_symlink("/dev/zero", dir / "zero.bmp");
    // The system reports this as a regular file of 0 bytes although it has content, so a check of
    // the file's type lets it through and only reading shows the mismatch.
    fs::create_symlink("/proc/cpuinfo", dir / "cpuinfo.bmp");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "socket.bmp").string();
    // sun_path is a small fixed array. The path must be shorter than it, not equal, to leave room
    // for the closing zero.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    // copy() adds no closing zero; it comes from the {} that cleared the address.
    socketPath.copy(address.sun_path, socketPath.size());
    // bind() is what creates socket.bmp in the directory, so it has to happen before the directory
    // is listed.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // gone.bmp and folder.bmp start as proper bitmaps so that the listing takes them in as files;
    // they are changed only afterwards.
    WriteBitmap("HOSTILE/gone.bmp", 10, 10);
    WriteBitmap("HOSTILE/folder.bmp", 10, 10);
    WriteBitmap("HOSTILE/grows.bmp", 2000, 2000);

    Choose("bird.bmp");
    // This takes the listing that the cases choose from, so it must come after all the files are
    // made and before two of them are changed.
    Form1->DirectoryListBox1->SetDirectory("C:\\HOSTILE");
    // Changed between the listing and the click.
    fs::remove(dir / "gone.bmp");
    fs::remove(dir / "folder.bmp");
    // The name in the list now belongs to a directory, so the type seen at listing time no longer
    // holds when the file is opened.
    fs::create_directory(dir / "folder.bmp");

    // The first five cases fail while the file is being opened, the last two while it is being
    // read, which is why their messages begin differently.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"fifo.bmp", "Cannot open file C:\\HOSTILE\\fifo.bmp.\nfifo.bmp: it is not a file."},
        {"zero.bmp", "Cannot open file C:\\HOSTILE\\zero.bmp.\nzero.bmp: it is not a file."},
        {"socket.bmp", "Cannot open file C:\\HOSTILE\\socket.bmp.\nsocket.bmp: it is not a file."},
        {"folder.bmp", "Cannot open file C:\\HOSTILE\\folder.bmp.\nfolder.bmp: it is not a file."},
        {"gone.bmp", "Cannot open file C:\\HOSTILE\\gone.bmp.\ngone.bmp: No such file or directory."},
        {"grows.bmp", "Stream read error.\ngrows.bmp: it changed while it was read."},
        // Files of the system, whose size says nothing of what they hold, reached through a link.
        {"cpuinfo.bmp", "Stream read error.\ncpuinfo.bmp: it holds more than the 0 bytes that its size says."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The growing file gets appended to once the program has it open and knows its size.
        if (std::string(c.name) == "grows.bmp")
            formats::setPictureOpenedHookForTesting([](const std::string& path) {
                // The 4096 extra bytes make the file longer than the size the program has already
                // noted, which is the change it must detect.
                std::ofstream(path, std::ios::binary | std::ios::app) << std::string(4096, 'x');
            });
        const auto seen = testkit::AnswerMessageBox([&] { Application->Dispatch([&] { Choose(c.name); }); });
        // The hook is cleared before the next case, or it would also try to append to cpuinfo.bmp,
        // a link to a system file.
        formats::setPictureOpenedHookForTesting({});
        EXPECT_EQ(seen.text, c.message);
        // This is checked after each case, so a failure that lost the shown picture is reported
        // under the name of the file that caused it.
        EXPECT_EQ(Form1->Caption(), "bird.bmp 640 x 480");
        EXPECT_EQ(Form1->Image1->Picture().Width(), 640);
    }
    ::close(sock);
}

} // namespace
