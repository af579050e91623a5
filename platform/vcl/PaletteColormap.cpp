/*
 * Builds, once for each X colormap, a palette pairing colours with the pixel values that show
 * them. ForColormap has Allocate ask the server on first use and keeps the answer, so later
 * flushes cost no round trip.
 */
#include "platform/vcl/PaletteColormap.h"

#include <cstdlib>

namespace vcl {

namespace {

constexpr std::uint16_t Wide(int channel)
{
    // Spreads 8 bits over the 16 that X expects, reaching both ends exactly: 0 stays 0 and 255
    // becomes 255 * 257 = 65535.
    return static_cast<std::uint16_t>(channel * 257);
}

DisplayPalette Allocate(xcb_connection_t* connection, xcb_colormap_t colormap)
{
    const std::vector<QRgb> wanted = DisplayPaletteColours();
    std::vector<xcb_alloc_color_cookie_t> cookies;
    cookies.reserve(wanted.size());
    // All requests go out before the first reply is read, so the whole palette costs about one
    // round trip instead of one per colour.
    for (const QRgb colour : wanted)
        cookies.push_back(xcb_alloc_color(connection, colormap, Wide(qRed(colour)), Wide(qGreen(colour)), Wide(qBlue(colour))));
    std::vector<QRgb> colours;
    std::vector<std::uint8_t> pixels;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        xcb_alloc_color_reply_t* reply = xcb_alloc_color_reply(connection, cookies[i], nullptr);
        // A refused colour comes back as a null reply and is skipped. The two vectors grow
        // together, so that an index means the same entry in both.
        if (reply && reply->pixel < 256) {
            colours.push_back(wanted[i]);
            pixels.push_back(static_cast<std::uint8_t>(reply->pixel));
        }
        std::free(reply);
    }
    if (colours.size() < wanted.size()) {
        // A full colormap: the colours its cells hold now are the best there is for the rest.
        std::uint32_t cells[256];
        for (std::uint32_t i = 0; i < 256; ++i)
            cells[i] = i;
        xcb_query_colors_reply_t* reply =
            xcb_query_colors_reply(connection, xcb_query_colors(connection, colormap, 256, cells), nullptr);
        if (reply) {
            const xcb_rgb_t* rgb = xcb_query_colors_colors(reply);
            const int count = xcb_query_colors_colors_length(reply);
            for (int i = 0; i < count; ++i) {
                // Cells were queried in order from 0, so the position i is also the pixel value;
                // the shift brings 16-bit channels back to 8.
                colours.push_back(qRgb(rgb[i].red >> 8, rgb[i].green >> 8, rgb[i].blue >> 8));
                pixels.push_back(static_cast<std::uint8_t>(i));
            }
        }
        std::free(reply);
    }
    // Even if every request failed, the palette gets one entry.
    if (colours.empty()) {
        colours.push_back(qRgb(0, 0, 0));
        pixels.push_back(0);
    }
    return DisplayPalette(std::move(colours), std::move(pixels));
}

} // namespace

DisplayPalette& PaletteColormaps::ForColormap(xcb_colormap_t colormap)
{
    // The palette sits behind a unique_ptr, so the returned reference survives later additions to
    // the map.
    auto& palette = palettes_[colormap];
    if (!palette)
        palette = std::make_unique<DisplayPalette>(Allocate(connection_, colormap));
    return *palette;
}

} // namespace vcl
