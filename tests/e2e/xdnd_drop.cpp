// Drops data on a window as a file manager does, through the X drag-and-drop protocol (XDND):
//   xdnd_drop WINDOW X Y TYPE DATA
// offers DATA (its bytes as given) as the one type TYPE ("text/uri-list") at X,Y of the window's
// client area, drops it there if the window accepts, and serves the window's request for it.
// Exit status 0 when the window took the drop and said it was done, 3 when it refused the drag,
// 1 on any other failure (said on stderr).
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Runs one drag from start to end as its source: look up the protocol's atoms, check that the
// target takes drops, own the drag selection, announce the drag and its position, then answer
// events until a result is set. The target's status message leads to either a drop or a leave, and
// its finished message ends the run. Selection requests are served whenever they come, before or
// after the drop. The helpers all use this one connection, so main must open it before calling
// Atom, Send or NextEvent.
xcb_connection_t* connection = nullptr;

// Never returning lets callers use a reply right after its null check.
[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "xdnd_drop: %s\n", message.c_str());
    std::exit(1);
}

// Waits for the server's answer. The 0 asks it to create a name it doesn't know yet, so an unused
// TYPE still gets an atom.
xcb_atom_t Atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!reply)
        Fail(std::string("no atom ") + name);
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// With an empty event mask the server delivers the message to the client that created the target
// window. The flush matters because xcb otherwise keeps the request in its buffer while the caller
// waits for an answer.
void Send(xcb_window_t target, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, std::uint32_t d4)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = target;
    event.type = type;
    const std::uint32_t data[5] = {d0, d1, d2, d3, d4};
    std::memcpy(event.data.data32, data, sizeof data);
    xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

// The next event, or none once the deadline has passed.
xcb_generic_event_t* NextEvent(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // The queue comes before the wait: xcb may already have read events off the socket, and
        // poll would not report those.
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            return event;
        if (xcb_connection_has_error(connection))
            Fail("the X connection broke");
        // Worked out afresh each turn, since poll can wake without a complete event. Less than a
        // millisecond counts as none left.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return nullptr;
        pollfd fd = {xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        Fail("usage: xdnd_drop WINDOW X Y TYPE DATA");
    // Base 0 takes the id in decimal or as 0x hexadecimal.
    const auto target = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const std::string data = argv[5];
    int screenNumber = 0;
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        Fail("cannot open the display");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const xcb_atom_t aware = Atom("XdndAware"), selection = Atom("XdndSelection"), enter = Atom("XdndEnter"),
                     position = Atom("XdndPosition"), status = Atom("XdndStatus"), leave = Atom("XdndLeave"),
                     drop = Atom("XdndDrop"), finished = Atom("XdndFinished"), copy = Atom("XdndActionCopy"),
                     type = Atom(argv[4]), targets = Atom("TARGETS");

    // Asks for one 32-bit unit. A window without the property still gives a reply, but with length
    // 0, hence the test for 4 bytes.
    xcb_get_property_reply_t* awareness = xcb_get_property_reply(connection, xcb_get_property(connection, 0, target, aware, XCB_ATOM_ATOM, 0, 1), nullptr);
    if (!awareness || xcb_get_property_value_length(awareness) < 4)
        Fail("the window takes no drops (no XdndAware)");
    // Speaks the lower of the two versions: a window announcing 3 gets 3, one announcing 6 gets 5.
    const std::uint32_t version = std::min<std::uint32_t>(5, *static_cast<std::uint32_t*>(xcb_get_property_value(awareness)));
    std::free(awareness);

    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, target, root, x, y), nullptr);
    if (!at)
        Fail("no such window");
    // Root x goes in the high half, y in the low: 300,200 gives 0x012C00C8. The 16-bit cast keeps
    // a negative y from spreading its sign bits over x.
    const std::uint32_t rootPoint = (static_cast<std::uint32_t>(at->dst_x) << 16) | static_cast<std::uint16_t>(at->dst_y);
    std::free(at);

    const xcb_window_t source = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, source, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // Ownership comes before the enter message, as the target may ask for the data as soon as it
    // knows of the drag.
    xcb_set_selection_owner(connection, source, selection, XCB_CURRENT_TIME);

    // The version sits in the top byte, so 5 gives 0x05000000. The clear lowest bit says that the
    // types are all in this message.
    Send(target, enter, source, version << 24, type, 0, 0);
    Send(target, position, source, 0, rootPoint, XCB_CURRENT_TIME, copy);

    // One limit for the whole exchange; events don't extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool dropped = false;
    int result = -1;
    while (result < 0) {
        xcb_generic_event_t* event = NextEvent(deadline);
        if (!event)
            Fail(dropped ? "the window never said the drop was done" : "the window never answered the drag");
        // The top bit marks events sent by another client. Unmasked, a client message (33) would
        // arrive as 161 and match nothing.
        const int kind = event->response_type & 0x7F;
        if (kind == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // A target may send status more than once; only the first acceptance sends a drop.
            if (message->type == status && !dropped) {
                if (!(message->data.data32[1] & 1)) {
                    Send(target, leave, source, 0, 0, 0, 0);
                    std::puts("refused");
                    result = 3;
                } else {
                    Send(target, drop, source, 0, XCB_CURRENT_TIME, 0, 0);
                    dropped = true;
                }
            } else if (message->type == finished) {
                std::puts("dropped");
                result = 0;
            }
        } else if (kind == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            xcb_selection_notify_event_t reply = {};
            reply.response_type = XCB_SELECTION_NOTIFY;
            reply.time = request->time;
            reply.requestor = request->requestor;
            reply.selection = request->selection;
            reply.target = request->target;
            // Older requestors may name no property; by convention the target atom then serves as
            // its name.
            reply.property = request->property ? request->property : request->target;
            // The property is written before the notification goes out, so the requestor finds the
            // data there when told.
            if (request->target == type) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, reply.property, type, 8, data.size(), data.data());
            } else if (request->target == targets) {
                const xcb_atom_t offered[] = {targets, type};
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, reply.property, XCB_ATOM_ATOM, 32, 2, offered);
            } else {
                // No property in the answer tells the requestor that this type can't be supplied.
                reply.property = XCB_NONE;
            }
            xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
            xcb_flush(connection);
        }
        std::free(event);
    }
    // Closing the connection destroys the source window and gives up the selection, so it waits
    // until the loop has a result.
    xcb_disconnect(connection);
    return result;
}
