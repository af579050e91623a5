#pragma once
// The file-system controls: a drive box, a directory list, a file list and a filter box. They
// speak DOS paths ("C:\PICTURES") through platform/win's drive layer.
//
// A change that the user makes (a choice in a box, a double-click or Enter in the directory
// list) runs through the application's dispatcher, so that an error ends up in the error report.
// A change that the program makes raises the same events directly, and an error (a directory
// that cannot be entered, raised as EInOutError) reaches the program's own caller.
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/win/Drives.h"

namespace vcl {

class NameListModel;
class NameListView;

// A reference from one file control to another that is forgotten when the other is destroyed
// first, so that the owner's order of destruction does not matter.
class TLinkTarget {
public:
    TLinkTarget() = default;
    TLinkTarget(const TLinkTarget&) = delete;
    TLinkTarget& operator=(const TLinkTarget&) = delete;

protected:
    ~TLinkTarget();

private:
    template <class T>
    friend class TControlLink;
    std::vector<TLinkTarget**> links_;
};

template <class T>
class TControlLink {
public:
    TControlLink() = default;
    TControlLink(const TControlLink&) = delete;
    TControlLink& operator=(const TControlLink&) = delete;
    ~TControlLink() { Set(nullptr); }

    T* Get() const { return target_ ? static_cast<T*>(target_) : nullptr; }
    void Set(T* target)
    {
        if (target_)
            std::erase(target_->links_, &target_);
        target_ = target;
        if (target_)
            target_->links_.push_back(&target_);
    }

private:
    TLinkTarget* target_ = nullptr;
};

class TFileListBox;
class TDirectoryListBox;

// ---------------------------------------------------------------- file list

// A list of names over one model with uniform rows: what the file and the directory lists share.
class TNameListBox : public TWinControl, public TLinkTarget {
public:
    int ItemHeight() const;
    void SetItemHeight(int v);
    int Count() const;
    const std::string& Items(int index) const;
    // -1 when nothing is selected.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int v);

    bool CanFocus() const override { return true; }

protected:
    explicit TNameListBox(TComponent* owner);
    ~TNameListBox() override;
    QWidget* CreateWidget(QWidget* parentWidget) override;
    void InitWidget() override;

    std::unique_ptr<NameListModel> model_;
    NameListView* view_ = nullptr;
    int itemIndex_ = -1;
};


class TFileListBox : public TNameListBox {
public:
    explicit TFileListBox(TComponent* owner);

    // "C:\PICTURES", root "C:\". Setting it (any case, relative or absolute) enters the directory,
    // re-reads the list and selects nothing; EInOutError when it cannot be read, and the list
    // keeps what it showed. Set during a directory list's change to the directory that change
    // entered, it takes the names from that change's read.
    const std::string& Directory() const { return directory_; }
    void SetDirectory(const std::string& path);
    // One or more patterns separated by ';' ("*.BMP", "*.BMP;*.ICO"), without case.
    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& mask);
    // A directory becomes Directory; a path whose last part has wildcards sets Directory to its
    // directory part (when it has one) and Mask to that part; any other path sets Directory to
    // its directory part and selects the file that its last part names.
    void ApplyFilePath(const std::string& path);

    bool ShowGlyphs() const { return showGlyphs_; }
    void SetShowGlyphs(bool v);
    // Directory, a backslash unless it ends with one, and the selected name; "" with no selection.
    std::string FileName() const;

private:
    // The names of entries that are files matching `mask`, in the list's order.
    static std::vector<std::string> FileNames(const std::vector<win::DirectoryEntry>& entries, const std::string& mask);
    void ShowNames(std::vector<std::string> names);

    std::string directory_;
    std::string mask_ = "*.*";
    bool showGlyphs_ = false;
};

// ---------------------------------------------------------------- directory list

class TDirectoryListBox : public TNameListBox {
public:
    explicit TDirectoryListBox(TComponent* owner);

    const std::string& Directory() const { return directory_; }
    // Enters the directory (EInOutError when it cannot, and the list stays as it was). A new
    // directory updates the linked file list, then raises OnChange.
    void SetDirectory(const std::string& path);
    // The drive letter of Directory, upper case.
    char Drive() const { return directory_.empty() ? '\0' : directory_[0]; }
    // Another drive (letters compared without case) moves to that drive's current directory.
    void SetDrive(char letter);

    TFileListBox* FileList() const { return fileList_.Get(); }
    void SetFileList(TFileListBox* list);
    // The entries of Directory as the change in progress read them, so that the linked file list
    // and OnChange's handler need not read the folder again; null at any other time.
    const std::vector<win::DirectoryEntry>* Listing() const;

    // The directory that an item stands for: a level of the path or a sub-directory.
    std::string ItemPath(int index) const;
    // What a double-click or Enter does: enters the item's directory.
    void OpenItem(int index);

    TNotifyEvent OnChange;

    bool KeyDown(std::uint16_t& key, TShiftState shift) override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;

private:
    void Show(const std::string& directory, std::vector<std::string> subdirectories);

    std::string directory_;
    TControlLink<TFileListBox> fileList_;
};

// ---------------------------------------------------------------- drive box

enum TTextCase { tcLowerCase, tcUpperCase };

class TDriveComboBox : public TWinControl {
public:
    explicit TDriveComboBox(TComponent* owner);

    // The selected letter, in the list's case.
    char Drive() const { return drive_; }
    // Selects the entry of the letter (any case). A new drive updates the linked directory list,
    // then raises OnChange.
    void SetDrive(char letter);
    TTextCase TextCase() const { return textCase_; }
    void SetTextCase(TTextCase v);
    TDirectoryListBox* DirList() const { return dirList_.Get(); }
    void SetDirList(TDirectoryListBox* list);

    // The entries as shown ("C: [/home/ann]", "D: [MY STICK]").
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::string& Items(int index) const { return entries_.at(static_cast<std::size_t>(index)).text; }
    int ItemIndex() const;

    TNotifyEvent OnChange;

    bool CanFocus() const override { return true; }

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    void InitWidget() override;

private:
    struct Entry {
        char letter;  // upper case
        win::DriveKind kind;
        std::string text;
    };

    char InCase(char letter) const;
    void BuildEntries();
    void ShowEntries();

    std::vector<Entry> entries_;
    char drive_ = '\0';
    TTextCase textCase_ = tcLowerCase;
    TControlLink<TDirectoryListBox> dirList_;
};

// The text a drive or filter box shows while closed: its item's, cut in the middle with an
// ellipsis when wider than the box's field.
std::string ComboBoxShownText(TWinControl& box);

// ---------------------------------------------------------------- filter box

class TFilterComboBox : public TWinControl {
public:
    explicit TFilterComboBox(TComponent* owner);

    // "Bitmaps (*.BMP)|*.BMP|Icons (*.ICO)|*.ICO": descriptions and masks, every part separated
    // by a bar. Setting it lists the descriptions and selects the first.
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& filter);
    int Count() const { return static_cast<int>(descriptions_.size()); }
    const std::string& Items(int index) const { return descriptions_.at(static_cast<std::size_t>(index)); }
    int ItemIndex() const { return itemIndex_; }
    // A new selection sets the linked file list's mask, then raises OnChange.
    void SetItemIndex(int v);
    // The selected item's mask; "" with no selection.
    std::string Mask() const;
    TFileListBox* FileList() const { return fileList_.Get(); }
    void SetFileList(TFileListBox* list);

    TNotifyEvent OnChange;

    bool CanFocus() const override { return true; }

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    void InitWidget() override;

private:
    void ShowItems();

    std::string filter_;
    std::vector<std::string> descriptions_;
    std::vector<std::string> masks_;
    int itemIndex_ = -1;
    TControlLink<TFileListBox> fileList_;
};

} // namespace vcl
