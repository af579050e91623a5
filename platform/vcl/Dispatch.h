#pragma once
// Raising an event: every handler of a component's event runs through here.
#include <utility>

#include "platform/vcl/Application.h"

namespace vcl {

// Runs the handler, when one is set, through the application's dispatcher, so that an exception
// it lets escape ends it and reaches the error report. The handler runs from a copy: it may free
// the component that raised it, and the event member with it. Arguments are passed as lvalues, so
// that a handler can change the ones it takes by reference (a key, "can close").
template <typename Handler, typename... Args>
void Raise(const Handler& handler, Args&&... args)
{
    if (!handler || !Application)
        return;
    const Handler running = handler;
    Application->Dispatch([&] { running(args...); });
}

} // namespace vcl
