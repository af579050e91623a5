// Takes every free cell of the default colormap of an 8-bit X display, as a program with a
// colour cube of its own does, and stores a grey ramp in them; prints how many it took and holds
// them until its standard input closes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <xcb/xcb.h>

int main()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "fill_colormap: cannot connect to the display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    std::vector<std::uint32_t> cells;
    for (std::uint16_t count = 256; count > 0;) {
        xcb_alloc_color_cells_reply_t* reply = xcb_alloc_color_cells_reply(
            connection, xcb_alloc_color_cells(connection, 0, screen->default_colormap, count, 0), nullptr);
        if (!reply) {
            --count;
            continue;
        }
        const std::uint32_t* pixels = xcb_alloc_color_cells_pixels(reply);
        cells.insert(cells.end(), pixels, pixels + xcb_alloc_color_cells_pixels_length(reply));
        std::free(reply);
    }
    std::vector<xcb_coloritem_t> items;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto grey = static_cast<std::uint16_t>(i * 0xFFFF / std::max<std::size_t>(cells.size() - 1, 1));
        items.push_back({cells[i], grey, grey, grey, XCB_COLOR_FLAG_RED | XCB_COLOR_FLAG_GREEN | XCB_COLOR_FLAG_BLUE, 0});
    }
    if (!items.empty())
        xcb_store_colors(connection, screen->default_colormap, static_cast<std::uint32_t>(items.size()), items.data());
    // A round trip: the cells are taken and stored before the count is printed.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::printf("%zu\n", cells.size());
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    xcb_disconnect(connection);
    return 0;
}
