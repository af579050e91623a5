/*
 * Runs the main window's events: browsing, previewing, copying, enlarging and leaving. A choice
 * travels from the drive box to the directory list to the file list through the change handlers,
 * and a click or Return then loads the file into Image1. The clipboard copy and the enlarged view
 * both take their picture from there. The handlers reach the other windows through global
 * pointers, so those forms must exist before the events that use them.
 */
#include "forms/Unit1.h"

#include "forms/Clrcnfg.h"
#include "forms/Splash.h"
#include "forms/Unit2.h"
#include "forms/ViewWin.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Conversions.h"
#include "platform/vcl/Dialogs.h"

using namespace vcl;

// ShowChosenFile and Image1Click reach the caption through this pointer, so it must be set before
// a picture is shown.
TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner)
{
    Field("Panel1", Panel1);
    Field("Label1", Label1);
    Field("Label2", Label2);
    Field("Label3", Label3);
    Field("Label4", Label4);
    Field("DriveComboBox1", DriveComboBox1);
    Field("DirectoryListBox1", DirectoryListBox1);
    Field("FileListBox1", FileListBox1);
    Field("FilterComboBox1", FilterComboBox1);
    Field("Panel2", Panel2);
    Field("Image1", Image1);
    Field("ExitBtn", ExitBtn);
    Field("Shape1", Shape1);
    Field("RzLabel1", RzLabel1);
    Field("Timer2", Timer2);
    Field("DocBtn", DocBtn);
    Field("Shape2", Shape2);
    Field("ColorBtn", ColorBtn);
    Field("IniEditor1", IniEditor1);
    auto notify = [this](void (TForm1::*handler)(TObject*)) { return TNotifyEvent([this, handler](TObject* s) { (this->*handler)(s); }); };
    RegisterHandler("FormShow", notify(&TForm1::FormShow));
    RegisterHandler("DriveComboBox1Change", notify(&TForm1::DriveComboBox1Change));
    RegisterHandler("DirectoryListBox1Change", notify(&TForm1::DirectoryListBox1Change));
    RegisterHandler("Image1Click", notify(&TForm1::Image1Click));
    RegisterHandler("RzLabel1Click", notify(&TForm1::RzLabel1Click));
    RegisterHandler("ColorBtnClick", notify(&TForm1::ColorBtnClick));
    RegisterHandler("DocBtnClick", notify(&TForm1::DocBtnClick));
    RegisterHandler("ExitBtnClick", notify(&TForm1::ExitBtnClick));
    RegisterHandler("Timer2Timer", notify(&TForm1::Timer2Timer));
    RegisterHandler("FormKeyDown", TKeyEvent([this](TObject* s, std::uint16_t& key, TShiftState shift) { FormKeyDown(s, key, shift); }));
    RegisterHandler("FormDropFiles", TDropFilesEvent([this](TObject* s, const std::vector<std::string>& files) { FormDropFiles(s, files); }));
    RegisterHandler("FileListBox1KeyDown", TKeyEvent([this](TObject* s, std::uint16_t& key, TShiftState shift) { FileListBox1KeyDown(s, key, shift); }));
    RegisterHandler("FileListBox1MouseDown", TMouseEvent([this](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
        FileListBox1MouseDown(s, b, shift, x, y);
    }));
    // The form loader must know these component classes, and the field and handler names above,
    // before InitForm loads the form that uses them.
    RegisterIniEditor();
    RegisterRzLabel();
    InitForm(":/forms/Unit1.form");
}

void TForm1::FormShow(TObject*)
{
    Timer2->SetEnabled(true);
    Image1->SetShowHint(false);
    RestoreSettings();
}

// Ctrl+C and Ctrl+Insert, wherever the focus is in the window: the previewed picture to the
// clipboard.
void TForm1::FormKeyDown(TObject*, std::uint16_t& Key, TShiftState Shift)
{
    // The shift state must be exactly Ctrl, so Ctrl+Shift+C passes through untouched.
    if ((Key == 'C' || Key == VK_INSERT) && Shift == TShiftState{TShift::ssCtrl}) {
        Clipboard()->Assign(Image1->Picture());
        Key = 0;
    }
}

void TForm1::Timer2Timer(TObject*)
{
    // Stopped first, so that a second tick cannot free the same splash form again.
    Timer2->SetEnabled(false);
    SplashForm->Free();
}

void TForm1::DriveComboBox1Change(TObject*)
{
    DirectoryListBox1->SetDrive(DriveComboBox1->Drive());
}

void TForm1::DirectoryListBox1Change(TObject*)
{
    FileListBox1->SetDirectory(DirectoryListBox1->Directory());
}

void TForm1::FileListBox1KeyDown(TObject*, std::uint16_t& Key, TShiftState)
{
    if (Key == VK_RETURN)
        ShowChosenFile();
}

void TForm1::FileListBox1MouseDown(TObject*, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft)
        ShowChosenFile();
}

std::string PictureExtension(const std::string& path)
{
    // Looking for separators as well keeps a dot in a directory name from counting: C:\A.B\PIC is
    // cut at its last backslash and gives an empty extension.
    const auto cut = path.find_last_of(".:\\");
    if (cut == std::string::npos || path[cut] != '.')
        return {};
    // The dot and at most three characters more: ".jpeg" ends up as ".JPE".
    std::string ext = path.substr(cut, 4);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

std::string FileNameOf(const std::string& path)
{
    const auto cut = path.find_last_of(":\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Shared by the mouse, the Return key and OpenHostPath. A path with another extension, or none,
// leaves the preview as it is.
void TForm1::ShowChosenFile()
{
    const std::string path = FileListBox1->FileName();
    const std::string ext = PictureExtension(path);
    if (ext != ".BMP" && ext != ".WMF" && ext != ".ICO")
        return;
    TPicture& picture = Image1->Picture();
    // If loading raises, the lines below are skipped, and the caption and hint keep their earlier
    // state.
    picture.LoadFromFile(path);
    Form1->SetCaption(FileNameOf(path) + " " + IntToStr(picture.Width()) + " x " + IntToStr(picture.Height()));
    if (picture.Height() > Image1->Height() || picture.Width() > Image1->Width()) {
        // A ticked CB1 stands for hints switched off, so the hint for an oversized picture is
        // turned on while it is unticked.
        if (ColorConfig->CB1->State() == cbUnchecked)
            Image1->SetShowHint(true);
    } else {
        Image1->SetShowHint(false);
    }
}

void TForm1::Image1Click(TObject*)
{
    TPicture& picture = Image1->Picture();
    // One side over 247 is enough: 248 x 100 opens the view, 247 x 247 gets the message.
    if (picture.Width() > 247 || picture.Height() > 247) {
        ViewForm->VertScrollBar().SetVisible(true);
        ViewForm->HorzScrollBar().SetVisible(true);
        ViewForm->Image1->Picture().Assign(picture);
        ViewForm->HorzScrollBar().SetRange(picture.Width());
        ViewForm->VertScrollBar().SetRange(picture.Height());
        ViewForm->SetCaption(Form1->Caption());
        ViewForm->Show();
    } else {
        MessageDlg("Image does not need to be ENLARGED", mtInformation, {mbOK}, 0);
    }
}

void TForm1::RzLabel1Click(TObject*)
{
    AboutBox->ShowModal();
}

void TForm1::ColorBtnClick(TObject*)
{
    ColorConfig->ShowModal();
}

void TForm1::DocBtnClick(TObject*)
{
    Application->SetHelpFile("pictavo.hlp");
    Application->HelpContext(1001);
}

void TForm1::ExitBtnClick(TObject*)
{
    // A failed save must not keep the window open: Close is called first, then the same exception
    // goes on to the caller.
    try {
        SaveSettings();
    } catch (...) {
        Close();
        throw;
    }
    Close();
}
