#include "platform/rz/RzLabel.h"

#include "platform/vcl/ClassRegistry.h"

namespace vcl {

TRzLabel::TRzLabel(TComponent* owner) : TCustomLabel(owner)
{
    SetAutoSize(false);
}

void TRzLabel::SetTextStyle(TTextStyle v)
{
    if (v == textStyle_)
        return;
    textStyle_ = v;
    Invalidate();
}

void TRzLabel::Paint()
{
    PaintBackground();
    // The light falls from the top left: a raised caption has its highlight up and left of it and
    // its shadow down and right, a recessed one the other way round.
    if (Enabled() && textStyle_ != tsNone) {
        const int d = textStyle_ == tsRaised ? 1 : -1;
        PaintCaption(-d, -d, clBtnHighlight);
        PaintCaption(d, d, clBtnShadow);
    }
    PaintCaption(0, 0, CaptionColor());
}

void RegisterRzLabel()
{
    if (ClassRegistry::Instance().Registered("TRzLabel"))
        return;
    static const std::map<std::string, TTextStyle, CaseLess> styles = {
        {"tsNone", tsNone}, {"tsRaised", tsRaised}, {"tsRecessed", tsRecessed}};
    ClassRegistry::Instance()
        .Register("TRzLabel", "TCustomLabel", [](TComponent* owner) { return new TRzLabel(owner); })
        .Property("TextStyle", EnumProperty(&TRzLabel::SetTextStyle, styles))
        .Property("Alignment", EnumProperty(&TCustomLabel::SetAlignment, kLabelAlignments));
}

} // namespace vcl
