#include "forms/ViewWin.h"

#include <filesystem>

#include "forms/Unit1.h"
#include "platform/vcl/Clipbrd.h"

using namespace vcl;

TViewForm* ViewForm = nullptr;

TViewForm::TViewForm(TComponent* Owner) : TForm(Owner)
{
    Field("Image1", Image1);
    RegisterHandler("FormShow", TNotifyEvent([this](TObject* s) { FormShow(s); }));
    RegisterHandler("FormKeyDown", TKeyEvent([this](TObject* s, std::uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); }));
    RegisterHandler("FormDropFiles", TDropFilesEvent([this](TObject* s, const std::vector<std::string>& files) { FormDropFiles(s, files); }));
    RegisterHandler("Image1Click", TNotifyEvent([this](TObject* s) { Image1Click(s); }));
    InitForm(":/forms/ViewWin.form");
}

void TViewForm::FormShow(TObject*)
{
    SetHeight(Screen->Height());
    SetWidth(Screen->Width());
}

void TViewForm::FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift)
{
    // The keyboard's way back to the main window.
    if (Key == VK_ESCAPE || Key == VK_RETURN) {
        Key = 0;
        Image1Click(Sender);
    }
    if ((Key == 'C' || Key == VK_INSERT) && Shift == TShiftState{TShift::ssCtrl}) {
        Clipboard()->Assign(Image1->Picture());
        Key = 0;
    }
}

// The main window opens what was dropped; a picture the view is for then shows here, as a click
// on the preview would show it, and anything else in the main window.
void TViewForm::FormDropFiles(TObject* Sender, const std::vector<std::string>& Files)
{
    Form1->FormDropFiles(Sender, Files);
    std::error_code error;
    const TPicture& picture = Form1->Image1->Picture();
    if (!std::filesystem::is_directory(Files[0], error) && (picture.Width() > 247 || picture.Height() > 247))
        Form1->Image1Click(Sender);
    else
        ViewForm->Hide();
}

void TViewForm::Image1Click(TObject*)
{
    ViewForm->Hide();
}
