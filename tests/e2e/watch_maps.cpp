// Prints, one line an event, what happens to the top-level windows of an X display (the window
// manager's frames and override-redirect windows) from the moment it prints "ready": "map",
// "move" (a configure while mapped that changes the place or size) and "unmap", each with the
// window's id and its "X Y W H" at that moment. Runs until it is killed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include <xcb/xcb.h>

namespace {

struct Place {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Place&) const = default;
};

void Print(const char* what, std::uint32_t window, const Place& p)
{
    std::printf("%s %x %d %d %d %d\n", what, window, p.x, p.y, p.w, p.h);
    std::fflush(stdout);
}

} // namespace

int main()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "watch_maps: cannot connect to the display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    // The round trip makes sure the selection holds before "ready" is said.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::printf("ready\n");
    std::fflush(stdout);
    std::map<std::uint32_t, Place> places;
    std::set<std::uint32_t> mapped;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            places[e->window] = {e->x, e->y, e->width, e->height};
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            const Place now{e->x, e->y, e->width, e->height};
            if (mapped.count(e->window) && !(places[e->window] == now))
                Print("move", e->window, now);
            places[e->window] = now;
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            mapped.insert(e->window);
            Print("map", e->window, places[e->window]);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
            mapped.erase(e->window);
            Print("unmap", e->window, places[e->window]);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            places.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            break;
        }
        std::free(event);
    }
    return 0;
}
