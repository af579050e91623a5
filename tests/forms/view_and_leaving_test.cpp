// Leaving windows without the mouse: the enlarged view goes on Escape, Return and the window
// manager's close request, and scrolls on the arrow and paging keys; the main window's close
// request ends the program through Close.
#include <gtest/gtest.h>

#include "support/FormTestKit.h"
#include "support/ProgramFixture.h"

using namespace vcl;

namespace {

// Each test starts with the program running and a 2000 x 1500 bitmap picked in Form1's file list,
// on a screen set to 640 x 480. OpenView then brings up ViewForm by way of the Image1 click
// handler, and the tests send keys or close requests and check what is visible, scrolled or
// terminated.
class Leaving : public testkit::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        WriteBitmap("PICTURES/huge.bmp", 2000, 1500);
        StartProgram();
        Screen->SetSizeForTesting(640, 480);
        Form1->DirectoryListBox1->SetDirectory("C:\\PICTURES");
        Form1->FileListBox1->SetItemIndex(0);
        std::uint16_t key = VK_RETURN;
        Form1->FileListBox1KeyDown(Form1->FileListBox1, key, {});
    }

    // ViewForm must have the focus because PressKey sends to whichever widget holds it. A failed
    // ASSERT leaves only this helper, not the calling test.
    void OpenView()
    {
        Form1->Image1Click(Form1->Image1);
        ASSERT_TRUE(ViewForm->Visible());
        testkit::Focus(*ViewForm);
    }
};

TEST_F(Leaving, EscapeReturnAndTheCloseRequestHideTheView)
{
    for (const char* way : {"Escape", "Return", "close request"}) {
        OpenView();
        if (std::string(way) == "Escape")
            testkit::PressKey(Qt::Key_Escape);
        else if (std::string(way) == "Return")
            testkit::PressKey(Qt::Key_Return);
        else
            ViewForm->Handle()->close();
        EXPECT_FALSE(ViewForm->Visible()) << way;
        EXPECT_FALSE(Application->Terminated()) << way;
    }
}

TEST_F(Leaving, KeysScrollTheView)
{
    OpenView();
    const TRect client = ViewForm->ClientRect();
    struct Step {
        Qt::Key key;
        int left, top;
    };
    // The Top at which the picture's last row meets the client area's lower edge: a client height
    // of 480 would give -1020.
    const int bottom = -(1500 - client.Height());
    // The steps build on each other, so their order matters. PageDown after End and the second
    // Left check that scrolling stops at the edges.
    for (const Step s : {Step{Qt::Key_Down, 0, -8}, Step{Qt::Key_Right, -8, -8}, Step{Qt::Key_Up, -8, 0},
                         Step{Qt::Key_PageDown, -8, -client.Height()}, Step{Qt::Key_End, -8, bottom},
                         Step{Qt::Key_PageDown, -8, bottom}, Step{Qt::Key_Home, -8, 0}, Step{Qt::Key_Left, 0, 0},
                         Step{Qt::Key_Left, 0, 0}}) {
        testkit::PressKey(s.key);
        EXPECT_EQ(ViewForm->Image1->Left(), s.left) << QTest::toString(s.key);
        EXPECT_EQ(ViewForm->Image1->Top(), s.top) << QTest::toString(s.key);
    }
}

TEST_F(Leaving, TheMainWindowsCloseRequestEndsTheProgram)
{
    Form1->Handle()->close();
    EXPECT_TRUE(Application->Terminated());
    // Application is shared by the tests of one process, so the flag must not stay set for the
    // next one.
    Application->ClearTerminated();
}

} // namespace
