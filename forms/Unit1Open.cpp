// The main window opened at a file or directory of the command line or of a drop: the browser
// controls are set as the user would set them, in the order they lead to a file, then the file
// is shown.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "forms/Unit1.h"
#include "platform/vcl/Conversions.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Drives.h"

using namespace vcl;

namespace {

const char* const kExtensions[] = {".BMP", ".WMF", ".ICO"};

// "C:=/home/ann, Z:=/": what the drives stand for, for the message of a path on none of them.
std::string DriveTableText()
{
    std::string text;
    for (const win::Drive& drive : win::Drives().Drives())
        text += (text.empty() ? "" : ", ") + std::string(1, drive.letter) + ": = " + drive.root.string();
    return text;
}

int NameIndex(const TFileListBox& list, const std::string& name)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i) == name)
            return i;
    return -1;
}

} // namespace

void TForm1::OpenDirectory(const std::string& dosPath)
{
    DriveComboBox1->SetDrive(dosPath[0]);
    DirectoryListBox1->SetDirectory(dosPath);
}

void TForm1::OpenHostPath(const std::string& hostPath)
{
    struct stat status;
    if (::stat(hostPath.c_str(), &status) != 0)
        throw EInOutError("Cannot open " + hostPath + ": " + std::strerror(errno));
    const std::string dosPath = win::HostToDosPath(std::filesystem::absolute(hostPath).lexically_normal());
    if (dosPath.empty())
        throw EInOutError("Cannot open " + hostPath + ": it lies on none of the drives (" + DriveTableText() + ")");
    if (S_ISDIR(status.st_mode)) {
        OpenDirectory(dosPath);
        return;
    }

    const std::string name = FileNameOf(dosPath);
    const std::string ext = PictureExtension(dosPath);
    int format = -1;
    for (int i = 0; i < 3; ++i)
        if (ext == kExtensions[i])
            format = i;
    if (format >= 0)
        FilterComboBox1->SetItemIndex(format);
    const std::size_t cut = dosPath.find_last_of('\\');
    OpenDirectory(cut <= 2 ? dosPath.substr(0, 3) : dosPath.substr(0, cut));
    if (format < 0)
        throw EInOutError("Cannot show " + name + ": Pictavo shows bitmaps (*.BMP), metafiles (*.WMF) and icons (*.ICO)");
    const int index = NameIndex(*FileListBox1, name);
    if (index < 0)
        throw EInOutError("Cannot show " + name + (name[0] == '.' ? ": names that begin with \".\" are hidden" : ": it is not in the file list"));
    FileListBox1->SetItemIndex(index);
    FileListBox1->SetFocus();
    ShowChosenFile();
}

void TForm1::FormDropFiles(TObject*, const std::vector<std::string>& Files)
{
    if (Files.size() != 1)
        throw EInOutError("Cannot open " + IntToStr(static_cast<int>(Files.size())) + " files at once: drop one file or folder");
    OpenHostPath(Files[0]);
}
