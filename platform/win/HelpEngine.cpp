/*
 * Answers help requests by showing topics from a help file that lies in the executable's
 * directory. WinHelp finds and parses the file on each request, then hands the topics to a single
 * viewer window that is kept between calls. A missing file or topic is reported in a message box
 * and makes WinHelp return false.
 */
#include "platform/win/HelpEngine.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <QApplication>
#include <QMessageBox>

#include "platform/base/Text.h"
#include "platform/win/Drives.h"
#include "platform/win/HelpFile.h"
#include "platform/win/HelpViewer.h"

namespace win {
namespace {

unsigned long lastContext = 0;

HelpReportBoxes& ReportBoxes()
{
    static HelpReportBoxes make;
    return make;
}

// Null until the first successful request; HELP_QUIT only hides the window, so later requests use
// it again.
HelpViewer*& HelpWindow()
{
    static HelpViewer* window = nullptr;
    return window;
}

} // namespace

void ReportHelpProblem(const std::string& text)
{
    // Without a maker set, or after an empty one is set, a plain message box is used.
    const std::unique_ptr<QMessageBox> box = ReportBoxes() ? ReportBoxes()() : std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle("Help");
    box->setText(QString::fromStdString(text));
    box->setStandardButtons(QMessageBox::Ok);
    box->setObjectName("HelpReport");
    box->exec();
}

std::string FindHelpFile(const std::string& helpFile)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || helpFile.empty())
        return {};
    // Any directory in the given name is dropped; only the file name is compared, without case.
    const std::string name = fs::path(helpFile).filename().string();
    // If the directory cannot be opened, ec takes the error and the loop has no entries, so the
    // result is empty.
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
    // Stored before the file is looked for, so LastHelpContext tells what was asked even when the
    // request fails. Commands other than HELP_CONTEXT store 0, and HELP_QUIT leaves the value
    // alone.
    lastContext = context;
    const std::string path = FindHelpFile(helpFile);
    if (path.empty()) {
        ReportHelpProblem("Cannot find the help file " + helpFile + " beside the program.");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::vector<HelpTopic> topics = ParseHelpFile(content.str());
    // Checked before the window is touched, so a failed request leaves an open window with its
    // present topics.
    if (command == HELP_CONTEXT && !FindHelpTopic(topics, context)) {
        ReportHelpProblem("The topic " + std::to_string(context) + " does not exist in " + helpFile + ".");
        return false;
    }
    if (!HelpWindow())
        HelpWindow() = new HelpViewer();
    HelpViewer* window = HelpWindow();
    window->topics = std::move(topics);
    // A window still on screen keeps its pages; a new or hidden one starts without them.
    if (!window->isVisible())
        window->ForgetPages();
    // Over a modal dialog the help window must take input too: it joins the modal windows.
    const Qt::WindowModality modality = QApplication::activeModalWidget() ? Qt::ApplicationModal : Qt::NonModal;
    // Qt applies a changed modality only when a window is shown anew, hence the hide here and the
    // show below.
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
