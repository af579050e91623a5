/*
 * Lists a directory as the directories of its path followed by its sub-directories, and moves to
 * whichever row is opened. Opening a row, from the view or with Return, goes through OpenItem,
 * which turns the row into a path with ItemPath and hands it to SetDirectory. That enters the
 * directory, reads it once, rebuilds the rows in Show and, if the directory changed, tells the
 * linked file list and then OnChange. ItemPath relies on directory_ and the model's count of path
 * rows matching the rows shown.
 */
#include <algorithm>
#include <cctype>

#include "platform/vcl/BusyCursor.h"
#include "platform/vcl/FileCtrls.h"
#include "platform/vcl/FileGlyphs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/NameListView.h"
#include "platform/vcl/ReadListing.h"

namespace vcl {

namespace {

std::vector<std::string> SubDirectories(const std::vector<win::DirectoryEntry>& entries)
{
    std::vector<std::string> names;
    for (const win::DirectoryEntry& entry : entries)
        if (entry.isDirectory)
            names.push_back(entry.name);
    win::SortNamesIgnoreCase(names);
    return names;
}

} // namespace

TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TNameListBox(owner)
{
    model_->SetGlyphs(glyphs::OpenFolderGlyph(), glyphs::ClosedFolderGlyph());
    const std::string start = win::CurrentDirectory(win::CurrentDrive());
    TBusyCursor busy;
    Show(start, SubDirectories(ReadListing(start, busy)));
}

QWidget* TDirectoryListBox::CreateWidget(QWidget* parentWidget)
{
    QWidget* widget = TNameListBox::CreateWidget(parentWidget);
    view_->OnOpen = [this](int row) { Application->Dispatch([this, row] { OpenItem(row); }); };
    return widget;
}

// The rows: the root ("C:\"), each directory of the path down to the shown one, then the shown
// directory's sub-directories. The shown directory is selected.
void TDirectoryListBox::Show(const std::string& directory, std::vector<std::string> subdirectories)
{
    std::vector<std::string> rows{directory.substr(0, 3)};
    // "C:\WORK\ART" gives "C:\", "WORK" and "ART"; for a bare root the loop doesn't run.
    for (std::size_t start = 3; start < directory.size();) {
        std::size_t end = std::min(directory.find('\\', start), directory.size());
        rows.push_back(directory.substr(start, end - start));
        start = end + 1;
    }
    // Counted before the sub-directories join the rows: it marks where they begin, and the row
    // before it is the shown directory.
    const int pathRows = static_cast<int>(rows.size());
    rows.insert(rows.end(), std::make_move_iterator(subdirectories.begin()), std::make_move_iterator(subdirectories.end()));
    model_->Reset(std::move(rows), pathRows);
    directory_ = directory;
    SetItemIndex(pathRows - 1);
}

void TDirectoryListBox::SetDirectory(const std::string& path)
{
    TBusyCursor busy;  // through the file list's and OnChange's work on the same read
    const std::string entered = win::ChangeDirectory(path);
    const std::vector<win::DirectoryEntry> entries = ReadListing(entered, busy);
    // Compared before Show overwrites directory_. Entering the same directory again still
    // refreshes the rows but notifies nobody.
    const bool changed = entered != directory_;
    Show(entered, SubDirectories(entries));
    if (!changed)
        return;
    // Stays in scope until the method returns, so that Listing() can find the entries while the
    // file list and OnChange run.
    const SharedListing listing(directory_, entries);
    if (TFileListBox* list = fileList_.Get())
        list->SetDirectory(directory_);
    if (OnChange)
        OnChange(this);
}

const std::vector<win::DirectoryEntry>* TDirectoryListBox::Listing() const
{
    return SharedListing::Of(directory_);
}

void TDirectoryListBox::SetDrive(char letter)
{
    if (std::toupper(static_cast<unsigned char>(letter)) == Drive())
        return;
    SetDirectory(win::CurrentDirectory(letter));
}

void TDirectoryListBox::SetFileList(TFileListBox* list)
{
    fileList_.Set(list);
}

std::string TDirectoryListBox::ItemPath(int index) const
{
    const std::string& name = Items(index);
    if (index >= model_->PathRows()) {
        std::string path = directory_;
        if (path.back() != '\\')
            path += '\\';
        return path + name;
    }
    std::string path = Items(0);  // "C:\"
    // The root brings its own backslash, so separators start at level 2.
    for (int level = 1; level <= index; ++level) {
        if (level > 1)
            path += '\\';
        path += Items(level);
    }
    return path;
}

void TDirectoryListBox::OpenItem(int index)
{
    if (index >= 0 && index < Count())
        SetDirectory(ItemPath(index));
}

bool TDirectoryListBox::KeyDown(std::uint16_t& key, TShiftState shift)
{
    const bool handled = TWinControl::KeyDown(key, shift);
    // Tested after the inherited handling, which takes key by reference and may have changed it.
    if (key != VK_RETURN)
        return handled;
    Application->Dispatch([this] { OpenItem(itemIndex_); });
    return true;
}

} // namespace vcl
