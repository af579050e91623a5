#pragma once
// The main window: a format filter, a drive box, a directory list and a file list lead to a
// picture file, which shows centred in the 248 x 248 preview with its name and size in the
// caption. It restores the settings when it first shows and saves them on Exit. Ctrl+C copies
// the previewed picture; a file or folder dropped on the window opens as the command line opens it.
#include <cstdint>
#include <string>
#include <vector>

#include "components/EasyINI.h"
#include "platform/rz/RzLabel.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FileCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

class TForm1 : public vcl::TForm {
public:
    explicit TForm1(vcl::TComponent* Owner);

    vcl::TPanel* Panel1 = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TLabel* Label3 = nullptr;
    vcl::TLabel* Label4 = nullptr;
    vcl::TDriveComboBox* DriveComboBox1 = nullptr;
    vcl::TDirectoryListBox* DirectoryListBox1 = nullptr;
    vcl::TFileListBox* FileListBox1 = nullptr;
    vcl::TFilterComboBox* FilterComboBox1 = nullptr;
    vcl::TPanel* Panel2 = nullptr;
    vcl::TImage* Image1 = nullptr;
    vcl::TBitBtn* ExitBtn = nullptr;
    vcl::TShape* Shape1 = nullptr;
    vcl::TRzLabel* RzLabel1 = nullptr;
    vcl::TTimer* Timer2 = nullptr;
    vcl::TBitBtn* DocBtn = nullptr;
    vcl::TShape* Shape2 = nullptr;
    vcl::TBitBtn* ColorBtn = nullptr;
    TIniEditor* IniEditor1 = nullptr;

    void FormShow(vcl::TObject* Sender);
    void DriveComboBox1Change(vcl::TObject* Sender);
    void DirectoryListBox1Change(vcl::TObject* Sender);
    void FileListBox1KeyDown(vcl::TObject* Sender, std::uint16_t& Key, vcl::TShiftState Shift);
    void FileListBox1MouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void Image1Click(vcl::TObject* Sender);
    void RzLabel1Click(vcl::TObject* Sender);
    void ColorBtnClick(vcl::TObject* Sender);
    void DocBtnClick(vcl::TObject* Sender);
    void ExitBtnClick(vcl::TObject* Sender);
    void Timer2Timer(vcl::TObject* Sender);

    void FormKeyDown(vcl::TObject* Sender, std::uint16_t& Key, vcl::TShiftState Shift);
    void FormDropFiles(vcl::TObject* Sender, const std::vector<std::string>& Files);

    // A file or directory of the command line (after the settings are restored) or of a drop,
    // as a host path: a directory is opened; a picture file is chosen with its format, drive and
    // directory and shown as a click on it would show it. EInOutError for a path that is
    // missing or on no drive.
    void OpenHostPath(const std::string& hostPath);

private:
    void ShowChosenFile();
    void OpenDirectory(const std::string& dosPath);
    void RestoreSettings();
    void SaveSettings();
    void WriteRecord();
};

extern TForm1* Form1;

// The extension test of the file handlers: from the last ".", ":" or "\" on, "." included, the
// letters a to z in capitals, at most four characters; empty when the path has no extension.
std::string PictureExtension(const std::string& path);
// The file's name without its directory: the text after the last ":" or "\".
std::string FileNameOf(const std::string& path);
