/*
 * Fills a list with the file names of one directory that match a mask. A change of directory or
 * mask reads and filters the entries first and stores the new state only afterwards, so an
 * exception while reading leaves the shown names, directory_ and mask_ in agreement. Each refill
 * drops the selection, so ApplyFilePath selects its file last.
 */
#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "platform/vcl/BusyCursor.h"
#include "platform/vcl/FileCtrls.h"
#include "platform/vcl/FileGlyphs.h"
#include "platform/vcl/NameListView.h"
#include "platform/vcl/ReadListing.h"

namespace vcl {

TFileListBox::TFileListBox(TComponent* owner) : TNameListBox(owner)
{
    const std::string start = win::CurrentDirectory(win::CurrentDrive());
    TBusyCursor busy;
    ShowNames(FileNames(ReadListing(start, busy), mask_));
    directory_ = start;
}

std::vector<std::string> TFileListBox::FileNames(const std::vector<win::DirectoryEntry>& entries, const std::string& mask)
{
    const win::NameMask matcher(mask);
    // The views borrow from entries, which may be a temporary of the caller; the returned strings
    // are copies and outlive it.
    std::vector<std::string_view> matching;
    matching.reserve(entries.size());
    for (const win::DirectoryEntry& entry : entries)
        if (!entry.isDirectory && matcher.Matches(entry.name))
            matching.push_back(entry.name);
    return win::SortedNamesIgnoreCase(matching);
}

void TFileListBox::ShowNames(std::vector<std::string> names)
{
    model_->Reset(std::move(names));
    itemIndex_ = -1;
    if (view_)
        view_->SelectRow(-1);
}

void TFileListBox::SetDirectory(const std::string& path)
{
    TBusyCursor busy;
    const std::string entered = win::ChangeDirectory(path);
    const std::vector<win::DirectoryEntry>* shared = SharedListing::Of(entered);
    std::vector<std::string> names = FileNames(shared ? *shared : ReadListing(entered, busy), mask_);
    directory_ = entered;
    ShowNames(std::move(names));
}

void TFileListBox::SetMask(const std::string& mask)
{
    if (mask == mask_)
        return;
    TBusyCursor busy;
    std::vector<std::string> names = FileNames(ReadListing(directory_, busy), mask);
    mask_ = mask;
    ShowNames(std::move(names));
}

void TFileListBox::ApplyFilePath(const std::string& path)
{
    std::error_code error;
    if (path.empty() || std::filesystem::is_directory(win::ResolveDosPath(path), error)) {
        SetDirectory(path);
        return;
    }
    const std::size_t cut = path.find_last_of(":\\");
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (cut != std::string::npos)
        SetDirectory(path.substr(0, cut + 1));
    if (name.find_first_of("*?") != std::string::npos) {
        SetMask(name);
        return;
    }
    // The search covers the names now listed, so a file that the mask hides is not found and the
    // index becomes -1.
    const std::vector<std::string>& names = model_->Names();
    auto it = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return strcasecmp(n.c_str(), name.c_str()) == 0; });
    SetItemIndex(it == names.end() ? -1 : static_cast<int>(it - names.begin()));
}

void TFileListBox::SetShowGlyphs(bool v)
{
    if (v == showGlyphs_)
        return;
    showGlyphs_ = v;
    model_->SetGlyphs({}, v ? glyphs::DocumentGlyph() : QImage());
}

std::string TFileListBox::FileName() const
{
    if (itemIndex_ < 0)
        return {};
    std::string path = directory_;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path + Items(itemIndex_);
}

} // namespace vcl
