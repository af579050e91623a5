#pragma once
// The native interface of the program's X11 integration (DisplayIntegration.h): Qt's own X11
// interface, with every request passed on to it, but for the accessibility bus's address. Qt's
// interface reads that through the application's integration, which it takes for its own X11
// one: behind the program's integration it read another object's fields and crashed when the
// accessibility bridge asked for the address (every start on a 256-colour display with a session
// bus). This one reads the address from the root window itself.

#include <QtGui/qguiapplication_platform.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

namespace vcl {

class DisplayNativeInterface : public QPlatformNativeInterface, public QNativeInterface::QX11Application {
    Q_OBJECT
public:
    // x11 is Qt's X11 interface, which outlives this one.
    explicit DisplayNativeInterface(QPlatformNativeInterface* x11);

    void* nativeResourceForIntegration(const QByteArray& resource) override;
    void* nativeResourceForContext(const QByteArray& resource, QOpenGLContext* context) override;
    void* nativeResourceForScreen(const QByteArray& resource, QScreen* screen) override;
    void* nativeResourceForWindow(const QByteArray& resource, QWindow* window) override;
    void* nativeResourceForBackingStore(const QByteArray& resource, QBackingStore* backingStore) override;
#ifndef QT_NO_CURSOR
    void* nativeResourceForCursor(const QByteArray& resource, const QCursor& cursor) override;
#endif
    NativeResourceForIntegrationFunction nativeResourceFunctionForIntegration(const QByteArray& resource) override;
    NativeResourceForContextFunction nativeResourceFunctionForContext(const QByteArray& resource) override;
    NativeResourceForScreenFunction nativeResourceFunctionForScreen(const QByteArray& resource) override;
    NativeResourceForWindowFunction nativeResourceFunctionForWindow(const QByteArray& resource) override;
    NativeResourceForBackingStoreFunction nativeResourceFunctionForBackingStore(const QByteArray& resource) override;
    QFunctionPointer platformFunction(const QByteArray& function) const override;
    QVariantMap windowProperties(QPlatformWindow* window) const override;
    QVariant windowProperty(QPlatformWindow* window, const QString& name) const override;
    QVariant windowProperty(QPlatformWindow* window, const QString& name, const QVariant& defaultValue) const override;
    void setWindowProperty(QPlatformWindow* window, const QString& name, const QVariant& value) override;

    Display* display() const override;
    xcb_connection_t* connection() const override;

Q_SIGNALS:
    // Passed on from Qt's interface, where a system tray icon looks for it by name.
    void systemTrayWindowChanged(QScreen* screen);

private:
    // The AT_SPI_BUS property of the root window, as a QByteArray the caller deletes; null where
    // the property is not set.
    QByteArray* AccessibilityBusAddress() const;

    QPlatformNativeInterface* x11_;
    QNativeInterface::QX11Application* application_;
};

} // namespace vcl
