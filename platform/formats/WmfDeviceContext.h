#pragma once
// The state a metafile's records change: the mapping from logical to device units, the selected
// pen, brush, font and palette, the text and background settings, and the clipping region.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QRgb>

#include "platform/formats/WmfRecords.h"

namespace formats::wmf {

// A COLORREF as the records store it: 0x00bbggrr, or a palette index when the high byte is 1.
using ColorRef = std::uint32_t;

struct Pen {
    int style = PS_SOLID;  // with end-cap and join flags
    int width = 0;         // logical units; 0 draws one device pixel
    ColorRef color = 0;
};

struct Brush {
    int style = BS_SOLID;
    ColorRef color = 0xFFFFFF;
    int hatch = HS_HORIZONTAL;
    QImage pattern;  // BS_PATTERN / BS_DIBPATTERN
};

struct Font {
    int height = 0;  // logical units; negative: character height, positive: cell height
    int width = 0;
    int escapement = 0;  // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    int charSet = 0;
    int pitchAndFamily = 0;
    std::string face;
};

struct Region {
    std::vector<QRect> rects;  // logical units
};

struct Palette {
    std::vector<QRgb> colors;
};

// An entry of the object table; monostate for a slot taken by an object the player cannot use.
using Object = std::variant<std::monostate, Pen, Brush, Font, Region, Palette>;

struct Mapping {
    int mode = MM_ANISOTROPIC;
    QPointF windowOrg, windowExt{1, 1}, viewportOrg, viewportExt{1, 1};
    // The viewport is in the picture's pixels; these take them onto the target, so that points
    // round and pens widen at the resolution the picture is drawn at, as GDI does on its device.
    QPointF deviceScale{1, 1}, deviceOrigin;

    // Device units per logical unit, isotropic modes shrinking the larger scale to the smaller.
    double scaleX() const { return pictureScaleX() * deviceScale.x(); }
    double scaleY() const { return pictureScaleY() * deviceScale.y(); }
    QPointF toDevice(QPointF logical) const
    {
        return {((logical.x() - windowOrg.x()) * pictureScaleX() + viewportOrg.x()) * deviceScale.x() + deviceOrigin.x(),
                ((logical.y() - windowOrg.y()) * pictureScaleY() + viewportOrg.y()) * deviceScale.y() + deviceOrigin.y()};
    }
    // The fixed modes set both extents; the scalable ones keep them.
    void setMode(int newMode);

private:
    // Here, where the compiler sees them: every point of every record asks for both.
    double pictureScaleX() const
    {
        const double own = ratio(viewportExt.x(), windowExt.x());
        return mode == MM_ISOTROPIC ? isotropicScale(own) : own;
    }
    double pictureScaleY() const
    {
        const double own = ratio(viewportExt.y(), windowExt.y());
        return mode == MM_ISOTROPIC ? isotropicScale(own) : own;
    }
    // A zero extent would divide by zero; GDI refuses to set one, so it never comes up there.
    static double ratio(double viewport, double window) { return viewport / (window == 0 ? 1.0 : window); }
    // The smaller of the two scales, with own's sign.
    double isotropicScale(double own) const;
};

struct DeviceContext {
    Mapping mapping;
    Pen pen;
    Brush brush;
    Font font;
    std::shared_ptr<const Palette> palette;
    ColorRef textColor = 0x000000;
    ColorRef bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int textAlign = 0;
    int polyFillMode = ALTERNATE;
    int rop2 = R2_COPYPEN;
    int stretchMode = 1;  // BLACKONWHITE
    int charExtra = 0;
    int breakExtra = 0, breakCount = 0;
    QPointF position;  // current position, logical
    std::optional<QRegion> clip;  // device units; none = unclipped

    QRgb resolve(ColorRef color) const;
};

} // namespace formats::wmf
