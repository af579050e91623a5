#pragma once
// A window's client-area device context, taken for one operation and released with the object.
#include "platform/vcl/Controls.h"
#include "platform/win/DeviceCaps.h"

namespace vcl {

class TWindowDC {
public:
    // Raises EOutOfResources when the system gives no device context.
    explicit TWindowDC(TWinControl& control);
    ~TWindowDC();
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    win::HDC Handle() const { return dc_; }

private:
    TWinControl& control_;
    win::HDC dc_;
};

} // namespace vcl
