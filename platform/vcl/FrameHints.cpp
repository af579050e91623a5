/*
 * Talks to the X server over Qt's own xcb connection; where there is none, each entry point
 * returns having done nothing. Atom numbers live in one static table, asked for in a batch and
 * collected when the first is needed. One path writes the Motif property on a window. The other
 * clears the old frame extents, sends a request to the root window and then polls the window's
 * property for the answer. The table has no lock, and the functions use widgets, so calls belong
 * on the GUI thread.
 */
#include "platform/vcl/FrameHints.h"

#include <cstdint>
#include <cstring>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <xcb/xcb.h>

namespace vcl {
namespace {

// The Motif window manager hints, as X window managers read them.
enum : std::uint32_t {
    // These bits go in the first field of the property and say which of the later fields count.
    kHintsFunctions = 1, kHintsDecorations = 2,
    // Bit 1 is left out of both sets below: in Motif it means all, and the other bits would then
    // be taken away instead of added.
    kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32,
    kDecorBorder = 2, kDecorResizeHandle = 4, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32, kDecorMaximize = 64,
};

xcb_connection_t* Connection()
{
    // Null before the application exists and on any Qt platform but X11.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The atoms of the hints and the frame, asked for together and waited for at their first use.
enum AtomName { kMotifHints, kRequestFrameExtents, kFrameExtents, kAtomCount };

// The cookies hold good once asked is set, the atoms once answered is. A cookie can be redeemed
// for its reply only once.
struct Atoms {
    xcb_intern_atom_cookie_t cookies[kAtomCount];
    xcb_atom_t atoms[kAtomCount];
    bool asked = false, answered = false;
};

Atoms& AtomTable()
{
    static Atoms table;
    return table;
}

void AskAtoms(xcb_connection_t* connection)
{
    Atoms& table = AtomTable();
    if (table.asked)
        return;
    // The order must match AtomName, which indexes both arrays.
    static const char* const names[kAtomCount] = {"_MOTIF_WM_HINTS", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"};
    // Every request goes out before any reply is awaited, so three names cost one round trip.
    for (int i = 0; i < kAtomCount; ++i)
        table.cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    // xcb buffers requests; unflushed, they would leave only when a reply is awaited, and the head
    // start would be lost.
    xcb_flush(connection);
    table.asked = true;
}

xcb_atom_t Atom(xcb_connection_t* connection, AtomName name)
{
    // Does nothing after PrepareFrameHints, which is therefore a gain in time and not a
    // precondition.
    AskAtoms(connection);
    Atoms& table = AtomTable();
    if (!table.answered) {
        for (int i = 0; i < kAtomCount; ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, table.cookies[i], nullptr);
            // A failed request is kept as XCB_ATOM_NONE and not tried again; callers test for it.
            table.atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
        }
        table.answered = true;
    }
    return table.atoms[name];
}

} // namespace

void PrepareFrameHints()
{
    if (xcb_connection_t* connection = Connection())
        AskAtoms(connection);
}

void ApplyFrameHints(QWidget* window, const FrameHints& hints)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // A resizable form with system menu and minimize, but no maximize, ends with functions
    // 4+2+32+8 = 46 and decorations 2+8+4+16+32 = 62.
    std::uint32_t functions = kFuncMove, decorations = kDecorBorder | kDecorTitle;
    if (hints.resizable) {
        functions |= kFuncResize;
        decorations |= kDecorResizeHandle;
    }
    // Without the system menu, minimize and maximize are ignored.
    if (hints.systemMenu) {
        functions |= kFuncClose;
        decorations |= kDecorMenu;
        if (hints.minimize) {
            functions |= kFuncMinimize;
            decorations |= kDecorMinimize;
        }
        if (hints.maximize) {
            functions |= kFuncMaximize;
            decorations |= kDecorMaximize;
        }
    }
    // The last two fields, input mode and status, are not flagged in the first, so their zeros
    // carry no meaning.
    const std::uint32_t value[5] = {kHintsFunctions | kHintsDecorations, functions, decorations, 0, 0};
    const xcb_atom_t atom = Atom(connection, kMotifHints);
    if (atom == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, atom, 32, 5, value);
    xcb_flush(connection);
}

void AskFrameExtents(QWidget* window)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t request = Atom(connection, kRequestFrameExtents), property = Atom(connection, kFrameExtents);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (request == XCB_ATOM_NONE || property == XCB_ATOM_NONE || !screen)
        return;
    // An answer to an earlier question, for other hints, must not pass for this one's.
    xcb_delete_property(connection, id, property);
    xcb_client_message_event_t message;
    // The whole event is sent as raw bytes, so the unused data fields must hold zeros.
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // Window managers select these masks on the root window, which is how the message reaches
    // them.
    xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// Blocks the calling thread, with no Qt events handled meanwhile, for about 200 ms at worst. The
// extents are written only when it returns true.
bool AwaitFrameExtents(QWidget* window, FrameExtents& extents)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t property = Atom(connection, kFrameExtents);
    if (property == XCB_ATOM_NONE)
        return false;
    // A window manager that knows the request answers at once; one that does not never will.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 200) {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, property, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        // A property not yet set comes back with format 0; a full answer is four 32-bit values, 16
        // bytes.
        const bool answered = reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16;
        if (answered) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            const double ratio = window->devicePixelRatioF();
            // The property's order is left, right, top, bottom, as in FrameExtents. Device pixels
            // are rounded to the nearest logical one: 37 at ratio 1.5 gives 24.67, so 25.
            extents = {int(v[0] / ratio + 0.5), int(v[1] / ratio + 0.5), int(v[2] / ratio + 0.5), int(v[3] / ratio + 0.5)};
        }
        std::free(reply);
        if (answered)
            return true;
        // A short pause between round trips keeps the loop from spinning.
        QThread::usleep(250);
    }
    return false;
}

bool RequestFrameExtents(QWidget* window, FrameExtents& extents)
{
    AskFrameExtents(window);
    return AwaitFrameExtents(window, extents);
}

} // namespace vcl
