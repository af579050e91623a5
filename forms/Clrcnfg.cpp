/*
 * Tries out colours on model shapes and passes them to the main window only when the dialog ends
 * with mrOk. FormShow copies the current background and frame colours from Form1 into the shapes,
 * clicks step them through two fixed cycles, and FormHide writes the result back. The shapes
 * themselves hold the pending choice, so no other state is kept. Form1 must exist before the
 * dialog is shown.
 */
#include "forms/Clrcnfg.h"

#include <algorithm>
#include <array>

#include "forms/Unit1.h"

using namespace vcl;

TColorConfig* ColorConfig = nullptr;

namespace {

// This is only the order of the clicks. The settings code numbers the same colours in its own
// table, with clTeal before clPurple, and saves a colour missing there as code 1, so a colour
// added here needs an entry there.
constexpr std::array<TColor, 6> kBackgroundCycle = {clMaroon, clBlack, clGreen, clGray, clPurple, clTeal};
constexpr std::array<TColor, 8> kFrameCycle = {clMaroon, clBlack, clLime, clYellow, clFuchsia, clAqua, clWhite, clBlue};

// The colour after `color` in the cycle; a colour outside it stays as it is.
template <std::size_t N>
TColor Next(const std::array<TColor, N>& cycle, TColor color)
{
    const auto it = std::find(cycle.begin(), cycle.end(), color);
    if (it == cycle.end())
        return color;
    // The last entry wraps to the first: after clBlue the frame cycle gives clMaroon.
    return std::next(it) == cycle.end() ? cycle.front() : *std::next(it);
}

} // namespace

TColorConfig::TColorConfig(TComponent* Owner) : TForm(Owner)
{
    Field("Shape1", Shape1);
    Field("Shape3", Shape3);
    Field("Shape2", Shape2);
    Field("Shape4", Shape4);
    Field("BitBtn1", BitBtn1);
    Field("BitBtn2", BitBtn2);
    Field("CB1", CB1);
    Field("CB2", CB2);
    RegisterHandler("FormShow", TNotifyEvent([this](TObject* s) { FormShow(s); }));
    RegisterHandler("FormHide", TNotifyEvent([this](TObject* s) { FormHide(s); }));
    RegisterHandler("Shape1MouseDown", TMouseEvent([this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { Shape1MouseDown(s, b, sh, x, y); }));
    RegisterHandler("Shape2MouseDown", TMouseEvent([this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { Shape2MouseDown(s, b, sh, x, y); }));
    InitForm(":/forms/Clrcnfg.form");
}

void TColorConfig::FormShow(TObject*)
{
    Shape1->Brush().SetColor(Form1->Panel1->Color());
    Shape3->Brush().SetColor(Form1->Shape2->Brush().Color());
    Shape4->Pen().SetColor(Form1->Shape2->Brush().Color());
}

void TColorConfig::Shape1MouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    Shape1->Brush().SetColor(Next(kBackgroundCycle, Shape1->Brush().Color()));
}

void TColorConfig::Shape2MouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    const TColor current = Shape3->Brush().Color();
    const TColor next = Next(kFrameCycle, current);
    // The cycle holds no colour twice, so equality means that the current colour is not in it;
    // both shapes then stay untouched.
    if (next == current)
        return;
    Shape3->Brush().SetColor(next);
    Shape4->Pen().SetColor(next);
}

void TColorConfig::FormHide(TObject*)
{
    // With any other result the pending colours are dropped; the next FormShow overwrites them
    // from the main window.
    if (ModalResult() != mrOk)
        return;
    Form1->Panel1->SetColor(Shape1->Brush().Color());
    Form1->Shape2->Brush().SetColor(Shape3->Brush().Color());
    // The main window shows the frame colour in two places, which must change together: FormShow
    // and SaveSettings read it back from Shape2 alone.
    Form1->Shape1->Pen().SetColor(Shape3->Brush().Color());
    if (CB1->Checked()) {
        Form1->DocBtn->SetShowHint(false);
        Form1->ColorBtn->SetShowHint(false);
        Form1->DirectoryListBox1->SetShowHint(false);
        Form1->DriveComboBox1->SetShowHint(false);
        Form1->FileListBox1->SetShowHint(false);
        Form1->FilterComboBox1->SetShowHint(false);
        Form1->Image1->SetShowHint(false);
        Form1->RzLabel1->SetShowHint(false);
    } else {
        Form1->DocBtn->SetShowHint(true);
        Form1->ColorBtn->SetShowHint(true);
        Form1->DirectoryListBox1->SetShowHint(true);
        Form1->DriveComboBox1->SetShowHint(true);
        Form1->FileListBox1->SetShowHint(true);
        Form1->FilterComboBox1->SetShowHint(true);
        TPicture& picture = Form1->Image1->Picture();
        // One side larger than the control is enough. For a picture that fits, the hint is left as
        // it was.
        if (picture.Height() > Form1->Image1->Height() || picture.Width() > Form1->Image1->Width())
            Form1->Image1->SetShowHint(true);
        Form1->RzLabel1->SetShowHint(true);
    }
}
