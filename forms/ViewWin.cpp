#include "forms/ViewWin.h"

using namespace vcl;

TViewForm* ViewForm = nullptr;

TViewForm::TViewForm(TComponent* Owner) : TForm(Owner)
{
    Field("Image1", Image1);
    RegisterHandler("FormShow", TNotifyEvent([this](TObject* s) { FormShow(s); }));
    RegisterHandler("Image1Click", TNotifyEvent([this](TObject* s) { Image1Click(s); }));
    InitForm(":/forms/ViewWin.form");
}

void TViewForm::FormShow(TObject*)
{
    SetHeight(Screen->Height());
    SetWidth(Screen->Width());
}

void TViewForm::Image1Click(TObject*)
{
    ViewForm->Hide();
}
