/*
 * Reads the display's colour depth through the form's own window when the form is created and
 * writes it into two labels. Nothing updates them later, so they keep the values of that moment.
 */
#include "forms/Unit2.h"

#include <cstdint>

#include "platform/vcl/Conversions.h"
#include "platform/vcl/WindowDC.h"

using namespace vcl;

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(TComponent* Owner) : TForm(Owner)
{
    Field("Panel1", Panel1);
    Field("OKButton", OKButton);
    Field("ProductName", ProductName);
    Field("Label7", Label7);
    Field("Label8", Label8);
    Field("Label9", Label9);
    Field("Bevel1", Bevel1);
    Field("RzLabel1", RzLabel1);
    Field("Image1", Image1);
    Field("Shape2", Shape2);
    Field("Image2", Image2);
    Field("Videolbl", Videolbl);
    Field("BitDepth", BitDepth);
    Field("ColorLbl", ColorLbl);
    Field("NumClrs", NumClrs);
    Field("Memo1", Memo1);
    RegisterHandler("FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); }));
    RegisterRzLabel();
    InitForm(":/forms/Unit2.form");
}

void TAboutBox::FormCreate(TObject*)
{
    std::int16_t depth;
    {
        // The inner block ends the life of dc before the captions change.
        TWindowDC dc(*this);
        // The depth is the product of both values: 1 bit per pixel on 4 planes gives 4, shown as
        // 16 colours.
        depth = static_cast<std::int16_t>(win::GetDeviceCaps(dc.Handle(), win::BITSPIXEL) *
                                          win::GetDeviceCaps(dc.Handle(), win::PLANES));
    }
    BitDepth->SetCaption(IntToStr(depth) + " bit");
    switch (depth) {
    case 4: NumClrs->SetCaption("16"); break;
    case 8: NumClrs->SetCaption("256"); break;
    case 15: NumClrs->SetCaption("32,768"); break;
    case 16: NumClrs->SetCaption("65,536"); break;
    case 24: NumClrs->SetCaption("16.7 Million"); break;
    // A depth not listed, such as 32, keeps the caption NumClrs already has.
    default: break;
    }
}
