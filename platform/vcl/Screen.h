#pragma once
// The screen object: the display's size.
#include "platform/vcl/Component.h"
#include "platform/vcl/Types.h"

namespace vcl {

class TScreen : public TComponent {
public:
    using TComponent::TComponent;
    int Width() const;
    int Height() const;
    // The part of the screen that windows may cover: the screen less the desktop's panels.
    TRect WorkArea() const;
    // The display's size, for tests that need a particular one.
    void SetSizeForTesting(int width, int height) { testWidth_ = width; testHeight_ = height; }

private:
    int testWidth_ = 0;
    int testHeight_ = 0;
};

extern TScreen* Screen;

} // namespace vcl
