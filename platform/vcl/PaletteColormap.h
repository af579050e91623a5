#pragma once
// The program's colours allocated in an X colormap of 256 entries.

#include <map>
#include <memory>

#include <xcb/xcb.h>

#include "platform/vcl/DisplayPalette.h"

namespace vcl {

// One palette for each colormap the program's windows use, allocated on first use as shared,
// read-only cells (the colours other clients see too). A colour the colormap has no room for is
// left out, and the colormap's other cells stand in for it.
class PaletteColormaps {
public:
    explicit PaletteColormaps(xcb_connection_t* connection) : connection_(connection) {}

    DisplayPalette& ForColormap(xcb_colormap_t colormap);

private:
    xcb_connection_t* connection_;
    std::map<xcb_colormap_t, std::unique_ptr<DisplayPalette>> palettes_;
};

} // namespace vcl
