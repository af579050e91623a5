#pragma once
// Device contexts and their capabilities, read from the real display.
class QWidget;

namespace win {

enum : int { BITSPIXEL = 12, PLANES = 14 };

// A device context of a window's client area; null when none can be had.
struct DeviceContext;
using HDC = DeviceContext*;

HDC GetDC(QWidget* window);
int ReleaseDC(QWidget* window, HDC dc);
int GetDeviceCaps(HDC dc, int index);

// What the display reports, for tests: bits per pixel and planes, or a display that gives no
// device context at all. Reset returns to the real screen.
void SetDisplayCapsForTesting(int bitsPerPixel, int planes);
void FailDeviceContextsForTesting(bool fail);
void ResetDisplayCapsForTesting();

} // namespace win
