#pragma once
// The system's font configuration (some fifty files of XML and the font caches) takes about as
// long to read as a toolkit takes to start. WhileReadingFontConfiguration runs start (the toolkit's
// start) while a second thread reads it, so that the first text measured finds it loaded.
#include <system_error>
#include <thread>

#include <fontconfig/fontconfig.h>

namespace base {

template <class Start>
void WhileReadingFontConfiguration(Start start)
{
    std::thread fonts;
    try {
        fonts = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: the configuration is read when a font first needs it.
    }
    start();
    if (fonts.joinable())
        fonts.join();
}

} // namespace base
