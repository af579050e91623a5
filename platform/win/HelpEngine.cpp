#include "platform/win/HelpEngine.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <QApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

#include "platform/base/Text.h"
#include "platform/win/Drives.h"
#include "platform/win/HelpFile.h"

namespace win {
namespace {

unsigned long lastContext = 0;

HelpReportBoxes& ReportBoxes()
{
    static HelpReportBoxes make;
    return make;
}

void Report(const std::string& text)
{
    const std::unique_ptr<QMessageBox> box = ReportBoxes() ? ReportBoxes()() : std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle("Help");
    box->setText(QString::fromStdString(text));
    box->setStandardButtons(QMessageBox::Ok);
    box->setObjectName("HelpReport");
    box->exec();
}

// The help window: one page at a time, the topic's links followed inside it.
class HelpViewer : public QTextBrowser {
public:
    HelpViewer()
    {
        setObjectName("HelpWindow");
        FitOnScreen();
        setOpenLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            if (url.scheme() != "topic")
                return;
            if (url.path() == "contents") {
                ShowContents();
                return;
            }
            bool number = false;
            const unsigned long context = url.path().toULong(&number);
            if (number && FindHelpTopic(topics, context))
                ShowTopic(context);
            else
                Report("The topic " + url.path().toStdString() + " does not exist in the help file.");
        });
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, &QWidget::hide);
    }

    void ShowTopic(unsigned long context)
    {
        const HelpTopic* topic = FindHelpTopic(topics, context);
        setWindowTitle(QString::fromStdString("Pictavo Help - " + topic->title));
        setHtml(QString::fromStdString(HelpTopicHtml(*topic)));
    }

    void ShowContents()
    {
        setWindowTitle("Pictavo Help - Contents");
        setHtml(QString::fromStdString(HelpContentsHtml(topics)));
    }

    std::vector<HelpTopic> topics;

private:
    // 520 x 420 where the screen has room; on a smaller one the window, its frame and caption
    // bar included, fits the screen's free area (the window manager places it).
    void FitOnScreen()
    {
        const QSize wanted(520, 420), frame(16, 40);
        const QScreen* screen = QGuiApplication::primaryScreen();
        resize(screen ? wanted.boundedTo(screen->availableGeometry().size() - frame) : wanted);
    }
};

HelpViewer*& HelpWindow()
{
    static HelpViewer* window = nullptr;
    return window;
}

} // namespace

std::string FindHelpFile(const std::string& helpFile)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || helpFile.empty())
        return {};
    const std::string name = fs::path(helpFile).filename().string();
    for (const auto& entry : fs::directory_iterator(exe.parent_path(), ec))
        if (base::EqualsIgnoreCase(entry.path().filename().string(), name))
            return entry.path().string();
    return {};
}

void SetHelpReportBoxes(HelpReportBoxes make) { ReportBoxes() = std::move(make); }

unsigned long LastHelpContext()
{
    return lastContext;
}

bool WinHelp(const std::string& helpFile, unsigned command, unsigned long data)
{
    if (command == HELP_QUIT) {
        if (HelpWindow())
            HelpWindow()->hide();
        return true;
    }
    const unsigned long context = command == HELP_CONTEXT ? data : 0;
    lastContext = context;
    const std::string path = FindHelpFile(helpFile);
    if (path.empty()) {
        Report("Cannot find the help file " + helpFile + " beside the program.");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::vector<HelpTopic> topics = ParseHelpFile(content.str());
    if (command == HELP_CONTEXT && !FindHelpTopic(topics, context)) {
        Report("The topic " + std::to_string(context) + " does not exist in " + helpFile + ".");
        return false;
    }
    if (!HelpWindow())
        HelpWindow() = new HelpViewer();
    HelpViewer* window = HelpWindow();
    window->topics = std::move(topics);
    // Over a modal dialog the help window must take input too: it joins the modal windows.
    const Qt::WindowModality modality = QApplication::activeModalWidget() ? Qt::ApplicationModal : Qt::NonModal;
    if (window->windowModality() != modality) {
        window->hide();
        window->setWindowModality(modality);
    }
    if (command == HELP_CONTEXT)
        window->ShowTopic(context);
    else
        window->ShowContents();
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace win
