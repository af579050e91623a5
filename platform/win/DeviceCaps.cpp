/*
 * Hands out small heap records of a screen's depth and planes, which the caller returns through
 * ReleaseDC. One static set of test values, when switched on, replaces the real screen in GetDC.
 */
#include "platform/win/DeviceCaps.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace win {

struct DeviceContext {
    int bitsPerPixel;
    int planes;
};

namespace {

struct Injected {
    bool active = false;
    int bitsPerPixel = 0;
    int planes = 0;
    bool fail = false;
};

Injected& TestCaps()
{
    static Injected caps;
    return caps;
}

} // namespace

HDC GetDC(QWidget* window)
{
    // Failure is tested first, so it wins even when test capabilities are also set.
    if (TestCaps().fail)
        return nullptr;
    if (TestCaps().active)
        return new DeviceContext{TestCaps().bitsPerPixel, TestCaps().planes};
    // Without a window screen the primary one is used, and without that a depth of 24.
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return new DeviceContext{screen ? screen->depth() : 24, 1};
}

int ReleaseDC(QWidget*, HDC dc)
{
    delete dc;
    return dc ? 1 : 0;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (!dc)
        return 0;
    switch (index) {
    case BITSPIXEL: return dc->bitsPerPixel;
    case PLANES: return dc->planes;
    default: return 0;
    }
}

void SetDisplayCapsForTesting(int bitsPerPixel, int planes)
{
    TestCaps().active = true;
    TestCaps().bitsPerPixel = bitsPerPixel;
    TestCaps().planes = planes;
}

void FailDeviceContextsForTesting(bool fail)
{
    TestCaps().fail = fail;
}

void ResetDisplayCapsForTesting()
{
    TestCaps() = Injected{};
}

} // namespace win
