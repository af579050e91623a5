// The help file and its window: paragraphs as the file's author wrote them, links between
// topics, a contents page, Back and Forward, Find, Escape; and the program's own help file, whose
// links all lead somewhere.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "platform/win/HelpEngine.h"
#include "platform/win/HelpFile.h"

namespace fs = std::filesystem;

namespace {

// Writes one paragraph to a line, list items with "* " and others with "P ", so that a whole topic
// compares as one text.
std::string Paragraphs(const win::HelpTopic& topic)
{
    std::string text;
    for (const win::HelpParagraph& p : topic.paragraphs)
        text += (p.item ? "* " : "P ") + p.text + "\n";
    return text;
}

TEST(HelpFile, LinesJoinIntoParagraphsAndListItemsKeepTheirPlace)
{
    // Both kinds of line end occur on purpose. A blank line ends a paragraph, and several act as
    // one. An indented line that starts no item of its own continues the item above it.
    const auto topics = win::ParseHelpFile(
        "; a comment before the first topic\r\n"
        "[7] First\r\n"
        "One line\r\n"
        "and the next.\r\n"
        "\r\n"
        "\r\n"
        "A list:\n"
        "  1) one\n"
        "     still one\n"
        "  - two\n"
        "  indented, but no item: joins two\n"
        "\n"
        "[x] not a heading\n"
        "[3] Second\n"
        "Only {a link|7} here, {not one|x}, {|7} and {bare}.\n"
        "[7] Again\n"
        "ignored\n");
    // Three numbered headings give two topics: the second [7] is dropped along with its text, and
    // "[x]" is ordinary text because its context is no number.
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0].context, 7u);
    EXPECT_EQ(topics[0].title, "First");
    EXPECT_EQ(Paragraphs(topics[0]),
              "P One line and the next.\n"
              "P A list:\n"
              "* 1) one still one\n"
              "* - two indented, but no item: joins two\n"
              "P [x] not a heading\n");
    EXPECT_EQ(topics[1].title, "Second");
    // Only the first brace is a link. The others lack a numeric context, a text to show, or the
    // bar between the two.
    EXPECT_EQ(win::HelpLinks(topics[1]), std::vector<unsigned long>{7});
    EXPECT_EQ(win::FindHelpTopic(topics, 7)->title, "First") << "a context given twice keeps its first topic";
    EXPECT_EQ(win::FindHelpTopic(topics, 4), nullptr);
}

TEST(HelpFile, PagesEscapeTheTextAndLinkTheTopics)
{
    // The heading and the link's text both hold characters that mean something in HTML, so each
    // has to be escaped separately from the markup added around it.
    const auto topics = win::ParseHelpFile("[1] A <b> & C\nSee {x < y|2}.\n[2] Two\n");
    const std::string page = win::HelpTopicHtml(topics[0]);
    EXPECT_NE(page.find("<h3>A &lt;b&gt; &amp; C</h3>"), std::string::npos) << page;
    EXPECT_NE(page.find("<p>See <a href=\"topic:2\">x &lt; y</a>.</p>"), std::string::npos) << page;
    EXPECT_NE(page.find("<a href=\"topic:contents\">Contents</a>"), std::string::npos) << page;
    const std::string contents = win::HelpContentsHtml(topics);
    EXPECT_LT(contents.find("topic:1"), contents.find("topic:2")) << "in the file's order";
}

// Reads the help file from the source tree, byte for byte. If it can't be opened the result is
// empty, and the lookup of topic 1001 fails.
std::string ShippedHelp()
{
    std::ifstream in(PICTAVO_SOURCE_DIR "/docs/pictavo.hlp", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HelpFile, TheProgramsHelpHasItsTopicsAndEveryLinkLeadsToOne)
{
    const auto topics = win::ParseHelpFile(ShippedHelp());
    // Fatal, because the topic found here is read through its pointer further down.
    ASSERT_NE(win::FindHelpTopic(topics, 1001), nullptr);
    ASSERT_NE(win::FindHelpTopic(topics, 1000), nullptr);
    // Goes through the links of all topics and names the topic and the context of each dead one.
    for (const win::HelpTopic& topic : topics)
        for (unsigned long link : win::HelpLinks(topic))
            EXPECT_NE(win::FindHelpTopic(topics, link), nullptr) << topic.title << " links to " << link;
    const auto fromMain = win::HelpLinks(*win::FindHelpTopic(topics, 1001));
    EXPECT_NE(std::find(fromMain.begin(), fromMain.end(), 1000ul), fromMain.end()) << "the Documentation topic leads to the configuration";
    const std::string drives = Paragraphs(*win::FindHelpTopic(topics, 1002));
    EXPECT_NE(drives.find("PICTAVO_DRIVES"), std::string::npos);
}

// The engine looks for the file beside the executable: the test puts one there.
class HelpWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps runs at the same time from writing or deleting each other's file.
        name_ = "help-test-" + std::to_string(::getpid()) + ".hlp";
        // The link is resolved to the program's real folder, the place where the engine looks.
        path_ = fs::read_symlink("/proc/self/exe").parent_path() / name_;
        std::ofstream(path_) << ShippedHelp();
    }
    void TearDown() override
    {
        // The engine is told to quit before its file goes, so the next test does not start with
        // this one's window and pages.
        win::WinHelp(name_, win::HELP_QUIT, 0);
        fs::remove(path_);
    }

    // Finds the window by its object name, or gives null if there is none. Escape only hides it,
    // so it can still be found after closing. The helpers below read through the result and need
    // Open to have succeeded.
    static QWidget* Window()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "HelpWindow")
                return w;
        return nullptr;
    }
    static QTextBrowser* Page() { return Window()->findChild<QTextBrowser*>("HelpPage"); }
    static QLineEdit* FindText() { return Window()->findChild<QLineEdit*>("HelpFindText"); }
    static std::string FindStatus() { return Window()->findChild<QLabel*>("HelpFindStatus")->text().toStdString(); }
    static std::string Title() { return Window()->windowTitle().toStdString(); }

    // Opens the window at a topic, active, so that its keys work.
    void Open(unsigned long context)
    {
        ASSERT_TRUE(win::WinHelp(name_, win::HELP_CONTEXT, context));
        ASSERT_NE(Window(), nullptr);
        // Shown first, then made active: shortcuts and focus work only in the active window, and
        // the window system may take a while over either step.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        QApplication::setActiveWindow(Window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    }

    // Scrolls the first place where the page shows text into view; a cursor inside it.
    static QTextCursor Reveal(const QString& text)
    {
        QTextBrowser* page = Page();
        // Searches from the top and ignores case, the default for QTextDocument.
        const QTextCursor found = page->document()->find(text);
        EXPECT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor at(page->document());
        // One character into the match, so that a click lands inside a link's text and not on its
        // edge.
        at.setPosition(found.selectionStart() + 1);
        // Replaces the page's own cursor, and with it any selection, because ensureCursorVisible
        // scrolls to that cursor.
        page->setTextCursor(at);
        page->ensureCursorVisible();
        return at;
    }

    // Clicks the first place where the page shows text.
    static void ClickText(const QString& text)
    {
        // Reveal runs before cursorRect is asked, which matters because the rectangle is relative
        // to the visible area and would be out of date after scrolling.
        const QPoint point = Page()->cursorRect(Reveal(text)).center();
        // Mouse events of a scrolling widget go to its viewport, the same area the point is
        // measured in.
        QTest::mouseClick(Page()->viewport(), Qt::LeftButton, {}, point);
    }

    static void Key(QWidget* where, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(where, key, modifiers);
    }

    // Only the file's name: the engine is called with this and adds the folder itself.
    std::string name_;
    fs::path path_;
};

TEST_F(HelpWindow, ShowsParagraphsFollowsLinksToTheContentsAndClosesOnEscape)
{
    Open(1001);
    EXPECT_EQ(Title(), "Pictavo Help - The main window");
    // One paragraph of the file, its lines joined.
    EXPECT_TRUE(Page()->toPlainText().contains("Pictavo finds Windows bitmaps (*.BMP), metafiles (*.WMF) and icons (*.ICO) on your disks and shows them."));

    // The text appears as a link on this page, so the click goes through the same path as a
    // user's.
    ClickText("configuration");
    EXPECT_EQ(Title(), "Pictavo Help - Configuration");
    ClickText("Contents");
    EXPECT_EQ(Title(), "Pictavo Help - Contents");
    ClickText("Drives");
    EXPECT_EQ(Title(), "Pictavo Help - Drives");

    Key(Page(), Qt::Key_Escape);
    EXPECT_FALSE(Window()->isVisible());

    // Opening after Escape shows the window again, at the page asked for and not at the one it was
    // closed on.
    ASSERT_TRUE(win::WinHelp(name_, win::HELP_CONTENTS, 0));
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(Title(), "Pictavo Help - Contents");
}

TEST_F(HelpWindow, BackAndForwardGoThroughThePagesVisitedEachWhereItWasLeft)
{
    Open(1001);
    Window()->resize(400, 200);  // so that the page scrolls
    QScrollBar* scroll = Page()->verticalScrollBar();
    // Scrolls to the link beforehand, so the position noted is the one the click leaves from;
    // ClickText then finds the link already in view.
    Reveal("configuration");
    const int left = scroll->value();
    ASSERT_GT(left, 0) << "the link lies below the first screenful";
    ClickText("configuration");
    ASSERT_EQ(Title(), "Pictavo Help - Configuration");
    EXPECT_EQ(scroll->value(), 0) << "a new page opens at its top";

    Key(Page(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Title(), "Pictavo Help - The main window");
    EXPECT_EQ(scroll->value(), left) << "back where it was left";
    Key(Page(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Title(), "Pictavo Help - Configuration");
    // Backspace on the page does the same as Alt+Left.
    Key(Page(), Qt::Key_Backspace);
    EXPECT_EQ(Title(), "Pictavo Help - The main window");
    Key(Page(), Qt::Key_Backspace);
    EXPECT_EQ(Title(), "Pictavo Help - The main window") << "nothing before the first page";

    // A new link after going back: the pages ahead are forgotten.
    ClickText("Drives.");
    ASSERT_EQ(Title(), "Pictavo Help - Drives");
    Key(Page(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Title(), "Pictavo Help - Drives");
    Key(Page(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Title(), "Pictavo Help - The main window");
    Key(Page(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Title(), "Pictavo Help - Drives");

    // The program's own call is a step too; a window closed and opened again starts afresh.
    ASSERT_TRUE(win::WinHelp(name_, win::HELP_CONTEXT, 1000));
    // The pages are now the main window, Drives and Configuration, so one step back shows Drives.
    Key(Page(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Title(), "Pictavo Help - Drives");
    Key(Page(), Qt::Key_Escape);
    Open(1000);
    // Configuration is the only page since reopening, so Back has nowhere to go; had the old pages
    // survived, Drives would show.
    Key(Page(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Title(), "Pictavo Help - Configuration");
}

TEST_F(HelpWindow, FindGoesFromMatchToMatchInThePageAndRoundAgain)
{
    Open(1001);
    // Positions in the plain text equal cursor positions in the document, so the places found with
    // indexOf can be compared with the selection.
    const QString text = Page()->toPlainText();
    const int matches = text.count("preview", Qt::CaseInsensitive);
    // With three or more, the second match, the last one and the return to the first are different
    // steps.
    ASSERT_GE(matches, 3);
    // Fetches the cursor anew on each call, since textCursor returns a copy that would not follow
    // later searches.
    auto selected = [] { return Page()->textCursor(); };

    Key(Page(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(FindText()->isVisible());
    ASSERT_TRUE(FindText()->hasFocus());
    // Typed in capitals although the page has other spellings, to show that case does not matter.
    QTest::keyClicks(FindText(), "PREVIEW");
    Key(FindText(), Qt::Key_Return);
    const int first = selected().selectionStart();
    EXPECT_EQ(first, text.indexOf("preview", 0, Qt::CaseInsensitive)) << "the first match, any case";
    EXPECT_EQ(selected().selectedText().toLower().toStdString(), "preview");

    // F3 works from the search bar as well as from the page.
    Key(FindText(), Qt::Key_F3);
    const int second = selected().selectionStart();
    EXPECT_EQ(second, text.indexOf("preview", first + 1, Qt::CaseInsensitive));
    Key(Page(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selected().selectionStart(), first) << "Shift+F3: the match before";
    // From the first match, as many steps as there are matches end where they began: with three,
    // to the second, the third and the first again. Only the last step wraps, which sets the
    // status text.
    for (int i = 0; i < matches; ++i)
        Key(Page(), Qt::Key_F3);
    EXPECT_EQ(selected().selectionStart(), first) << "past the last match, from the top again";
    EXPECT_EQ(FindStatus(), "From the top again");

    // Backspace in the bar edits the words, and does not go back.
    Key(FindText(), Qt::Key_Backspace);
    EXPECT_EQ(FindText()->text().toStdString(), "PREVIE");
    EXPECT_EQ(Title(), "Pictavo Help - The main window");

    // A failed search reports the words in the bar and leaves page and selection alone.
    FindText()->setText("zebra crossing");
    Key(FindText(), Qt::Key_Return);
    EXPECT_EQ(FindStatus(), "\"zebra crossing\" is not on this page");
    EXPECT_EQ(selected().selectionStart(), first) << "the last match stays selected";

    ClickText("configuration");
    EXPECT_EQ(FindStatus(), "") << "a new page, no old news";
    // The first Escape goes to the bar and closes just that; the second, on the page, closes the
    // window.
    Key(FindText(), Qt::Key_Escape);
    EXPECT_FALSE(FindText()->isVisible()) << "Escape closes the bar first";
    EXPECT_TRUE(Window()->isVisible());
    Key(Page(), Qt::Key_Escape);
    EXPECT_FALSE(Window()->isVisible());
}

} // namespace
