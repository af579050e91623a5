#pragma once
// Work that a start-up can do on a second thread while its toolkit starts: reading the system's
// font configuration (some fifty files of XML and the font caches), which takes about as long as
// the toolkit's own start.
#include <system_error>
#include <thread>

#include <fontconfig/fontconfig.h>

namespace base {

inline void ReadFontConfiguration()
{
    FcInit();
}

// Runs work on a thread of its own until the object goes out of scope, which waits for it. With
// no thread to be had, the work is left to whoever needs its result first.
class BackgroundWork {
public:
    explicit BackgroundWork(void (*work)())
    {
        try {
            thread_ = std::thread(work);
        } catch (const std::system_error&) {
        }
    }
    ~BackgroundWork()
    {
        if (thread_.joinable())
            thread_.join();
    }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

private:
    std::thread thread_;
};

} // namespace base
