/*
 * Shows help topics in a text browser and keeps a browsing history in pages_, with at_ as the
 * index of the page shown. Visit adds a step and Go moves between existing ones; both store the
 * scroll position of the page being left before Render replaces it. Render looks the topic up in
 * topics each time, so the history holds only context numbers, and topics must be filled before a
 * page is shown. Buttons, shortcuts and links all lead to the same few methods.
 */
#include "platform/win/HelpViewer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace win {

namespace {

// A button of the help window's bar: for the mouse; the keys do the same wherever the focus is,
// and the focus stays on the page (Tab goes from link to link).
QPushButton* BarButton(const char* text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

HelpViewer::HelpViewer()
{
    setObjectName("HelpWindow");
    auto* contents = BarButton("Contents", this);
    back_ = BarButton("Back", this);
    forward_ = BarButton("Forward", this);
    auto* find = BarButton("Find", this);
    back_->setToolTip("Alt+Left, Backspace");
    forward_->setToolTip("Alt+Right");
    find->setToolTip("Ctrl+F; F3 finds the next match");

    page_ = new QTextBrowser(this);
    page_->setObjectName("HelpPage");
    // The browser must not try to load "topic:N" itself; it still emits anchorClicked, which is
    // handled below.
    page_->setOpenLinks(false);

    findBar_ = new QWidget(this);
    findBar_->setObjectName("HelpFind");
    findText_ = new QLineEdit(findBar_);
    findText_->setObjectName("HelpFindText");
    findStatus_ = new QLabel(findBar_);
    findStatus_->setObjectName("HelpFindStatus");
    auto* findLabel = new QLabel("Find:", findBar_);
    findLabel->setBuddy(findText_);
    auto* findRow = new QHBoxLayout(findBar_);
    findRow->setContentsMargins(4, 2, 4, 2);
    findRow->addWidget(findLabel);
    findRow->addWidget(findText_, 1);
    findRow->addWidget(findStatus_, 1);
    findBar_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 0);
    for (QPushButton* button : {contents, back_, forward_, find})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(buttons);
    column->addWidget(page_, 1);
    column->addWidget(findBar_);
    FitOnScreen();

    // For "topic:1000" the scheme is "topic" and the path "1000"; links of any other scheme do
    // nothing.
    connect(page_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == "topic")
            FollowLink(url.path().toStdString());
    });
    connect(contents, &QPushButton::clicked, this, [this] { ShowContents(); });
    connect(back_, &QPushButton::clicked, this, [this] { Back(); });
    connect(forward_, &QPushButton::clicked, this, [this] { Forward(); });
    connect(find, &QPushButton::clicked, this, [this] { OpenFind(); });
    connect(findText_, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    // The status speaks of the words last searched for, so it goes as soon as the user edits them.
    connect(findText_, &QLineEdit::textEdited, findStatus_, &QLabel::clear);

    auto key = [this](QKeySequence keys, QWidget* where, auto action) {
        auto* shortcut = new QShortcut(keys, where);
        // A shortcut on the window itself keeps Qt's default context and works wherever the focus
        // is in it; one on a child fires only while that child has the focus.
        if (where != this)
            shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::ALT | Qt::Key_Left), this, [this] { Back(); });
    key(QKeySequence(Qt::ALT | Qt::Key_Right), this, [this] { Forward(); });
    // On the page only: in the find bar Backspace deletes.
    key(QKeySequence(Qt::Key_Backspace), page_, [this] { Back(); });
    key(QKeySequence::Find, this, [this] { OpenFind(); });
    key(QKeySequence(Qt::Key_F3), this, [this] { FindNext(); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), this, [this] { FindNext(true); });
    key(QKeySequence(Qt::Key_Escape), this, [this] { Escape(); });
    UpdateButtons();
}

void HelpViewer::ShowTopic(unsigned long context)
{
    Visit({false, context, 0});
}

void HelpViewer::ShowContents()
{
    Visit({true, 0, 0});
}

// Leaves the old page on display; with pages_ empty, the next Visit stores no scroll position for
// it.
void HelpViewer::ForgetPages()
{
    pages_.clear();
    at_ = 0;
    UpdateButtons();
}

void HelpViewer::Visit(Page page)
{
    if (!pages_.empty()) {
        pages_[at_].scroll = page_->verticalScrollBar()->value();
        // Drops the pages ahead: with A, B, C and B shown, visiting D leaves A, B, D and at_
        // becomes 2.
        pages_.resize(at_ + 1);
    }
    pages_.push_back(page);
    at_ = pages_.size() - 1;
    Render(page);
}

void HelpViewer::Back()
{
    // at_ is unsigned, so at_ - 1 on the first page would wrap round to a huge index.
    if (!pages_.empty() && at_ > 0)
        Go(at_ - 1);
}

void HelpViewer::Forward()
{
    // Adding to at_ rather than subtracting from the size keeps this false for an empty history,
    // where size() - 1 would wrap.
    if (at_ + 1 < pages_.size())
        Go(at_ + 1);
}

// Needs a non-empty history and an index within it, which Back and Forward check first.
void HelpViewer::Go(std::size_t index)
{
    pages_[at_].scroll = page_->verticalScrollBar()->value();
    at_ = index;
    Render(pages_[at_]);
}

void HelpViewer::Render(const Page& page)
{
    // A context that topics does not hold gives null too, and so shows the contents.
    const HelpTopic* topic = page.contents ? nullptr : FindHelpTopic(topics, page.context);
    if (topic) {
        setWindowTitle(QString::fromStdString("Pictavo Help - " + topic->title));
        page_->setHtml(QString::fromStdString(HelpTopicHtml(*topic)));
    } else {
        setWindowTitle("Pictavo Help - Contents");
        page_->setHtml(QString::fromStdString(HelpContentsHtml(topics)));
    }
    // Must follow setHtml, as the range of the scroll bar depends on the new text; a new visit
    // carries 0, the top.
    page_->verticalScrollBar()->setValue(page.scroll);
    findStatus_->clear();
    UpdateButtons();
}

void HelpViewer::FollowLink(const std::string& target)
{
    if (target == "contents") {
        ShowContents();
        return;
    }
    bool number = false;
    const unsigned long context = QString::fromStdString(target).toULong(&number);
    // Checked before the visit, so that a dead link adds no step to the history and the current
    // page stays.
    if (number && FindHelpTopic(topics, context))
        ShowTopic(context);
    else
        ReportHelpProblem("The topic " + target + " does not exist in the help file.");
}

void HelpViewer::OpenFind()
{
    findBar_->show();
    findText_->setFocus();
    findText_->selectAll();
}

bool HelpViewer::FindNext(bool backwards)
{
    const QString words = findText_->text();
    if (words.isEmpty()) {
        // F3 with nothing to look for opens the bar instead.
        OpenFind();
        return false;
    }
    const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // Searches from the page's text cursor and selects the match, so the next call goes on from
    // there. Without a case flag, capitals and small letters match alike.
    if (page_->find(words, flags)) {
        findStatus_->clear();
        return true;
    }
    // Past the last match: round again from the other end of the page.
    QTextCursor from(page_->document());
    from.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    // Searches the whole page again, so a sole match that is already selected is found once more
    // and counts as success.
    const QTextCursor found = page_->document()->find(words, from, flags);
    if (found.isNull()) {
        findStatus_->setText("\"" + words + "\" is not on this page");
        return false;
    }
    page_->setTextCursor(found);
    findStatus_->setText(backwards ? "From the end again" : "From the top again");
    return true;
}

// Only hides the window: the history lasts until ForgetPages is called.
void HelpViewer::Escape()
{
    if (findBar_->isVisible()) {
        findBar_->hide();
        // Gives the keys back to the page, where Backspace means Back.
        page_->setFocus();
    } else {
        hide();
    }
}

void HelpViewer::UpdateButtons()
{
    back_->setEnabled(!pages_.empty() && at_ > 0);
    forward_->setEnabled(at_ + 1 < pages_.size());
}

// 520 x 420 where the screen has room; on a smaller one the window, its frame and caption bar
// included, fits the screen's free area (the window manager places it).
void HelpViewer::FitOnScreen()
{
    const QSize wanted(520, 420), frame(16, 40);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Width and height are limited separately: a free area of 640 x 400 leaves 624 x 360, so the
    // window becomes 520 x 360.
    resize(screen ? wanted.boundedTo(screen->availableGeometry().size() - frame) : wanted);
}

} // namespace win
