#pragma once
// The help window: one topic (or the contents) at a time, the topics' links followed inside it.
// Back (Alt+Left, Backspace) and Forward (Alt+Right) go through the pages visited since the
// window opened, each at the place it was left; Find (Ctrl+F) opens a bar below the page that
// finds words in the page shown, F3 and Enter the next match, Shift+F3 the one before, from the
// top again past the end. Escape closes the bar, and else the window.
#include <string>
#include <vector>

#include <QWidget>

#include "platform/win/HelpFile.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace win {

// The engine's warning box ("Help"), such as for a file or topic that is missing.
void ReportHelpProblem(const std::string& text);

class HelpViewer : public QWidget {
public:
    HelpViewer();

    // Opens a page as a new step of the way (a context of topics, or the contents), the pages
    // after the one shown forgotten; Back leads to the one shown before.
    void ShowTopic(unsigned long context);
    void ShowContents();
    // A window that was closed starts a new way: nothing to go back to.
    void ForgetPages();

    void Back();
    void Forward();
    void OpenFind();
    // The next (or previous) match of the find bar's words; false, with the bar saying so, when
    // the page has none.
    bool FindNext(bool backwards = false);

    std::vector<HelpTopic> topics;

private:
    struct Page {
        bool contents = false;
        unsigned long context = 0;
        int scroll = 0;  // where the page was left
    };

    void Visit(Page page);
    void Go(std::size_t index);
    void Render(const Page& page);
    void FollowLink(const std::string& target);
    void Escape();
    void UpdateButtons();
    void FitOnScreen();

    QTextBrowser* page_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    QWidget* findBar_ = nullptr;
    QLineEdit* findText_ = nullptr;
    QLabel* findStatus_ = nullptr;
    std::vector<Page> pages_;
    std::size_t at_ = 0;
};

} // namespace win
