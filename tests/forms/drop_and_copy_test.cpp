// Files dropped on the program's windows and pictures copied from them: a drop shows a picture
// as the command line does or says why not; on the enlarged view a large picture shows there
// and anything else in the main window; Ctrl+C and Ctrl+Insert put the picture and its file on
// the clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/vcl/UriList.h"
#include "support/FormTestKit.h"
#include "support/ProgramFixture.h"

using namespace vcl;

namespace {

// These tests send Qt drag, drop and key events to the program's windows and read the outcome from
// captions, browser controls, message boxes and the clipboard. Files packs host paths as a URI
// list, Drop delivers it to a form as an enter event followed by a drop, and PressCopy focuses a
// control before pressing Ctrl with a key. The clipboard is shared by the whole process, so the
// copy test puts a known text there before a copy whose effect it must tell from an earlier one.
class DropAndCopy : public testkit::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        WriteBitmap("PICTURES/Birds/bird.bmp", 640, 480, 0xFF3060A0);
        WriteBitmap("PICTURES/small.bmp", 20, 10, 0xFF00FF00);
        WriteBytes("PICTURES/notes.txt", "text");
        StartProgram();
    }

    std::string Host(const std::string& relative) const { return (root_ / relative).string(); }

    static std::unique_ptr<QMimeData> Files(const std::vector<std::string>& hostPaths)
    {
        auto data = std::make_unique<QMimeData>();
        // The list is set as raw text/uri-list bytes, the same format that ClipboardFiles reads
        // back after a copy.
        data->setData("text/uri-list", QByteArray::fromStdString(FileUriList(hostPaths)));
        return data;
    }

    // Drags the data over the form's window and drops it there, as the desktop does; the error
    // box's text, or "" when none showed.
    static std::string Drop(TForm& form, const QMimeData& data)
    {
        QWidget* window = form.Handle();
        const QPoint at(window->width() / 2, window->height() / 2);
        // The source offers both copy and move, so the accepted action checked below is the
        // window's own choice between them.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns only after the window has handled the event, so its answer can be read
        // from enter straight away.
        QCoreApplication::sendEvent(window, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << "never a move, which would let the source delete the file";
        // The drop and the event processing both run inside AnswerMessageBox, because an error box
        // opens only once the posted handler runs.
        return testkit::AnswerMessageBox([&] {
                   QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
                   QCoreApplication::sendEvent(window, &drop);
                   QCoreApplication::processEvents();  // the drop's handler is posted
               }).text;
    }

    static void PressCopy(TWinControl& focus, Qt::Key key)
    {
        // Keys go to the control that has the focus, so it must be set first.
        testkit::Focus(focus);
        testkit::PressKey(key, Qt::ControlModifier);
    }

    // The data belongs to Qt's clipboard: read it at once, and do not hold the reference across
    // another copy or a return to the event loop.
    static const QMimeData& Clipboard() { return *QGuiApplication::clipboard()->mimeData(); }
    static std::vector<std::string> ClipboardFiles() { return ReadUriList(Clipboard().data("text/uri-list").toStdString()).files; }
};

TEST_F(DropAndCopy, ADroppedFileShowsAsOnTheCommandLineAndAFolderOpens)
{
    EXPECT_EQ(Drop(*Form1, *Files({Host("PICTURES/Birds/bird.bmp")})), "");
    EXPECT_EQ(Form1->Caption(), "bird.bmp 640 x 480");
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), "C:\\PICTURES\\Birds");
    EXPECT_EQ(Form1->FileListBox1->FileName(), "C:\\PICTURES\\Birds\\bird.bmp");

    // The first drop left the browser in Birds, so the move up to C:\PICTURES comes from this
    // folder.
    EXPECT_EQ(Drop(*Form1, *Files({Host("PICTURES")})), "");
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), "C:\\PICTURES");
    EXPECT_EQ(Form1->Caption(), "bird.bmp 640 x 480") << "a folder leaves the picture";
}

TEST_F(DropAndCopy, WhatIsNoFileOfThisComputerOrMoreThanOneGetsTheErrorBox)
{
    auto text = std::make_unique<QMimeData>();
    text->setText("some words");
    auto web = std::make_unique<QMimeData>();
    web->setData("text/uri-list", "http://example.org/bird.bmp\r\n");
    // Each case owns its mime data, which must outlive the events that Drop sends with a pointer
    // to it.
    struct Case {
        const char* what;
        std::unique_ptr<QMimeData> data;
        std::string message;
    };
    // The first case holds two good pictures, so their number alone is the reason for the refusal.
    Case cases[] = {
        {"two files", Files({Host("PICTURES/small.bmp"), Host("PICTURES/Birds/bird.bmp")}), "Cannot open 2 files at once: drop one file or folder."},
        {"a web address", std::move(web), "Cannot open http://example.org/bird.bmp: it is not a file on this computer."},
        {"text", std::move(text), "Cannot open what was dropped: it is not a file or a folder."},
        {"no picture", Files({Host("PICTURES/notes.txt")}), "Cannot show notes.txt: Pictavo shows bitmaps (*.BMP), metafiles (*.WMF) and icons (*.ICO)."},
        {"a missing file", Files({Host("PICTURES/gone.bmp")}), "Cannot open " + Host("PICTURES/gone.bmp") + ": No such file or directory."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Drop(*Form1, *c.data), c.message) << c.what;
        // The caption is still the one from startup, so no refused drop has shown a picture, and
        // the cases cannot affect one another.
        EXPECT_EQ(Form1->Caption(), "Pictavo   { *.ico, *.wmf, *.bmp }") << c.what;
    }
}

TEST_F(DropAndCopy, OnTheViewALargePictureShowsThereAndASmallOneInTheMainWindow)
{
    // A fixed screen of 640 x 480 makes the 900 pixel wide picture below too wide for the view,
    // whatever the real screen is.
    Screen->SetSizeForTesting(640, 480);
    EXPECT_EQ(Drop(*Form1, *Files({Host("PICTURES/Birds/bird.bmp")})), "");
    Form1->Image1Click(Form1->Image1);
    ASSERT_TRUE(ViewForm->Visible());
    // The file is written after startup, so the drop has to find one that was not there when the
    // program started.
    WriteBitmap("PICTURES/wide.bmp", 900, 100);

    EXPECT_EQ(Drop(*ViewForm, *Files({Host("PICTURES/wide.bmp")})), "");
    EXPECT_TRUE(ViewForm->Visible());
    EXPECT_EQ(ViewForm->Caption(), "wide.bmp 900 x 100");
    EXPECT_EQ(ViewForm->Image1->Picture().Width(), 900);
    // The scroll range is the full width of the picture, not the part that fits on the screen.
    EXPECT_EQ(ViewForm->HorzScrollBar().Range(), 900);

    EXPECT_EQ(Drop(*ViewForm, *Files({Host("PICTURES/notes.txt")})), "Cannot show notes.txt: Pictavo shows bitmaps (*.BMP), metafiles (*.WMF) and icons (*.ICO).");
    EXPECT_TRUE(ViewForm->Visible()) << "a failed drop leaves the view as it was";

    EXPECT_EQ(Drop(*ViewForm, *Files({Host("PICTURES/small.bmp")})), "");
    // A picture of 20 x 10 fits the preview and needs no enlarging, so the view gives way to the
    // main window.
    EXPECT_FALSE(ViewForm->Visible());
    EXPECT_EQ(Form1->Caption(), "small.bmp 20 x 10");

    EXPECT_EQ(testkit::AnswerMessageBox([] { Form1->Image1Click(Form1->Image1); }).text, "Image does not need to be ENLARGED");
    EXPECT_EQ(Drop(*Form1, *Files({Host("PICTURES/Birds/bird.bmp")})), "");
    // The small picture hid the view, so a large one has to open it again before a folder can be
    // dropped on it.
    Form1->Image1Click(Form1->Image1);
    EXPECT_EQ(Drop(*ViewForm, *Files({Host("EMPTY")})), "");
    EXPECT_FALSE(ViewForm->Visible()) << "a folder opens in the main window";
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), "C:\\EMPTY");
}

TEST_F(DropAndCopy, CtrlCAndCtrlInsertCopyThePictureAndItsFile)
{
    // This text is a marker: a copy that does nothing leaves it in place.
    QGuiApplication::clipboard()->setText("before");
    PressCopy(*Form1->FileListBox1, Qt::Key_C);
    EXPECT_EQ(Clipboard().text().toStdString(), "before") << "an empty preview copies nothing";

    EXPECT_EQ(Drop(*Form1, *Files({Host("PICTURES/Birds/bird.bmp")})), "");
    // The focus is on the drive box, not on the file list, so the shortcut must work from a
    // control that has nothing to do with the file.
    PressCopy(*Form1->DriveComboBox1, Qt::Key_C);
    ASSERT_TRUE(Clipboard().hasImage());
    const QImage copied = qvariant_cast<QImage>(Clipboard().imageData());
    EXPECT_EQ(copied.size(), QSize(640, 480));
    // The middle pixel is compared as 0xAARRGGBB with the colour that SetUp wrote, which shows
    // that the pixels were copied and not just the size.
    EXPECT_EQ(copied.pixel(320, 240), 0xFF3060A0u);
    EXPECT_EQ(ClipboardFiles(), std::vector<std::string>{Host("PICTURES/Birds/bird.bmp")});

    Screen->SetSizeForTesting(640, 480);
    Form1->Image1Click(Form1->Image1);
    // The first copy left the same picture and file on the clipboard; without this text the checks
    // below would pass even if Ctrl+Insert did nothing.
    QGuiApplication::clipboard()->setText("before");
    PressCopy(*ViewForm, Qt::Key_Insert);
    EXPECT_EQ(qvariant_cast<QImage>(Clipboard().imageData()).size(), QSize(640, 480)) << "Ctrl+Insert on the view";
    EXPECT_EQ(ClipboardFiles(), std::vector<std::string>{Host("PICTURES/Birds/bird.bmp")});
    EXPECT_TRUE(ViewForm->Visible()) << "the copy's keys are no way back";
}

} // namespace
