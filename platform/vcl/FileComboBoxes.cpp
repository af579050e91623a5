#include <cctype>

#include <QAbstractItemView>
#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QIcon>
#include <QPixmap>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "platform/vcl/Dispatch.h"
#include "platform/vcl/FileCtrls.h"
#include "platform/vcl/FileGlyphs.h"
#include "platform/vcl/QtText.h"

namespace vcl {

namespace {

// The cast holds because CreateWidget of both controls returns a box from NewBox. Callers check
// HandleAllocated() first.
QComboBox* Box(TWinControl& control)
{
    return static_cast<QComboBox*>(control.Handle());
}

// A closed box whose text is wider than its field shows it cut in the middle with an ellipsis,
// so that a drive's letter and the end of its folder both stay in view; Qt's own box cuts the
// text at the field's edge, mid-letter.
//
// Assistive technology reads the current row of a list as the one with the focus. The box's list
// keeps no current row while it is closed (Qt 6.8 keeps it on the box's item), or a closed box
// would say it had the focus beside the control that has it; opening the list starts it at the
// box's item, as before.
class ElidingComboBox : public QComboBox {
public:
    explicit ElidingComboBox(QWidget* parent) : QComboBox(parent)
    {
        QObject::connect(view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
            if (current.isValid() && !open_)
                ClearListRow();
        });
    }

    void showPopup() override
    {
        open_ = true;
        QComboBox::showPopup();
    }

    // After the click or key that closed it: the box takes its item from the list's current row
    // once the list is hidden.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        open_ = false;
        QMetaObject::invokeMethod(this, [this] { if (!open_) ClearListRow(); }, Qt::QueuedConnection);
    }

    QString ShownText() const
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return ShownText(option);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        option.currentText = ShownText(option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    void ClearListRow() { view()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate); }

    bool open_ = false;

    // The room the style's label leaves the text: the field, less the icon and its gap of 4, less
    // a pixel each side.
    QString ShownText(const QStyleOptionComboBox& option) const
    {
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        const int icon = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
        return fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, field.width() - icon - 2);
    }
};

QComboBox* NewBox(QWidget* parentWidget, std::function<void(int)> chosen)
{
    auto* box = new ElidingComboBox(parentWidget);
    box->setEditable(false);
    // The user's choice, by mouse or keys; the program's changes of the current item are not it.
    QObject::connect(box, &QComboBox::activated, box, [chosen](int index) { Raise(chosen, index); });
    return box;
}

} // namespace

std::string ComboBoxShownText(TWinControl& box)
{
    return FromQString(static_cast<const ElidingComboBox*>(Box(box))->ShownText());
}

// ---------------------------------------------------------------- TDriveComboBox

TDriveComboBox::TDriveComboBox(TComponent* owner) : TWinControl(owner)
{
    SetTabStop(true);
    SetBounds(0, 0, 145, 22);
    BuildEntries();
    drive_ = InCase(win::CurrentDrive());
}

char TDriveComboBox::InCase(char letter) const
{
    // Through unsigned char, as toupper and tolower are undefined for a negative char.
    const auto c = static_cast<unsigned char>(letter);
    return static_cast<char>(textCase_ == tcUpperCase ? std::toupper(c) : std::tolower(c));
}

// "C: [/home/ann]": the letter and what the drive stands for, the volume label of a removable
// drive or else the host folder. The letter and a label follow the list's case (ASCII letters
// only, so that a label in UTF-8 stays intact); a folder is shown as the host names it.
void TDriveComboBox::BuildEntries()
{
    auto inCase = [this](std::string text) {
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x80)
                c = InCase(c);
        return text;
    };
    entries_.clear();
    for (const win::Drive& drive : win::Drives().Drives()) {
        const std::string stands = drive.volumeName.empty() ? drive.root.string() : inCase(drive.volumeName);
        // With tcLowerCase, drive D labelled "MY STICK" reads "d: [my stick]"; the letter field is
        // stored apart from the text and is not recased.
        entries_.push_back({drive.letter, drive.kind, inCase(std::string(1, drive.letter) + ":") + " [" + stands + "]"});
    }
}

// Entries keep upper-case letters while drive_ follows TextCase, so drive_ is raised before
// comparing. A letter without an entry gives -1, which leaves the box with nothing selected.
int TDriveComboBox::ItemIndex() const
{
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive_)));
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].letter == letter)
            return static_cast<int>(i);
    return -1;
}

QWidget* TDriveComboBox::CreateWidget(QWidget* parentWidget)
{
    return NewBox(parentWidget, [this](int index) {
        if (index >= 0 && index < Count())
            SetDrive(entries_[static_cast<std::size_t>(index)].letter);
    });
}

void TDriveComboBox::InitWidget()
{
    TWinControl::InitWidget();
    ShowEntries();
}

void TDriveComboBox::ShowEntries()
{
    if (!HandleAllocated())
        return;
    QComboBox* box = Box(*this);
    box->clear();
    for (const Entry& entry : entries_)
        box->addItem(QIcon(QPixmap::fromImage(glyphs::DriveGlyph(entry.kind))), ToQString(entry.text));
    // Qt selects the first item by itself when an empty box is filled, so the index is set after
    // the items, -1 included.
    box->setCurrentIndex(ItemIndex());
    // A drive's folder can be longer than the box is wide: the open list shows it whole.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 2 * box->view()->frameWidth());
}

void TDriveComboBox::SetDrive(char letter)
{
    // Recased before the comparison because drive_ is kept in the list's case: under tcLowerCase,
    // 'C' when drive_ is 'c' changes nothing and raises no event.
    const char shown = InCase(letter);
    if (shown == drive_)
        return;
    drive_ = shown;
    if (HandleAllocated())
        Box(*this)->setCurrentIndex(ItemIndex());
    // The directory list moves before OnChange, so a handler already finds it on the new drive.
    if (TDirectoryListBox* list = dirList_.Get())
        list->SetDrive(drive_);
    if (OnChange)
        OnChange(this);
}

void TDriveComboBox::SetTextCase(TTextCase v)
{
    if (v == textCase_)
        return;
    textCase_ = v;
    // The same drive stays selected, so no event is raised; drive_ must still be recased, or
    // SetDrive would take the same letter for a new one.
    drive_ = InCase(drive_);
    BuildEntries();
    ShowEntries();
}

// Linking alone does not move the list; it follows from the next change of drive.
void TDriveComboBox::SetDirList(TDirectoryListBox* list)
{
    dirList_.Set(list);
}

// ---------------------------------------------------------------- TFilterComboBox

TFilterComboBox::TFilterComboBox(TComponent* owner) : TWinControl(owner)
{
    SetTabStop(true);
    SetBounds(0, 0, 145, 22);
    SetFilter("All files (*.*)|*.*");
}

void TFilterComboBox::SetFilter(const std::string& filter)
{
    filter_ = filter;
    descriptions_.clear();
    masks_.clear();
    std::vector<std::string> parts;
    // Empty parts between bars are kept so that descriptions and masks stay paired, while a bar at
    // the very end adds no part. "A|*.A|B" gives three parts, and B gets an empty mask.
    for (std::size_t start = 0; start < filter.size();) {
        const std::size_t end = std::min(filter.find('|', start), filter.size());
        parts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        descriptions_.push_back(parts[i]);
        masks_.push_back(i + 1 < parts.size() ? parts[i + 1] : std::string());
    }
    // Forgetting the old selection makes item 0 count as a change below, so the linked list gets
    // the new mask even if item 0 was selected before. An empty filter ends at -1 without an
    // event.
    itemIndex_ = -1;
    ShowItems();
    SetItemIndex(descriptions_.empty() ? -1 : 0);
}

std::string TFilterComboBox::Mask() const
{
    return itemIndex_ < 0 ? std::string() : masks_[static_cast<std::size_t>(itemIndex_)];
}

void TFilterComboBox::SetItemIndex(int v)
{
    if (v < 0 || v >= Count())
        v = -1;
    if (v == itemIndex_)
        return;
    itemIndex_ = v;
    if (HandleAllocated())
        Box(*this)->setCurrentIndex(v);
    // Losing the selection leaves the file list's mask as it was, though OnChange is still raised.
    if (TFileListBox* list = fileList_.Get(); list && v >= 0)
        list->SetMask(Mask());
    if (OnChange)
        OnChange(this);
}

void TFilterComboBox::SetFileList(TFileListBox* list)
{
    fileList_.Set(list);
    if (list && itemIndex_ >= 0)
        list->SetMask(Mask());
}

QWidget* TFilterComboBox::CreateWidget(QWidget* parentWidget)
{
    return NewBox(parentWidget, [this](int index) { SetItemIndex(index); });
}

void TFilterComboBox::InitWidget()
{
    TWinControl::InitWidget();
    ShowItems();
}

void TFilterComboBox::ShowItems()
{
    if (!HandleAllocated())
        return;
    QComboBox* box = Box(*this);
    box->clear();
    for (const std::string& description : descriptions_)
        box->addItem(ToQString(description));
    box->setCurrentIndex(itemIndex_);
}

} // namespace vcl
