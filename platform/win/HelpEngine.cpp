#include "platform/win/HelpEngine.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QMessageBox>
#include <QTextBrowser>

#include "platform/win/Drives.h"

namespace win {
namespace {

unsigned long lastContext = 0;

QTextBrowser*& HelpWindow()
{
    static QTextBrowser* window = nullptr;
    return window;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void Report(const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, "Help", QString::fromStdString(text), QMessageBox::Ok);
    box.setObjectName("HelpReport");
    box.exec();
}

} // namespace

std::map<unsigned long, HelpTopic> ParseHelpFile(const std::string& content)
{
    std::map<unsigned long, HelpTopic> topics;
    std::istringstream in(content);
    std::string line;
    HelpTopic* current = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line[0] == '[') {
            const auto close = line.find(']');
            if (close != std::string::npos) {
                try {
                    const unsigned long id = std::stoul(line.substr(1, close - 1));
                    std::string title = line.substr(close + 1);
                    title.erase(0, title.find_first_not_of(' '));
                    current = &topics[id];
                    current->title = title;
                    continue;
                } catch (const std::exception&) {
                }
            }
        }
        if (current)
            current->text += line + "\n";
    }
    return topics;
}

std::string FindHelpFile(const std::string& helpFile)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || helpFile.empty())
        return {};
    const std::string name = fs::path(helpFile).filename().string();
    for (const auto& entry : fs::directory_iterator(exe.parent_path(), ec))
        if (Lower(entry.path().filename().string()) == Lower(name))
            return entry.path().string();
    return {};
}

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
    const auto topics = ParseHelpFile(content.str());
    auto it = context ? topics.find(context) : topics.begin();
    if (it == topics.end()) {
        Report("The topic " + std::to_string(context) + " does not exist in " + helpFile + ".");
        return false;
    }
    if (!HelpWindow()) {
        HelpWindow() = new QTextBrowser();
        HelpWindow()->setObjectName("HelpWindow");
        HelpWindow()->resize(520, 420);
    }
    QTextBrowser* window = HelpWindow();
    // Over a modal dialog the help window must take input too: it joins the modal windows.
    const Qt::WindowModality modality = QApplication::activeModalWidget() ? Qt::ApplicationModal : Qt::NonModal;
    if (window->windowModality() != modality) {
        window->hide();
        window->setWindowModality(modality);
    }
    window->setWindowTitle(QString::fromStdString("Pictavo Help - " + it->second.title));
    window->setPlainText(QString::fromStdString(it->second.title + "\n\n" + it->second.text));
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace win
