#pragma once
// The wait cursor over the program's windows while a long piece of work runs on the one thread.

namespace vcl {

class TBusyCursor {
public:
    TBusyCursor() = default;
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
    // Puts the wait cursor up now (once; later calls do nothing), until this object goes.
    void Engage();
    ~TBusyCursor();

private:
    bool engaged_ = false;
};

} // namespace vcl
