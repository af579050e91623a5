// Starts a program and prints how many milliseconds pass until a window the window manager
// manages, whose title starts with the given text, becomes viewable; then ends the program.
// With --cpu, also the processor time the program had used by then (all its threads).
//   time_to_window [--cpu] TITLE_PREFIX COMMAND [ARGUMENT...]
//
// One X connection, opened before the program starts, watches the manager's client list and the
// matching windows' map state: it reacts to their events at once and looks again every
// millisecond, so that what is measured is the program and not the instrument (a separate
// `xdotool search` per look takes 15-30 ms of its own while a program starts, most of it
// competing with the program for the X server).
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

extern char** environ;

namespace {

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr), &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr), &std::free);
    if (!r || r->format != 8)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()));
}

std::vector<xcb_window_t> Clients(xcb_connection_t* c, xcb_window_t root, xcb_atom_t list)
{
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 4096), nullptr), &std::free);
    if (!r || r->format != 32)
        return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
    return {ids, ids + xcb_get_property_value_length(r.get()) / 4};
}

bool Viewable(xcb_connection_t* c, xcb_window_t w)
{
    Reply<xcb_get_window_attributes_reply_t> r(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

int main(int argc, char** argv)
{
    const bool cpu = argc > 1 && std::strcmp(argv[1], "--cpu") == 0;
    if (cpu)
        --argc, ++argv;
    if (argc < 3) {
        std::fprintf(stderr, "usage: time_to_window [--cpu] TITLE_PREFIX COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const std::string prefix = argv[1];
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "time_to_window: cannot open the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t clientList = Atom(c, "_NET_CLIENT_LIST"), netName = Atom(c, "_NET_WM_NAME"), utf8 = Atom(c, "UTF8_STRING");
    const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootEvents);
    xcb_flush(c);

    pid_t child = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawnp(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::fprintf(stderr, "time_to_window: cannot start %s\n", argv[2]);
        return 2;
    }
    std::set<xcb_window_t> watched;
    const auto deadline = start + std::chrono::seconds(30);
    double found = -1;
    while (found < 0 && std::chrono::steady_clock::now() < deadline) {
        for (xcb_window_t w : Clients(c, root, clientList)) {
            std::string title = Property(c, w, netName, utf8);
            if (title.empty())
                title = Property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
            if (title.compare(0, prefix.size(), prefix) != 0)
                continue;
            if (watched.insert(w).second) {
                const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &events);
            }
            if (Viewable(c, w)) {
                found = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                break;
            }
        }
        if (found >= 0)
            break;
        // Sleep until the display says something, a millisecond at most, and drop what it said.
        xcb_flush(c);
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, 1);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
        if (xcb_connection_has_error(c))
            break;
    }
    // Stopped first, so that the processor time is the program's at that moment.
    kill(child, SIGSTOP);
    rusage usage{};
    if (found >= 0 && cpu) {
        siginfo_t info{};
        waitid(P_PID, id_t(child), &info, WSTOPPED | WNOWAIT);
    }
    kill(child, SIGKILL);
    wait4(child, nullptr, 0, &usage);
    xcb_disconnect(c);
    if (found < 0) {
        std::fprintf(stderr, "time_to_window: no viewable window titled \"%s...\" within 30 s\n", prefix.c_str());
        return 1;
    }
    if (cpu)
        std::printf("%.1f %.1f\n", found, (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
    else
        std::printf("%.1f\n", found);
    return 0;
}
