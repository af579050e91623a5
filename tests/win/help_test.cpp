// The help file and its window: paragraphs as the file's author wrote them, links between
// topics, a contents page, Escape; and the program's own help file, whose links all lead
// somewhere.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "platform/win/HelpEngine.h"
#include "platform/win/HelpFile.h"

namespace fs = std::filesystem;

namespace {

// Flattens a topic to one line per paragraph, "* " before a list item and "P " before the rest, so
// that one string comparison checks the text, order and kind of them all.
std::string Paragraphs(const win::HelpTopic& topic)
{
    std::string text;
    for (const win::HelpParagraph& p : topic.paragraphs)
        text += (p.item ? "* " : "P ") + p.text + "\n";
    return text;
}

TEST(HelpFile, LinesJoinIntoParagraphsAndListItemsKeepTheirPlace)
{
    // The sample mixes CRLF and LF endings. Two blank lines in a row must not yield an empty
    // paragraph, and a blank line also ends a list item, which is why "[x] not a heading" comes
    // out as a plain paragraph.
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
    // Asserted, because the checks below index both topics. The second [7] heading must not add a
    // third.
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
    // Of the five braced groups only {a link|7} counts: "x" is no number, {|7} has no text to
    // show, and {bare} has no target.
    EXPECT_EQ(win::HelpLinks(topics[1]), std::vector<unsigned long>{7});
    EXPECT_EQ(win::FindHelpTopic(topics, 7)->title, "First") << "a context given twice keeps its first topic";
    EXPECT_EQ(win::FindHelpTopic(topics, 4), nullptr);
}

TEST(HelpFile, PagesEscapeTheTextAndLinkTheTopics)
{
    // The link text holds a "<" of its own, so escaping has to work inside a link as well as in
    // the title.
    const auto topics = win::ParseHelpFile("[1] A <b> & C\nSee {x < y|2}.\n[2] Two\n");
    const std::string page = win::HelpTopicHtml(topics[0]);
    EXPECT_NE(page.find("<h3>A &lt;b&gt; &amp; C</h3>"), std::string::npos) << page;
    EXPECT_NE(page.find("<p>See <a href=\"topic:2\">x &lt; y</a>.</p>"), std::string::npos) << page;
    EXPECT_NE(page.find("<a href=\"topic:contents\">Contents</a>"), std::string::npos) << page;
    const std::string contents = win::HelpContentsHtml(topics);
    EXPECT_LT(contents.find("topic:1"), contents.find("topic:2")) << "in the file's order";
}

std::string ShippedHelp()
{
    // The macro must be a string literal, since it is joined to the path at compile time. A file
    // that cannot be opened gives an empty string here, not an error.
    std::ifstream in(PICTAVO_SOURCE_DIR "/docs/pictavo.hlp", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HelpFile, TheProgramsHelpHasItsTopicsAndEveryLinkLeadsToOne)
{
    const auto topics = win::ParseHelpFile(ShippedHelp());
    // Asserted, because the lookup result for 1001 is dereferenced further down.
    ASSERT_NE(win::FindHelpTopic(topics, 1001), nullptr);
    ASSERT_NE(win::FindHelpTopic(topics, 1000), nullptr);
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
        // The process id keeps test programs running at the same time from sharing a file.
        name_ = "help-test-" + std::to_string(::getpid()) + ".hlp";
        // /proc/self/exe links to the running binary, so the directory is right whatever the
        // working directory is.
        path_ = fs::read_symlink("/proc/self/exe").parent_path() / name_;
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before a test opens it.
        std::ofstream(path_) << ShippedHelp();
    }
    void TearDown() override
    {
        win::WinHelp(name_, win::HELP_QUIT, 0);
        fs::remove(path_);
    }

    // Null both when there is no such window and when it is not a text browser, so one check in
    // the test covers both.
    static QTextBrowser* Window() { return qobject_cast<QTextBrowser*>(FindWindow()); }
    static QWidget* FindWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "HelpWindow")
                return w;
        return nullptr;
    }

    // Clicks the first place where the page shows text.
    static void ClickText(QTextBrowser* window, const QString& text)
    {
        const QTextCursor found = window->document()->find(text);
        // This assertion leaves only the helper, not the test that called it.
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor at(window->document());
        // One past the start of the match puts the cursor between its first two characters, so the
        // click lands inside the link and not on its edge.
        at.setPosition(found.selectionStart() + 1);
        const QPoint point = window->cursorRect(at).center();
        // A text browser takes its mouse input through the viewport, and cursorRect gives viewport
        // coordinates.
        QTest::mouseClick(window->viewport(), Qt::LeftButton, {}, point);
    }

    std::string name_;
    fs::path path_;
};

TEST_F(HelpWindow, ShowsParagraphsFollowsLinksToTheContentsAndClosesOnEscape)
{
    ASSERT_TRUE(win::WinHelp(name_, win::HELP_CONTEXT, 1001));
    QTextBrowser* window = Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle().toStdString(), "Pictavo Help - The main window");
    // One paragraph of the file, its lines joined.
    EXPECT_TRUE(window->toPlainText().contains("Pictavo finds Windows bitmaps (*.BMP), metafiles (*.WMF) and icons (*.ICO) on your disks and shows them."));

    // QTextDocument::find ignores case by default, so the click goes to the first match in any
    // spelling.
    ClickText(window, "configuration");
    EXPECT_EQ(window->windowTitle().toStdString(), "Pictavo Help - Configuration");
    ClickText(window, "Contents");
    EXPECT_EQ(window->windowTitle().toStdString(), "Pictavo Help - Contents");
    ClickText(window, "Drives");
    EXPECT_EQ(window->windowTitle().toStdString(), "Pictavo Help - Drives");

    // Activation may finish only later, through the event loop, so the test waits for it before it
    // sends the key.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());

    // The pointer from before is used again: Escape must only hide the window, and this call must
    // show the same object, not make another.
    ASSERT_TRUE(win::WinHelp(name_, win::HELP_CONTENTS, 0));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Pictavo Help - Contents");
}

} // namespace
