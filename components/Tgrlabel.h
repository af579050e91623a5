#pragma once
// TGraphicLabel: the class library's label with a drop shadow behind its caption and a vertical
// colour gradient inside its letters. Both effects work on the pixels that the base label has just
// painted, with an off-screen bitmap made and freed within the one paint; nothing is kept between
// paints.
#include <cstdint>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

class TGraphicLabel : public vcl::TCustomLabel {
public:
    explicit TGraphicLabel(vcl::TComponent* AOwner);

    // Each setter stores the value, then repaints only when the change can show.
    bool Shadow() const { return FShadow; }
    void SetShadow(bool Value);
    // Applied alike rightwards and downwards; negative puts the shadow up and to the left.
    std::int16_t ShadowDistance() const { return FShadowDistance; }
    void SetShadowDistance(std::int16_t Value);
    vcl::TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(vcl::TColor Value);
    // Darkens what lies under the shadow instead of painting ShadowColor.
    bool RealShadow() const { return FRealShadow; }
    void SetRealShadow(bool Value);
    vcl::TColor GFromColor() const { return FGFromColor; }
    void SetGFromColor(vcl::TColor Value);
    vcl::TColor GToColor() const { return FGToColor; }
    void SetGToColor(vcl::TColor Value);
    // Turning it off leaves the gradient on the screen until the next paint.
    bool Gradation() const { return FGradation; }
    void SetGradation(bool Value);

protected:
    void Paint() override;

private:
    void PaintShadow();
    void PaintGradient();

    bool FShadow = false;
    std::int16_t FShadowDistance = 2;
    vcl::TColor FShadowColor = vcl::clBtnShadow;
    bool FGradation = false;
    bool FRealShadow = false;
    vcl::TColor FGFromColor = vcl::clBlue;
    vcl::TColor FGToColor = vcl::clBlack;
};

// Makes TGraphicLabel known to the form loader, with its published properties; once is enough,
// later calls do nothing.
void RegisterGraphicLabel();
