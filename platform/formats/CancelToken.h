#pragma once
// A flag that one thread raises and another's long work reads between its steps, so that work
// nobody waits for any more stops soon.
#include <atomic>

namespace formats {

class CancelToken {
public:
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_ = false;
};

} // namespace formats
