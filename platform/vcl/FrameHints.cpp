#include "platform/vcl/FrameHints.h"

#include <cstdint>
#include <cstring>

#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

namespace vcl {
namespace {

// The Motif window manager hints, as X window managers read them.
enum : std::uint32_t {
    kHintsFunctions = 1, kHintsDecorations = 2,
    kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32,
    kDecorBorder = 2, kDecorResizeHandle = 4, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32, kDecorMaximize = 64,
};

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

} // namespace

void ApplyFrameHints(QWidget* window, const FrameHints& hints)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    std::uint32_t functions = kFuncMove, decorations = kDecorBorder | kDecorTitle;
    if (hints.resizable) {
        functions |= kFuncResize;
        decorations |= kDecorResizeHandle;
    }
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
    const std::uint32_t value[5] = {kHintsFunctions | kHintsDecorations, functions, decorations, 0, 0};
    const xcb_atom_t atom = Atom(connection, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, atom, 32, 5, value);
    xcb_flush(connection);
}

} // namespace vcl
