#pragma once
// A handler posted to the message queue, as a posted message is: it runs through the
// application's dispatcher once the message loop takes messages again, after what is queued.
#include <functional>

namespace vcl {

void PostHandler(std::function<void()> handler);

} // namespace vcl
