/*
 * Ties a device context to a scope: the constructor takes it or throws, and the destructor gives
 * it back.
 */
#include "platform/vcl/WindowDC.h"

#include "platform/vcl/SysUtils.h"

namespace vcl {

TWindowDC::TWindowDC(TWinControl& control) : control_(control), dc_(win::GetDC(control.Handle()))
{
    if (!dc_)
        throw EOutOfResources("Error creating window device context");
}

TWindowDC::~TWindowDC()
{
    win::ReleaseDC(control_.Handle(), dc_);
}

} // namespace vcl
