/*
 * Stands in front of Qt's X11 native interface and hands requests to it unchanged, with one
 * exception. A request for "atspibus" is answered here by reading a property of the root window
 * over the xcb connection. The same wrapped object is held under two types: x11_ serves the
 * resource and property requests, application_ the display and connection. Signals travel the
 * other way, from the wrapped interface out through this one.
 */
#include "platform/vcl/DisplayNativeInterface.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace vcl {

// The cast goes sideways from one base class to another and gives null if the object does not
// implement QX11Application; display() and connection() then return null. x11 itself must not be
// null, as the body uses it at once.
DisplayNativeInterface::DisplayNativeInterface(QPlatformNativeInterface* x11)
    : x11_(x11), application_(dynamic_cast<QNativeInterface::QX11Application*>(x11))
{
    connect(x11_, &QPlatformNativeInterface::windowPropertyChanged, this, &QPlatformNativeInterface::windowPropertyChanged);
    // A signal of Qt's X11 interface only, so reached by name; without it the connection fails
    // quietly and no tray icon is ever asked for.
    if (x11_->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") >= 0)
        connect(x11_, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SIGNAL(systemTrayWindowChanged(QScreen*)));
}

void* DisplayNativeInterface::nativeResourceForIntegration(const QByteArray& resource)
{
    // The name is matched in any letter case, and the answer is a newly allocated QByteArray, not
    // a handle.
    if (resource.compare("atspibus", Qt::CaseInsensitive) == 0)
        return AccessibilityBusAddress();
    return x11_->nativeResourceForIntegration(resource);
}

QByteArray* DisplayNativeInterface::AccessibilityBusAddress() const
{
    xcb_connection_t* connection = this->connection();
    // The window id travels inside the pointer value itself, so it is converted back to a number
    // and never dereferenced.
    const auto root = static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(x11_->nativeResourceForIntegration("rootwindow")));
    if (!connection || !root)
        return nullptr;
    static constexpr char kName[] = "AT_SPI_BUS";
    // The 1 asks for the atom only if it already exists, so looking does not create it. The length
    // leaves out the terminating zero: 11 - 1 = 10. Replies are allocated with malloc, hence
    // std::free.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return nullptr;
    // The same bound as Qt's own reading: 128 words.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_STRING, 0, 128), nullptr),
        &std::free);
    // A missing property still brings a reply, with type none, so the type has to be checked as
    // well as the pointer.
    if (!property || property->type != XCB_ATOM_STRING)
        return nullptr;
    // The bytes are copied because the reply is freed on return. They carry no terminating zero,
    // so the length is given; at most 128 x 4 = 512 bytes arrive.
    return new QByteArray(static_cast<const char*>(xcb_get_property_value(property.get())),
                          xcb_get_property_value_length(property.get()));
}

// This and the following overrides are needed because the base class would answer with null or
// empty values instead of asking Qt's X11 interface.
void* DisplayNativeInterface::nativeResourceForContext(const QByteArray& resource, QOpenGLContext* context)
{
    return x11_->nativeResourceForContext(resource, context);
}

void* DisplayNativeInterface::nativeResourceForScreen(const QByteArray& resource, QScreen* screen)
{
    return x11_->nativeResourceForScreen(resource, screen);
}

void* DisplayNativeInterface::nativeResourceForWindow(const QByteArray& resource, QWindow* window)
{
    return x11_->nativeResourceForWindow(resource, window);
}

void* DisplayNativeInterface::nativeResourceForBackingStore(const QByteArray& resource, QBackingStore* backingStore)
{
    return x11_->nativeResourceForBackingStore(resource, backingStore);
}

#ifndef QT_NO_CURSOR
void* DisplayNativeInterface::nativeResourceForCursor(const QByteArray& resource, const QCursor& cursor)
{
    return x11_->nativeResourceForCursor(resource, cursor);
}
#endif

QPlatformNativeInterface::NativeResourceForIntegrationFunction DisplayNativeInterface::nativeResourceFunctionForIntegration(
    const QByteArray& resource)
{
    return x11_->nativeResourceFunctionForIntegration(resource);
}

QPlatformNativeInterface::NativeResourceForContextFunction DisplayNativeInterface::nativeResourceFunctionForContext(
    const QByteArray& resource)
{
    return x11_->nativeResourceFunctionForContext(resource);
}

QPlatformNativeInterface::NativeResourceForScreenFunction DisplayNativeInterface::nativeResourceFunctionForScreen(
    const QByteArray& resource)
{
    return x11_->nativeResourceFunctionForScreen(resource);
}

QPlatformNativeInterface::NativeResourceForWindowFunction DisplayNativeInterface::nativeResourceFunctionForWindow(
    const QByteArray& resource)
{
    return x11_->nativeResourceFunctionForWindow(resource);
}

QPlatformNativeInterface::NativeResourceForBackingStoreFunction DisplayNativeInterface::nativeResourceFunctionForBackingStore(
    const QByteArray& resource)
{
    return x11_->nativeResourceFunctionForBackingStore(resource);
}

QFunctionPointer DisplayNativeInterface::platformFunction(const QByteArray& function) const
{
    return x11_->platformFunction(function);
}

QVariantMap DisplayNativeInterface::windowProperties(QPlatformWindow* window) const
{
    return x11_->windowProperties(window);
}

QVariant DisplayNativeInterface::windowProperty(QPlatformWindow* window, const QString& name) const
{
    return x11_->windowProperty(window, name);
}

QVariant DisplayNativeInterface::windowProperty(QPlatformWindow* window, const QString& name, const QVariant& defaultValue) const
{
    return x11_->windowProperty(window, name, defaultValue);
}

void DisplayNativeInterface::setWindowProperty(QPlatformWindow* window, const QString& name, const QVariant& value)
{
    // If the wrapped interface announces the change, the constructor's connection repeats the
    // signal from this object.
    x11_->setWindowProperty(window, name, value);
}

Display* DisplayNativeInterface::display() const
{
    return application_ ? application_->display() : nullptr;
}

xcb_connection_t* DisplayNativeInterface::connection() const
{
    return application_ ? application_->connection() : nullptr;
}

} // namespace vcl
