/*
 * Holds the parts of the drawing state that need more than a stored value: how a mapping mode sets
 * the extents, and how a colour value becomes RGB. Scales are worked out from the extents on
 * request, so changing a mode takes effect at the next point mapped.
 */
#include "platform/formats/WmfDeviceContext.h"

#include <algorithm>
#include <cmath>

namespace formats::wmf {

double Mapping::isotropicScale(double own) const
{
    double x = std::abs(ratio(viewportExt.x(), windowExt.x()));
    double y = std::abs(ratio(viewportExt.y(), windowExt.y()));
    // With scales of 2 and -0.5, both axes shrink to 0.5 but each keeps its own direction.
    return std::copysign(std::min(x, y), own);
}

void Mapping::setMode(int newMode)
{
    // Logical units per inch of the fixed modes, on a device of 96 pixels per inch with y up.
    double unitsPerInch = 0;
    switch (newMode) {
    case MM_TEXT:
        mode = newMode;
        windowExt = viewportExt = {1, 1};
        return;
    case MM_LOMETRIC: unitsPerInch = 254; break;
    case MM_HIMETRIC: unitsPerInch = 2540; break;
    case MM_LOENGLISH: unitsPerInch = 100; break;
    case MM_HIENGLISH: unitsPerInch = 1000; break;
    case MM_TWIPS: unitsPerInch = 1440; break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        mode = newMode;
        return;
    default:
        return;  // GDI refuses unknown modes
    }
    mode = newMode;
    windowExt = {unitsPerInch, unitsPerInch};
    // In MM_LOMETRIC, 254 units make 96 pixels; the minus sign turns y upwards.
    viewportExt = {96, -96};
}

QRgb DeviceContext::resolve(ColorRef color) const
{
    if ((color >> 24) == 1) {
        std::size_t index = color & 0xFFFF;
        if (palette && index < palette->colors.size())
            return palette->colors[index];
        return qRgb(0, 0, 0);
    }
    // Red is the lowest byte, so 0x0000FF is pure red.
    return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

} // namespace formats::wmf
