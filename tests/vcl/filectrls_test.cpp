// The drive box, directory list, file list and filter box on a real directory tree mapped as C:.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include "platform/vcl/BusyCursor.h"
#include "platform/vcl/ErrorReportText.h"
#include "platform/vcl/FileCtrls.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ReadListing.h"
#include "platform/win/Drives.h"

namespace fs = std::filesystem;
using namespace vcl;

namespace {

using Names = std::vector<std::string>;

// C: is a fresh temporary tree (made current, at its root); Z: is the host's root. C: holds
// bird.bmp, readme.txt and the directories EMPTY and PICTURES; PICTURES holds bird.bmp, Cat.BMP,
// Zebra.bmp, dog.wmf, notes.txt and the directories Holiday (with 2024) and archive.
class FileCtrlsTest : public ::testing::Test {
protected:
    // The order matters: the tree has to exist before it is mapped, and the drives must be mapped
    // and C: made current before a test creates controls, which start from the current directory.
    void SetUp() override
    {
        // mkdtemp overwrites the XXXXXX in place, hence a writable string rather than a path; each
        // test thereby gets a tree of its own.
        std::string base = (fs::temp_directory_path() / "pictavo-filectrls-XXXXXX").string();
        ASSERT_NE(::mkdtemp(base.data()), nullptr);
        root_ = base;
        for (const char* name : {"bird.bmp", "readme.txt", "PICTURES/bird.bmp", "PICTURES/Cat.BMP",
                                 "PICTURES/Zebra.bmp", "PICTURES/dog.wmf", "PICTURES/notes.txt"})
            Touch(name);
        fs::create_directories(root_ / "PICTURES" / "Holiday" / "2024");
        fs::create_directories(root_ / "PICTURES" / "archive");
        fs::create_directories(root_ / "EMPTY");
        win::SetDrives(win::DriveTable::Parse("C=" + root_.string() + ";Z=/"));
        // Each drive keeps its own current directory. Visiting Z: and then C: puts both at their
        // roots and leaves C: as the current drive.
        win::ChangeDirectory("Z:\\");
        win::ChangeDirectory("C:\\");
        // Has no owner, so the unique_ptr alone decides when the form and the controls it owns go.
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(0, 0, 500, 400);
    }

    // Undoes the process-wide settings. The form goes first, while the drives its controls show
    // are still mapped.
    void TearDown() override
    {
        form_.reset();
        // Application outlives the test, while a handler set by a test may refer to that test's
        // local variables.
        Application->OnException = nullptr;
        win::SetDrives(win::DriveTable::FromEnvironment());
        std::error_code error;
        // The overload with an error code does not throw on a failed removal, so cleaning up
        // cannot mask the test's own outcome.
        fs::remove_all(root_, error);
    }

    // Takes a path relative to the root of C:, with forward slashes, and creates missing parent
    // directories. A file that exists is overwritten.
    void Touch(const std::string& name)
    {
        fs::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name) << "x";
    }

    // The form is passed as owner and frees the control, so tests hold plain pointers and need no
    // delete.
    template <class T>
    T* Make(int left = 10, int top = 10, int width = 150, int height = 120)
    {
        auto* control = new T(form_.get());
        control->SetParent(form_.get());
        control->SetBounds(left, top, width, height);
        return control;
    }

    // Waits until the window is exposed and pending events have run, so that row rectangles are
    // laid out and simulated input meets a visible control.
    void ShowForm()
    {
        form_->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_->Handle()));
        QApplication::processEvents();
    }

    // Neither cast is checked: View is for the two list boxes and Box for the two combo boxes.
    static QListView* View(TWinControl* control) { return static_cast<QListView*>(control->Handle()); }
    static QComboBox* Box(TWinControl* control) { return static_cast<QComboBox*>(control->Handle()); }

    // Pending events run first, since a refill or a new row height may have left the layout
    // outdated. The point is in viewport coordinates, and the list is not scrolled to the row.
    static QPoint RowCentre(TWinControl* control, int row)
    {
        QListView* view = View(control);
        QApplication::processEvents();
        return view->visualRect(view->model()->index(row, 0)).center();
    }

    // Sent to the viewport, not the view: the viewport is the widget that receives mouse input in
    // a Qt item view and the one RowCentre measures in.
    static void Click(TWinControl* control, int row, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(View(control)->viewport(), button, modifiers, RowCentre(control, row));
    }

    // As the platform delivers one: press, release, double-click press, release.
    static void DoubleClick(TWinControl* control, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* viewport = View(control)->viewport();
        // Taken once, so that the whole sequence hits one spot even if an event along the way
        // changes the list.
        const QPoint at = RowCentre(control, row);
        QTest::mouseClick(viewport, button, Qt::NoModifier, at);
        QTest::mouseDClick(viewport, button, Qt::NoModifier, at);
        QTest::mouseRelease(viewport, button, Qt::NoModifier, at);
    }

    // Reads the control rather than the Qt model, so it also works on a form that has not been
    // shown.
    static Names Items(const TFileListBox& list)
    {
        Names names;
        for (int i = 0; i < list.Count(); ++i)
            names.push_back(list.Items(i));
        return names;
    }
    static Names Items(const TDirectoryListBox& list)
    {
        Names names;
        for (int i = 0; i < list.Count(); ++i)
            names.push_back(list.Items(i));
        return names;
    }

    // The host directory that C: stands for.
    fs::path root_;
    std::unique_ptr<TForm> form_;
};

// ---------------------------------------------------------------- file list

TEST_F(FileCtrlsTest, FileListStartsAtTheCurrentDirectoryWithEveryFile)
{
    auto* list = Make<TFileListBox>();
    EXPECT_EQ(list->Directory(), "C:\\");
    EXPECT_EQ(list->Mask(), "*.*");
    EXPECT_EQ(Items(*list), (Names{"bird.bmp", "readme.txt"}));  // no directories
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(FileCtrlsTest, FileListListsTheFilesMatchingItsMaskWithoutCaseInOrder)
{
    struct Case {
        const char* mask;
        Names names;
    };
    // A semicolon separates patterns, and case counts neither in matching nor in sorting. Thus
    // "*.bmp;*.WMF" puts dog.wmf before Zebra.bmp, although a byte-wise order would put the
    // capital Z first.
    const Case cases[] = {
        {"*.BMP", {"bird.bmp", "Cat.BMP", "Zebra.bmp"}},
        {"*.bmp;*.WMF", {"bird.bmp", "Cat.BMP", "dog.wmf", "Zebra.bmp"}},
        {"*.*", {"bird.bmp", "Cat.BMP", "dog.wmf", "notes.txt", "Zebra.bmp"}},
        {"?at.*", {"Cat.BMP"}},
        {"*.ICO", {}},
    };
    auto* list = Make<TFileListBox>();
    list->SetDirectory("C:\\PICTURES");
    for (const Case& c : cases) {
        // The directory is set once, before the loop, so a new mask alone must refill the list.
        list->SetMask(c.mask);
        EXPECT_EQ(Items(*list), c.names) << c.mask;
    }
}

TEST_F(FileCtrlsTest, NewDirectoryRereadsAndSelectsNothing)
{
    auto* list = Make<TFileListBox>();
    list->SetMask("*.BMP");
    ShowForm();
    // Selects a row so that the change of directory below has a selection to lose.
    Click(list, 0);
    ASSERT_EQ(list->ItemIndex(), 0);

    list->SetDirectory("c:\\pictures");  // any case in, the names on disk out
    EXPECT_EQ(list->Directory(), "C:\\PICTURES");
    EXPECT_EQ(Items(*list), (Names{"bird.bmp", "Cat.BMP", "Zebra.bmp"}));
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->FileName(), "");
    // The Qt view has a selection of its own, which must be cleared along with ItemIndex or a row
    // would stay highlighted.
    EXPECT_TRUE(View(list)->selectionModel()->selectedRows().isEmpty());

    Touch("PICTURES/eagle.BMP");
    // Setting an unchanged directory is how a caller refreshes the list; the new file takes its
    // sorted place, before Zebra.bmp.
    list->SetDirectory("C:\\PICTURES");  // the same directory is read again
    EXPECT_EQ(Items(*list), (Names{"bird.bmp", "Cat.BMP", "eagle.BMP", "Zebra.bmp"}));
}

TEST_F(FileCtrlsTest, FileNameJoinsDirectoryAndSelectedName)
{
    auto* list = Make<TFileListBox>();
    list->SetMask("*.BMP");
    list->SetItemIndex(0);
    EXPECT_EQ(list->FileName(), "C:\\bird.bmp");  // the root already ends with a backslash
    list->SetDirectory("C:\\PICTURES");
    EXPECT_EQ(list->FileName(), "");
    list->SetItemIndex(1);
    EXPECT_EQ(list->FileName(), "C:\\PICTURES\\Cat.BMP");
    // Only three files match, so 7 is out of range; that clears the selection instead of throwing.
    list->SetItemIndex(7);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->FileName(), "");
}

TEST_F(FileCtrlsTest, MissingDirectoryThrowsAndKeepsTheListing)
{
    auto* list = Make<TFileListBox>();
    list->SetDirectory("C:\\PICTURES");
    // Row 3 of bird, Cat, dog, notes, Zebra is notes.txt, the name checked again after the
    // failure.
    list->SetItemIndex(3);
    try {
        list->SetDirectory("C:\\NOWHERE");
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        // The error keeps the short message apart from the detail, which names the path as the
        // program wrote it.
        EXPECT_EQ(e.Message(), "I/O error 3");
        EXPECT_EQ(e.Detail(), "C:\\NOWHERE: No such directory");
    }
    // Directory, listing and selection all survive, so a failed read must not have cleared
    // anything beforehand.
    EXPECT_EQ(list->Directory(), "C:\\PICTURES");
    EXPECT_EQ(list->Count(), 5);
    EXPECT_EQ(list->FileName(), "C:\\PICTURES\\notes.txt");
}

TEST_F(FileCtrlsTest, ApplyFilePathTakesADirectoryAMaskOrAFile)
{
    // The three forms are told apart by what the path names: an existing directory is entered, a
    // last part with wildcards becomes the mask, and a file is selected in its directory.
    auto* list = Make<TFileListBox>();
    list->ApplyFilePath("C:\\PICTURES");
    EXPECT_EQ(list->Directory(), "C:\\PICTURES");
    EXPECT_EQ(list->ItemIndex(), -1);

    list->ApplyFilePath("C:\\*.txt");
    EXPECT_EQ(list->Directory(), "C:\\");
    EXPECT_EQ(list->Mask(), "*.txt");
    EXPECT_EQ(Items(*list), (Names{"readme.txt"}));

    // With *.txt still in force the listing would leave out Zebra.bmp, and there would be no row
    // to select.
    list->SetMask("*.*");
    list->ApplyFilePath("C:\\PICTURES\\ZEBRA.BMP");
    // The selection is found without regard to case, and FileName gives the spelling on disk.
    EXPECT_EQ(list->FileName(), "C:\\PICTURES\\Zebra.bmp");
}

TEST_F(FileCtrlsTest, RowsHaveTheItemHeightAndTheListsWidth)
{
    auto* list = Make<TFileListBox>();
    list->SetDirectory("C:\\PICTURES");
    list->SetItemHeight(16);
    ShowForm();
    QListView* view = View(list);
    const QRect first = view->visualRect(view->model()->index(0, 0));
    EXPECT_EQ(first.height(), 16);
    // A row spans the whole viewport, so a click to the right of a short name still hits it.
    EXPECT_EQ(first.width(), view->viewport()->width());
    EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).top(), first.top() + 16);

    list->SetItemIndex(3);
    // Changed while the list is showing: the rows must be laid out again without losing the
    // selected one.
    list->SetItemHeight(20);
    QApplication::processEvents();
    EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).height(), 20);
    EXPECT_EQ(list->ItemIndex(), 3);
}

TEST_F(FileCtrlsTest, LeftPressSelectsTheItemBeforeOnMouseDown)
{
    auto* list = Make<TFileListBox>();
    list->SetDirectory("C:\\PICTURES");
    struct Press {
        TMouseButton button;
        int itemIndex;
        std::string fileName;
    };
    std::vector<Press> presses;
    list->OnMouseDown = [&](TObject* sender, TMouseButton button, TShiftState, int, int) {
        EXPECT_EQ(sender, list);
        // Copies what the handler sees at the time of the press, because later presses change the
        // list.
        presses.push_back({button, list->ItemIndex(), list->FileName()});
    };
    ShowForm();

    Click(list, 1);
    Click(list, 2, Qt::LeftButton, Qt::ControlModifier);
    Click(list, 2, Qt::LeftButton, Qt::ControlModifier);  // Ctrl does not take the selection away
    Click(list, 0, Qt::LeftButton, Qt::ShiftModifier);
    // Four clicks, four events: a press on the row already selected is reported too.
    ASSERT_EQ(presses.size(), 4u);
    EXPECT_EQ(presses[0].itemIndex, 1);
    EXPECT_EQ(presses[0].fileName, "C:\\PICTURES\\Cat.BMP");
    EXPECT_EQ(presses[1].itemIndex, 2);
    EXPECT_EQ(presses[2].itemIndex, 2);
    // Shift does not extend a selection: the press on row 0 simply selects that row.
    EXPECT_EQ(presses[3].itemIndex, 0);
    EXPECT_TRUE(list->Focused());
}

TEST_F(FileCtrlsTest, RightAndMiddlePressesLeaveTheSelection)
{
    auto* list = Make<TFileListBox>();
    list->SetDirectory("C:\\PICTURES");
    std::vector<std::pair<TMouseButton, int>> presses;
    list->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState, int, int) {
        presses.emplace_back(button, list->ItemIndex());
    };
    ShowForm();
    Click(list, 1);
    Click(list, 3, Qt::RightButton);
    Click(list, 4, Qt::MiddleButton);
    // The right press lands on row 3 and the middle one on row 4, yet both handlers still see row
    // 1 selected.
    const std::vector<std::pair<TMouseButton, int>> expected = {{mbLeft, 1}, {mbRight, 1}, {mbMiddle, 1}};
    EXPECT_EQ(presses, expected);
    EXPECT_EQ(list->ItemIndex(), 1);
}

TEST_F(FileCtrlsTest, DoubleClickRaisesTwoLeftPresses)
{
    auto* list = Make<TFileListBox>();
    list->SetDirectory("C:\\PICTURES");
    int presses = 0;
    list->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState, int, int) {
        EXPECT_EQ(button, mbLeft);
        EXPECT_EQ(list->ItemIndex(), 2);
        ++presses;
    };
    ShowForm();
    DoubleClick(list, 2);
    // Qt delivers the second press as a double-click event of its own type; the list must report
    // that as an ordinary press as well.
    EXPECT_EQ(presses, 2);
}

TEST_F(FileCtrlsTest, PressOnTheScrollBarIsNoPressOnTheList)
{
    // Forty rows cannot fit into a list 100 pixels high, which forces the vertical scroll bar to
    // appear.
    for (int i = 0; i < 40; ++i)
        Touch("MANY/file" + std::to_string(100 + i) + ".bmp");
    auto* list = Make<TFileListBox>(10, 10, 150, 100);
    list->SetDirectory("C:\\MANY");
    int presses = 0;
    list->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
    ShowForm();
    QScrollBar* bar = View(list)->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // Aims at the lower end of the bar, away from the slider at the top, so the click scrolls
    // down.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() - 25));
    EXPECT_EQ(presses, 0);
    // Shows that the click did reach the bar; without this the zero presses would prove little.
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(FileCtrlsTest, ArrowKeysMoveTheSelectionAndRaiseOnKeyDown)
{
    auto* list = Make<TFileListBox>();
    list->SetDirectory("C:\\PICTURES");
    std::vector<std::pair<std::uint16_t, int>> keys;  // the key and the selection the handler saw
    list->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) { keys.emplace_back(key, list->ItemIndex()); };
    ShowForm();
    list->SetFocus();
    Click(list, 1);

    QTest::keyClick(View(list), Qt::Key_Down);
    EXPECT_EQ(list->ItemIndex(), 2);
    QTest::keyClick(View(list), Qt::Key_Up);
    QTest::keyClick(View(list), Qt::Key_Up);
    EXPECT_EQ(list->ItemIndex(), 0);
    QTest::keyClick(View(list), Qt::Key_Return);
    EXPECT_EQ(list->ItemIndex(), 0);
    // QTest presses Shift as a key of its own first, hence the VK_SHIFT entry. The keypad's Enter
    // and the main Return both arrive as VK_RETURN.
    QTest::keyClick(View(list), Qt::Key_Enter, Qt::ShiftModifier);

    // OnKeyDown comes before the list moves.
    const std::vector<std::pair<std::uint16_t, int>> expected = {
        {VK_DOWN, 1}, {VK_UP, 2}, {VK_UP, 1}, {VK_RETURN, 0}, {VK_SHIFT, 0}, {VK_RETURN, 0}};
    // From row 1, Down is seen with 1 and moves to 2, then the two Ups are seen with 2 and 1 and
    // end at 0.
    EXPECT_EQ(keys, expected);
}

// As the platform's list box: with nothing selected, Down and Home select the first file, Up and
// End the last; with a selection the keys move it. Either way they only select.
TEST_F(FileCtrlsTest, KeysFromNothingFirstAndLastSelected)
{
    struct Case {
        const char* directory;  // with the mask *.*: PICTURES lists five files, EMPTY none
        const char* mask;
        // -1 leaves the list without a selection.
        int selected;
        Qt::Key key;
        int expected;
    };
    // Covers three listings: five files, where the last row is 4 and the arrows stop at either end
    // without wrapping; one file, where Down, Up and End all give 0; and none, where the selection
    // stays at -1.
    const Case cases[] = {
        {"C:\\PICTURES", "*.*", -1, Qt::Key_Down, 0},
        {"C:\\PICTURES", "*.*", -1, Qt::Key_Home, 0},
        {"C:\\PICTURES", "*.*", -1, Qt::Key_Up, 4},
        {"C:\\PICTURES", "*.*", -1, Qt::Key_End, 4},
        {"C:\\PICTURES", "*.*", 0, Qt::Key_Down, 1},
        {"C:\\PICTURES", "*.*", 0, Qt::Key_Up, 0},
        {"C:\\PICTURES", "*.*", 0, Qt::Key_End, 4},
        {"C:\\PICTURES", "*.*", 4, Qt::Key_Down, 4},
        {"C:\\PICTURES", "*.*", 4, Qt::Key_Up, 3},
        {"C:\\PICTURES", "*.*", 4, Qt::Key_Home, 0},
        {"C:\\", "*.bmp", -1, Qt::Key_Down, 0},
        {"C:\\", "*.bmp", -1, Qt::Key_Up, 0},
        {"C:\\", "*.bmp", -1, Qt::Key_End, 0},
        {"C:\\EMPTY", "*.*", -1, Qt::Key_Down, -1},
    };
    auto* list = Make<TFileListBox>();
    ShowForm();
    for (const Case& c : cases) {
        // Each case sets both anew, and setting the directory clears the selection left by the
        // case before.
        list->SetMask(c.mask);
        list->SetDirectory(c.directory);
        // Moves the focus away so that the list gains it anew for each case. A Qt item view that
        // gets the focus with no current row makes its first row current without selecting it; a
        // plain Down from there would land on row 1 instead of the expected 0.
        form_->SetFocus();
        list->SetFocus();  // a freshly filled list that gets the focus, as by Tab
        if (c.selected >= 0)
            list->SetItemIndex(c.selected);
        QTest::keyClick(View(list), c.key);
        EXPECT_EQ(list->ItemIndex(), c.expected) << c.directory << " from " << c.selected << " key " << QTest::toString(c.key);
    }
    // One file: one key selects it, and its name is there for Enter.
    list->SetMask("*.bmp");
    // The last case left the list in EMPTY, so this refill starts again with nothing selected.
    list->SetDirectory("C:\\");
    QTest::keyClick(View(list), Qt::Key_Down);
    EXPECT_EQ(list->FileName(), "C:\\bird.bmp");
}

TEST_F(FileCtrlsTest, EnterInAnEmptyListRaisesOnKeyDownWithNothingSelected)
{
    auto* list = Make<TFileListBox>();
    list->SetDirectory("C:\\EMPTY");
    std::vector<std::string> chosen;
    list->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
        if (key == VK_RETURN)
            chosen.push_back(list->FileName());
    };
    ShowForm();
    QTest::keyClick(View(list), Qt::Key_Return);
    // Exactly one entry, an empty name: the key is reported even with no rows, so a handler for
    // Enter must be ready for an empty FileName.
    EXPECT_EQ(chosen, (std::vector<std::string>{""}));
}

TEST_F(FileCtrlsTest, FileListIsATabStop)
{
    // Checked on fresh controls, as the default before any property is set.
    EXPECT_TRUE(Make<TFileListBox>()->TabStop());
    EXPECT_TRUE(Make<TDirectoryListBox>()->TabStop());
    EXPECT_TRUE(Make<TDriveComboBox>()->TabStop());
    EXPECT_TRUE(Make<TFilterComboBox>()->TabStop());
}

// ---------------------------------------------------------------- directory list

TEST_F(FileCtrlsTest, DirectoryListShowsThePathThenTheSubdirectories)
{
    win::ChangeDirectory("C:\\PICTURES");
    auto* dirs = Make<TDirectoryListBox>();
    EXPECT_EQ(dirs->Directory(), "C:\\PICTURES");
    EXPECT_EQ(dirs->Drive(), 'C');
    // The rows come in two parts: first each level of the path from the root down to the shown
    // directory, then its subdirectories, sorted without regard to case.
    EXPECT_EQ(Items(*dirs), (Names{"C:\\", "PICTURES", "archive", "Holiday"}));
    EXPECT_EQ(dirs->ItemIndex(), 1);  // the shown directory
    EXPECT_EQ(dirs->ItemPath(0), "C:\\");
    EXPECT_EQ(dirs->ItemPath(1), "C:\\PICTURES");
    // A subdirectory row is appended to the shown directory, whereas a row of the path, such as 0
    // or 1, gives just that level.
    EXPECT_EQ(dirs->ItemPath(3), "C:\\PICTURES\\Holiday");

    dirs->SetDirectory("C:\\PICTURES\\Holiday\\2024");
    // 2024 has no subdirectories, so the last level of the path is also the last row and the
    // selected one.
    EXPECT_EQ(Items(*dirs), (Names{"C:\\", "PICTURES", "Holiday", "2024"}));
    EXPECT_EQ(dirs->ItemPath(2), "C:\\PICTURES\\Holiday");
    EXPECT_EQ(dirs->ItemIndex(), 3);

    dirs->SetDirectory("C:\\");
    EXPECT_EQ(Items(*dirs), (Names{"C:\\", "EMPTY", "PICTURES"}));
    // The root already ends with a backslash, so none is added before the name.
    EXPECT_EQ(dirs->ItemPath(1), "C:\\EMPTY");
}

TEST_F(FileCtrlsTest, DirectoryChangesRaiseOnChangeOncePerChange)
{
    auto* dirs = Make<TDirectoryListBox>();
    std::vector<std::string> changes;
    // Records Directory from within the handler, which shows that the new directory is in place
    // before OnChange is raised.
    dirs->OnChange = [&](TObject*) { changes.push_back(dirs->Directory()); };
    dirs->SetDirectory("C:\\PICTURES");
    dirs->SetDirectory("c:\\Pictures");  // the same directory: no change
    dirs->SetDrive('c');
    dirs->SetDrive('Z');
    dirs->SetDrive('C');  // back to C:'s current directory
    // Five calls, three changes. Entering PICTURES also made it C:'s current directory, so coming
    // back from Z: returns there and not to the root.
    EXPECT_EQ(changes, (std::vector<std::string>{"C:\\PICTURES", "Z:\\", "C:\\PICTURES"}));
}

TEST_F(FileCtrlsTest, DirectoryListErrorsPropagateAndKeepTheList)
{
    auto* dirs = Make<TDirectoryListBox>();
    int changes = 0;
    dirs->OnChange = [&](TObject*) { ++changes; };
    // Two ways to fail, a missing folder and a drive that is not mapped; both must throw before
    // anything changes and raise no OnChange.
    EXPECT_THROW(dirs->SetDirectory("C:\\NOWHERE"), EInOutError);
    EXPECT_THROW(dirs->SetDrive('Q'), EInOutError);  // not mapped
    EXPECT_EQ(dirs->Directory(), "C:\\");
    EXPECT_EQ(Items(*dirs), (Names{"C:\\", "EMPTY", "PICTURES"}));
    EXPECT_EQ(changes, 0);
}

TEST_F(FileCtrlsTest, DoubleClickAndEnterOpenTheItem)
{
    auto* dirs = Make<TDirectoryListBox>();
    std::vector<std::string> changes;
    dirs->OnChange = [&](TObject*) { changes.push_back(dirs->Directory()); };
    ShowForm();

    // At the root the rows are C:\, EMPTY and PICTURES, so row 2 is PICTURES.
    DoubleClick(dirs, 2);  // PICTURES
    EXPECT_EQ(dirs->Directory(), "C:\\PICTURES");

    Click(dirs, 3);  // Holiday: one click only selects
    EXPECT_EQ(dirs->Directory(), "C:\\PICTURES");
    QTest::keyClick(View(dirs), Qt::Key_Return);
    EXPECT_EQ(dirs->Directory(), "C:\\PICTURES\\Holiday");

    // In Holiday the rows are C:\, PICTURES, Holiday and 2024, with row 2 selected; two Ups reach
    // row 0. Directory stays put until Enter opens the row.
    QTest::keyClick(View(dirs), Qt::Key_Up);  // to PICTURES, a level of the path
    QTest::keyClick(View(dirs), Qt::Key_Up);  // to the root
    EXPECT_EQ(dirs->Directory(), "C:\\PICTURES\\Holiday");
    QTest::keyClick(View(dirs), Qt::Key_Return);
    EXPECT_EQ(dirs->Directory(), "C:\\");

    // Row 1 is EMPTY: a double click of the right button opens nothing and raises no change.
    DoubleClick(dirs, 1, Qt::RightButton);
    EXPECT_EQ(dirs->Directory(), "C:\\");
    EXPECT_EQ(changes, (std::vector<std::string>{"C:\\PICTURES", "C:\\PICTURES\\Holiday", "C:\\"}));
}

TEST_F(FileCtrlsTest, UsersErrorGoesToTheErrorReport)
{
    auto* dirs = Make<TDirectoryListBox>();
    std::vector<std::string> reports;
    // An error in a key press has no calling program code to reach, so it ends up in this handler;
    // compare SetDirectory called directly, which throws to its caller.
    Application->OnException = [&](const std::exception& e) { reports.push_back(ErrorReportText(e)); };
    ShowForm();
    // The list still shows the row, so Enter runs into a directory that no longer exists.
    fs::remove(root_ / "EMPTY");  // gone since the list was read
    Click(dirs, 1);
    QTest::keyClick(View(dirs), Qt::Key_Return);
    ASSERT_EQ(reports.size(), 1u);
    // The report joins the error's message and its detail, putting a full stop after each.
    EXPECT_EQ(reports[0], "I/O error 3.\nC:\\EMPTY: No such directory.");
    EXPECT_EQ(dirs->Directory(), "C:\\");
}

TEST_F(FileCtrlsTest, LinkedFileListFollowsTheDirectoryBeforeOnChange)
{
    auto* files = Make<TFileListBox>();
    auto* dirs = Make<TDirectoryListBox>();
    dirs->SetFileList(files);
    std::string seen;
    // Notes the file list's directory during OnChange; checking it afterwards would not show which
    // of the two came first.
    dirs->OnChange = [&](TObject*) { seen = files->Directory(); };
    dirs->SetDirectory("C:\\PICTURES");
    EXPECT_EQ(files->Directory(), "C:\\PICTURES");
    EXPECT_EQ(seen, "C:\\PICTURES");
}

// One read of the folder serves both lists: a file that appears after the directory list read it
// is not in the file list either, and the listing is the change's alone.
TEST_F(FileCtrlsTest, ADirectoryChangeReadsTheFolderOnce)
{
    auto* files = Make<TFileListBox>();
    auto* dirs = Make<TDirectoryListBox>();
    files->SetMask("*.BMP");
    bool hadListing = false;
    dirs->OnChange = [&](TObject*) {
        // Added after the directory list's read but before the file list's, so a second read of
        // the disk would give it away.
        Touch("PICTURES/late.bmp");
        // The listing is on offer while the change is being handled and is gone once SetDirectory
        // returns, as the null check below shows.
        hadListing = dirs->Listing() != nullptr;
        files->SetDirectory(dirs->Directory());
    };
    dirs->SetDirectory("C:\\PICTURES");
    EXPECT_TRUE(hadListing);
    EXPECT_EQ(dirs->Listing(), nullptr);
    EXPECT_EQ(Items(*files), (Names{"bird.bmp", "Cat.BMP", "Zebra.bmp"}));
    EXPECT_EQ(files->Directory(), "C:\\PICTURES");
    EXPECT_EQ(files->ItemIndex(), -1);
    // With no change under way there is no listing to share, so late.bmp now turns up.
    files->SetDirectory("C:\\PICTURES");  // a change of its own reads afresh
    EXPECT_EQ(Items(*files), (Names{"bird.bmp", "Cat.BMP", "late.bmp", "Zebra.bmp"}));
}

// While a form loads, its controls take one look at each folder (the file list, its mask and the
// directory list all start in the same one); once it has loaded, each read is fresh again.
TEST_F(FileCtrlsTest, WhileASnapshotLivesEachFolderIsReadOnce)
{
    TBusyCursor busy;
    std::size_t seen = 0;
    {
        const ListingSnapshot look;
        seen = ReadListing("C:\\PICTURES", busy).size();
        // From here on a fresh read would give seen + 1, which is how the checks below tell a kept
        // listing from a new one.
        Touch("PICTURES/late.bmp");
        EXPECT_EQ(ReadListing("C:\\PICTURES", busy).size(), seen);
        {
            // Snapshots nest: the inner one reuses what the outer has read, and its end must not
            // discard that.
            const ListingSnapshot inner;
            EXPECT_EQ(ReadListing("C:\\PICTURES", busy).size(), seen);
        }
        EXPECT_EQ(ReadListing("C:\\PICTURES", busy).size(), seen);  // the inner one ending keeps the look
    }
    // The outer snapshot has ended, so the disk is read again and the extra file counts.
    EXPECT_EQ(ReadListing("C:\\PICTURES", busy).size(), seen + 1);
}

// A long read shows the wait cursor until both lists show what it found.
TEST_F(FileCtrlsTest, LongReadShowsTheWaitCursorUntilTheListsAreFilled)
{
    // Enough files to make the read long enough for the wait cursor; they match *.BMP, so the file
    // list has to take them all.
    for (int i = 0; i < 20000; ++i)
        std::ofstream(root_ / "EMPTY" / ("f" + std::to_string(i) + ".bmp"));
    auto* files = Make<TFileListBox>();
    auto* dirs = Make<TDirectoryListBox>();
    dirs->SetFileList(files);
    files->SetMask("*.BMP");
    Qt::CursorShape during = Qt::ArrowCursor;
    dirs->OnChange = [&](TObject*) {
        // The override cursor is null when none is set; in that case the arrow stays in place as
        // the sign that no wait cursor was seen.
        if (const QCursor* cursor = QGuiApplication::overrideCursor())
            during = cursor->shape();
    };
    dirs->SetDirectory("C:\\EMPTY");
    EXPECT_EQ(during, Qt::WaitCursor);
    // The wait cursor must be gone by the time SetDirectory returns, or it would stay on for the
    // whole program.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(files->Count(), 20000);
    during = Qt::ArrowCursor;
    dirs->SetDirectory("C:\\");  // a short read leaves the cursor alone
    EXPECT_EQ(during, Qt::ArrowCursor);
}

// ---------------------------------------------------------------- drive box

// Each drive with the host folder it stands for, as the host names it; the letter in the list's
// case.
TEST_F(FileCtrlsTest, DriveBoxListsTheDrivesWithTheirFoldersInItsCase)
{
    // Replaces the fixture's drives, and has to come before the box is made so that it lists these
    // three. TearDown puts the usual table back.
    win::SetDrives(win::DriveTable::Parse("C=" + root_.string() + "/PICTURES;D=" + root_.string() + "/EMPTY,removable;Z=/"));
    auto* drives = Make<TDriveComboBox>();
    ASSERT_EQ(drives->Count(), 3);
    // Without a TextCase the letters are in lower case; the folder keeps the host's own spelling.
    EXPECT_EQ(drives->Items(0), "c: [" + root_.string() + "/PICTURES]");
    EXPECT_EQ(drives->Items(1), "d: [" + root_.string() + "/EMPTY]") << "a removable drive without a label";
    EXPECT_EQ(drives->Items(2), "z: [/]");

    drives->SetTextCase(tcUpperCase);
    EXPECT_EQ(drives->Items(0), "C: [" + root_.string() + "/PICTURES]");
    EXPECT_EQ(drives->Items(2), "Z: [/]");
    ShowForm();
    // The Qt combo box holds texts of its own, which must have followed the change of case.
    EXPECT_EQ(Box(drives)->itemText(2).toStdString(), "Z: [/]");
    EXPECT_FALSE(Box(drives)->itemIcon(1).isNull());
}

TEST_F(FileCtrlsTest, DriveBoxCutsALongFolderInTheMiddleWithAnEllipsis)
{
    // Long enough not to fit into a box 177 pixels wide, so the shown text has to be shortened.
    const std::string deep = root_.string() + "/a folder with a long name/and another one below it/PICTURES";
    fs::create_directories(deep);
    win::SetDrives(win::DriveTable::Parse("C=" + deep + ";Z=/"));
    auto* drives = Make<TDriveComboBox>(10, 10, 177, 22);
    drives->SetTextCase(tcUpperCase);
    ShowForm();
    const QFontMetrics metrics(Box(drives)->font());

    drives->SetDrive('C');
    const std::string cut = ComboBoxShownText(*drives);
    EXPECT_EQ(drives->Items(0), "C: [" + deep + "]") << "the entry itself stays whole";
    EXPECT_NE(cut.find("\u2026"), std::string::npos) << cut;
    // rfind from position 0 can match only at the very start, so this checks that the drive letter
    // and the bracket are kept.
    EXPECT_EQ(cut.rfind("C: [", 0), 0u) << cut;
    EXPECT_EQ(cut.substr(cut.size() - 3), "ES]") << "the end of the folder stays in view: " << cut;
    // The limit is the box's 177 pixels less 16, or 161, measured in the font the box itself uses.
    EXPECT_LT(metrics.horizontalAdvance(QString::fromStdString(cut)), 177 - 16) << "within the field, beside the glyph";

    drives->SetDrive('Z');
    EXPECT_EQ(ComboBoxShownText(*drives), "Z: [/]") << "a text that fits is shown whole";
}

TEST_F(FileCtrlsTest, DriveBoxRaisesOnChangeForEveryNewDrive)
{
    auto* drives = Make<TDriveComboBox>();
    drives->SetTextCase(tcUpperCase);
    std::vector<char> changes;
    drives->OnChange = [&](TObject*) { changes.push_back(drives->Drive()); };
    drives->SetDrive('z');
    // The case of the letter does not matter: this names the drive already chosen and raises
    // nothing.
    drives->SetDrive('Z');
    EXPECT_EQ(drives->ItemIndex(), 1);
    ShowForm();
    EXPECT_EQ(Box(drives)->currentIndex(), 1);
    // From Z: at index 1 up to C: at index 0; a choice made with the keys raises OnChange just
    // like SetDrive.
    QTest::keyClick(Box(drives), Qt::Key_Up);  // the user's choice
    EXPECT_EQ(drives->Drive(), 'C');
    EXPECT_EQ(changes, (std::vector<char>{'Z', 'C'}));
}

TEST_F(FileCtrlsTest, ChoosingADriveThenADirectoryWorksThroughTheHandlers)
{
    // The main window's wiring: the drive box moves the directory list, which moves the file list.
    win::ChangeDirectory("C:\\PICTURES");
    // PICTURES stays C:'s current directory while Z: becomes the current drive, so the controls
    // below start on Z: and the key press has a drive to change to.
    win::ChangeDirectory("Z:\\");
    auto* drives = Make<TDriveComboBox>(10, 10, 150, 22);
    auto* dirs = Make<TDirectoryListBox>(10, 40, 150, 120);
    auto* files = Make<TFileListBox>(170, 40, 150, 120);
    drives->SetTextCase(tcUpperCase);
    std::vector<std::string> order;
    // No DirList or FileList links are set: the handlers alone carry each change on to the next
    // control.
    drives->OnChange = [&](TObject*) { order.push_back("drive"); dirs->SetDrive(drives->Drive()); };
    dirs->OnChange = [&](TObject*) { order.push_back("dir"); files->SetDirectory(dirs->Directory()); };
    files->SetMask("*.BMP");
    ShowForm();

    QTest::keyClick(Box(drives), Qt::Key_Up);
    EXPECT_EQ(drives->Drive(), 'C');
    EXPECT_EQ(dirs->Directory(), "C:\\PICTURES");  // C:'s current directory
    EXPECT_EQ(Items(*files), (Names{"bird.bmp", "Cat.BMP", "Zebra.bmp"}));

    // Row 0 is the root of the path shown, so this goes up to C:\.
    DoubleClick(dirs, 0);
    EXPECT_EQ(dirs->Directory(), "C:\\");
    EXPECT_EQ(Items(*files), (Names{"bird.bmp"}));
    EXPECT_EQ(files->ItemIndex(), -1);
    // Choosing the drive raises both handlers, in that order; the double click concerns the
    // directory list alone.
    EXPECT_EQ(order, (std::vector<std::string>{"drive", "dir", "dir"}));
}

TEST_F(FileCtrlsTest, ErrorOfAProgramChangeReachesTheCaller)
{
    auto* drives = Make<TDriveComboBox>();
    auto* dirs = Make<TDirectoryListBox>();
    drives->SetDirList(dirs);
    // The linked directory list raises the error, and it passes through SetDrive to the caller
    // instead of going to the error report.
    EXPECT_THROW(drives->SetDrive('q'), EInOutError);  // the list cannot enter an unmapped drive
    // Q: has no row in the box, hence no selection, while the directory list keeps its place.
    EXPECT_EQ(drives->ItemIndex(), -1);
    EXPECT_EQ(dirs->Directory(), "C:\\");
    // The link still works after the failure.
    drives->SetDrive('z');
    EXPECT_EQ(dirs->Directory(), "Z:\\");
}

// ---------------------------------------------------------------- filter box

TEST_F(FileCtrlsTest, FilterBoxListsDescriptionsAndSetsTheFileListsMask)
{
    auto* files = Make<TFileListBox>();
    files->SetDirectory("C:\\PICTURES");
    auto* filter = Make<TFilterComboBox>();
    EXPECT_EQ(filter->Count(), 1);  // all files until a filter is set
    // Descriptions and patterns alternate between the bars: six parts make three entries, and only
    // the descriptions are listed.
    filter->SetFilter("Bitmaps (*.BMP)|*.BMP|Metafiles (*.WMF)|*.WMF|Icons (*.ICO)|*.ICO");
    ASSERT_EQ(filter->Count(), 3);
    EXPECT_EQ(filter->Items(1), "Metafiles (*.WMF)");
    EXPECT_EQ(filter->ItemIndex(), 0);
    EXPECT_EQ(filter->Mask(), "*.BMP");

    int changes = 0;
    filter->OnChange = [&](TObject*) { ++changes; };
    // Linking passes on the current mask at once, without waiting for the next choice.
    filter->SetFileList(files);
    EXPECT_EQ(files->Mask(), "*.BMP");
    filter->SetItemIndex(1);
    EXPECT_EQ(files->Mask(), "*.WMF");
    EXPECT_EQ(Items(*files), (Names{"dog.wmf"}));
    filter->SetItemIndex(1);
    // Neither the link nor choosing the same entry again raised OnChange; only the move from 0 to
    // 1 did.
    EXPECT_EQ(changes, 1);

    ShowForm();
    EXPECT_EQ(Box(filter)->currentText().toStdString(), "Metafiles (*.WMF)");
    // Moves from entry 1 to 2, which passes *.ICO to the file list and counts as the second
    // change.
    QTest::keyClick(Box(filter), Qt::Key_Down);  // the user's choice
    EXPECT_EQ(filter->ItemIndex(), 2);
    EXPECT_EQ(files->Mask(), "*.ICO");
    EXPECT_EQ(changes, 2);
}

TEST_F(FileCtrlsTest, LinksAreForgottenWhenTheLinkedControlGoes)
{
    auto* files = Make<TFileListBox>();
    auto* filter = Make<TFilterComboBox>();
    auto* dirs = Make<TDirectoryListBox>();
    filter->SetFilter("A|*.A|B|*.B");
    filter->SetFileList(files);
    dirs->SetFileList(files);
    // The test frees the control ahead of its owner, so the form must drop it too, or TearDown
    // would free it a second time.
    delete files;
    EXPECT_EQ(filter->FileList(), nullptr);
    EXPECT_EQ(dirs->FileList(), nullptr);
    // These two calls would normally pass the change on to the file list. Nothing is checked
    // afterwards: getting through them without touching the freed control is the test.
    filter->SetItemIndex(1);
    dirs->SetDirectory("C:\\PICTURES");
}

// ---------------------------------------------------------------- form descriptions

TEST_F(FileCtrlsTest, DescriptionSetsPropertiesAndResolvesTheLinks)
{
    // FileListBox1 asks for *.BMP while the filter box linked to it starts with *.WMF, so the mask
    // shows which of the two prevails.
    LoadFormDescriptionText(*form_, R"(object Form1: TForm
  object FileListBox1: TFileListBox
    Mask = '*.BMP'
    ShowGlyphs = True
    ItemHeight = 18
  end
  object DirectoryListBox1: TDirectoryListBox
    FileList = FileListBox1
    ItemHeight = 16
  end
  object DriveComboBox1: TDriveComboBox
    TextCase = tcUpperCase
    DirList = DirectoryListBox1
  end
  object FilterComboBox1: TFilterComboBox
    FileList = FileListBox1
    Filter = 'Metafiles (*.WMF)|*.WMF|Bitmaps (*.BMP)|*.BMP'
  end
end
)");
    auto* files = dynamic_cast<TFileListBox*>(form_->FindComponent("FileListBox1"));
    auto* dirs = dynamic_cast<TDirectoryListBox*>(form_->FindComponent("DirectoryListBox1"));
    auto* drives = dynamic_cast<TDriveComboBox*>(form_->FindComponent("DriveComboBox1"));
    // The casts give null for a missing name or another type, and the checks below dereference all
    // three.
    ASSERT_TRUE(files && dirs && drives);
    EXPECT_TRUE(files->ShowGlyphs());
    EXPECT_EQ(files->ItemHeight(), 18);
    EXPECT_EQ(files->Mask(), "*.WMF");  // the filter box's first pattern, once the link is made
    EXPECT_EQ(dirs->FileList(), files);
    EXPECT_EQ(drives->DirList(), dirs);
    EXPECT_EQ(drives->Drive(), 'C');

    // One call runs down the whole chain made by the description: the drive box moves the
    // directory list, which moves the file list.
    drives->SetDrive('z');
    EXPECT_EQ(dirs->Directory(), "Z:\\");
    EXPECT_EQ(files->Directory(), "Z:\\");
}

} // namespace
