/*
 * Shows the picture that the main window has assigned to it, sized to the screen on each show.
 * Keys and clicks both end in Image1Click, which only hides the form, so it can be shown again.
 */
#include "forms/ViewWin.h"

using namespace vcl;

TViewForm* ViewForm = nullptr;

TViewForm::TViewForm(TComponent* Owner) : TForm(Owner)
{
    Field("Image1", Image1);
    RegisterHandler("FormShow", TNotifyEvent([this](TObject* s) { FormShow(s); }));
    RegisterHandler("FormKeyDown", TKeyEvent([this](TObject* s, std::uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); }));
    RegisterHandler("Image1Click", TNotifyEvent([this](TObject* s) { Image1Click(s); }));
    InitForm(":/forms/ViewWin.form");
}

void TViewForm::FormShow(TObject*)
{
    SetHeight(Screen->Height());
    SetWidth(Screen->Width());
}

void TViewForm::FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState)
{
    // The keyboard's way back to the main window.
    if (Key == VK_ESCAPE || Key == VK_RETURN) {
        // Zero marks the key as handled, so it gets no further processing.
        Key = 0;
        Image1Click(Sender);
    }
}

void TViewForm::Image1Click(TObject*)
{
    ViewForm->Hide();
}
