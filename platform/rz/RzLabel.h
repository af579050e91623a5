#pragma once
// The 3-D label: its caption drawn raised or recessed, as if pressed out of or into the surface.
#include "platform/vcl/StdCtrls.h"

namespace vcl {

enum TTextStyle { tsNone, tsRaised, tsRecessed };

class TRzLabel : public TCustomLabel {
public:
    explicit TRzLabel(TComponent* owner);

    TTextStyle TextStyle() const { return textStyle_; }
    void SetTextStyle(TTextStyle v);

protected:
    void Paint() override;

private:
    TTextStyle textStyle_ = tsRecessed;
};

// Makes TRzLabel known to the form loader; a form that holds one calls it before its description
// is read. Calling it again does nothing.
void RegisterRzLabel();

} // namespace vcl
