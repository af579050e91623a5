// Built into the program as a static platform plugin.
#define QT_STATICPLUGIN
#include "platform/vcl/DisplayIntegration.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include <QGuiApplication>
#include <QtGui/private/qguiapplication_p.h>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformfontdatabase.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qplatformintegrationfactory_p.h>
#include <qpa/qplatformintegrationplugin.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>
#include <xcb/xcb.h>

#include "platform/vcl/BitmapFaces.h"
#include "platform/vcl/DisplayNativeInterface.h"
#include "platform/vcl/FaceDatabase.h"
#include "platform/vcl/PaletteBackingStore.h"
#include "platform/vcl/PaletteColormap.h"

namespace vcl {

namespace {

// This one name is the value put in the environment, the key the plugin answers to and the name
// the running application is compared with, so the three agree only while they share it.
constexpr char kPlatform[] = "pictavo-xcb";
// Qt reads this variable while the application object is constructed; a later change no longer
// affects that application.
constexpr char kPlatformVariable[] = "QT_QPA_PLATFORM";

// Whether the accessibility bridge may be made (see StartAccessibility).
bool accessibilityStarted = false;

// What the platform variable held before the choice, while the choice stands.
std::optional<QByteArray>& Replaced()
{
    // An empty optional means no choice stands. An optional holding an empty array means a choice
    // stands and the variable was unset or empty before it.
    static std::optional<QByteArray> replaced;
    return replaced;
}

// Everything goes to Qt's X11 integration except the font database, the backing stores of 8-bit
// windows and the native interface (see DisplayNativeInterface.h).
class DisplayIntegration : public QPlatformIntegration {
public:
    // The parameter is moved from first, so the native interface has to be taken from the member
    // x11_, which is declared, and so initialised, before native_.
    explicit DisplayIntegration(std::unique_ptr<QPlatformIntegration> x11)
        : x11_(std::move(x11)), native_(std::make_unique<DisplayNativeInterface>(x11_->nativeInterface())), fonts_(MakeFaceDatabase())
    {
        LeaveStrikesToFontDatabase();
    }

    QPlatformBackingStore* createPlatformBackingStore(QWindow* window) const override
    {
        // A window not created yet will have the screen's own visual.
        xcb_connection_t* connection = Connection();
        // winId() would create the native window if there were none, so it is asked only once a
        // handle exists; before that, a screen depth of 8 decides. Without a connection the window
        // gets Qt's own store.
        const bool palette = connection && (window->handle() ? IsPaletteWindow(connection, static_cast<xcb_window_t>(window->winId()))
                                                             : window->screen() && window->screen()->depth() == 8);
        if (palette) {
            // Made for the first palette window and handed to the store of each later one. The
            // member is mutable because Qt declares this factory method const.
            if (!colormaps_)
                colormaps_ = std::make_unique<PaletteColormaps>(connection);
            // Qt's backing store takes ownership of the object returned, here and below.
            return new PaletteBackingStore(window, connection, *colormaps_);
        }
        return x11_->createPlatformBackingStore(window);
    }

    bool hasCapability(Capability cap) const override { return x11_->hasCapability(cap); }
    QPlatformPixmap* createPlatformPixmap(QPlatformPixmap::PixelType type) const override { return x11_->createPlatformPixmap(type); }
    QPlatformWindow* createPlatformWindow(QWindow* window) const override { return x11_->createPlatformWindow(window); }
    QPlatformWindow* createForeignWindow(QWindow* window, WId id) const override { return x11_->createForeignWindow(window, id); }
#ifndef QT_NO_OPENGL
    QPlatformOpenGLContext* createPlatformOpenGLContext(QOpenGLContext* context) const override
    {
        return x11_->createPlatformOpenGLContext(context);
    }
    QOpenGLContext::OpenGLModuleType openGLModuleType() override { return x11_->openGLModuleType(); }
#endif
    QPlatformSharedGraphicsCache* createPlatformSharedGraphicsCache(const char* id) const override
    {
        return x11_->createPlatformSharedGraphicsCache(id);
    }
    QPaintEngine* createImagePaintEngine(QPaintDevice* device) const override { return x11_->createImagePaintEngine(device); }
    QAbstractEventDispatcher* createEventDispatcher() const override { return x11_->createEventDispatcher(); }
    // Qt makes these calls only on the integration it loaded, which is this wrapper. The base
    // class versions do nothing, so without passing them on the X11 integration would never be set
    // up or shut down.
    void initialize() override { x11_->initialize(); }
    void destroy() override { x11_->destroy(); }
    QPlatformFontDatabase* fontDatabase() const override { return fonts_.get(); }
#ifndef QT_NO_CLIPBOARD
    QPlatformClipboard* clipboard() const override { return x11_->clipboard(); }
#endif
#if QT_CONFIG(draganddrop)
    QPlatformDrag* drag() const override { return x11_->drag(); }
#endif
    QPlatformInputContext* inputContext() const override { return x11_->inputContext(); }
#if QT_CONFIG(accessibility)
    // Until StartAccessibility() sets the flag, the wrapped integration is not even asked, since
    // asking is what makes it create the bridge.
    QPlatformAccessibility* accessibility() const override { return accessibilityStarted ? x11_->accessibility() : nullptr; }
#endif
    QPlatformNativeInterface* nativeInterface() const override { return native_.get(); }
    QPlatformServices* services() const override { return x11_->services(); }
    QVariant styleHint(StyleHint hint) const override { return x11_->styleHint(hint); }
    Qt::WindowState defaultWindowState(Qt::WindowFlags flags) const override { return x11_->defaultWindowState(flags); }
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    // The keyboard's questions go to the key mapper; the integration's own hooks for them became
    // protected, and Qt's default key mapper would answer them without the X server.
    QPlatformKeyMapper* keyMapper() const override { return x11_->keyMapper(); }
#else
    Qt::KeyboardModifiers queryKeyboardModifiers() const override { return x11_->queryKeyboardModifiers(); }
    QList<int> possibleKeys(const QKeyEvent* event) const override { return x11_->possibleKeys(event); }
#endif
    QStringList themeNames() const override { return x11_->themeNames(); }
    QPlatformTheme* createPlatformTheme(const QString& name) const override { return x11_->createPlatformTheme(name); }
    QPlatformOffscreenSurface* createPlatformOffscreenSurface(QOffscreenSurface* surface) const override
    {
        return x11_->createPlatformOffscreenSurface(surface);
    }
#ifndef QT_NO_SESSIONMANAGER
    QPlatformSessionManager* createPlatformSessionManager(const QString& id, const QString& key) const override
    {
        return x11_->createPlatformSessionManager(id, key);
    }
#endif
    void sync() override { x11_->sync(); }
    void setApplicationIcon(const QIcon& icon) const override { x11_->setApplicationIcon(icon); }
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    void setApplicationBadge(qint64 number) override { x11_->setApplicationBadge(number); }
#endif
    void beep() const override { x11_->beep(); }
    void quit() const override { x11_->quit(); }
#if QT_CONFIG(vulkan)
    QPlatformVulkanInstance* createPlatformVulkanInstance(QVulkanInstance* instance) const override
    {
        return x11_->createPlatformVulkanInstance(instance);
    }
#endif

private:
    xcb_connection_t* Connection() const
    {
        // The resource comes back as an untyped pointer under its name. Null here makes
        // createPlatformBackingStore treat the window as an ordinary one.
        QPlatformNativeInterface* native = x11_->nativeInterface();
        return native ? static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection")) : nullptr;
    }

    // Members are destroyed in reverse order, so x11_ must stay first: native_ keeps a plain
    // pointer into it, and colormaps_ was made with its connection.
    std::unique_ptr<QPlatformIntegration> x11_;
    std::unique_ptr<DisplayNativeInterface> native_;
    std::unique_ptr<QPlatformFontDatabase> fonts_;
    mutable std::unique_ptr<PaletteColormaps> colormaps_;
};

} // namespace

// Found by Qt's platform loader under the name kPlatform (see DisplayIntegration.json).
class DisplayIntegrationPlugin : public QPlatformIntegrationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformIntegrationFactoryInterface_iid FILE "DisplayIntegration.json")
public:
    // Answers only to the program's own name, in any letter case, then has Qt's factory load the
    // "xcb" plugin with the same parameters and wraps the result. argc stays a reference
    // throughout, so arguments that the X11 plugin removes are gone for the caller too.
    QPlatformIntegration* create(const QString& key, const QStringList& parameters, int& argc, char** argv) override
    {
        if (key.compare(QLatin1String(kPlatform), Qt::CaseInsensitive) != 0)
            return nullptr;
        std::unique_ptr<QPlatformIntegration> x11(QPlatformIntegrationFactory::create(
            QStringLiteral("xcb"), parameters, argc, argv, qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH")));
        // When the X11 plugin cannot be loaded, the failure is passed on as null, because the
        // wrapper's constructor uses its argument at once.
        return x11 ? new DisplayIntegration(std::move(x11)) : nullptr;
    }
};

void ChooseDisplay()
{
    const QByteArray platform = qgetenv(kPlatformVariable);
    // Only an unset or empty variable or exactly "xcb" is replaced; "offscreen", for example, is
    // left alone. A second call finds kPlatform here and returns, so the value saved by the first
    // is not overwritten.
    if (!platform.isEmpty() && platform != "xcb")
        return;
    // With no X server named there is nothing for the X11 plugin to connect to, so Qt's own choice
    // stands.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    Replaced() = platform;
    qputenv(kPlatformVariable, kPlatform);
}

void ForgetDisplayChoice()
{
    if (!Replaced())
        return;
    // An empty saved value is restored by removing the variable, since qgetenv does not tell unset
    // from empty.
    if (Replaced()->isEmpty())
        qunsetenv(kPlatformVariable);
    else
        qputenv(kPlatformVariable, *Replaced());
    // Ends the choice, so that a further call changes nothing.
    Replaced().reset();
}

bool OnX11()
{
    // The application reports the program's name while the wrapper runs, although Qt's X11 code
    // does the work beneath, so both names have to be tested.
    return OnProgramDisplay() || QGuiApplication::platformName() == QLatin1String("xcb");
}

bool OnProgramDisplay()
{
    return QGuiApplication::platformName() == QLatin1String(kPlatform);
}

void StartAccessibility()
{
    if (accessibilityStarted || !OnProgramDisplay())
        return;
    // Must come before the call below: accessibility() tests this flag and would return null,
    // leaving the bridge unmade.
    accessibilityStarted = true;
#if QT_CONFIG(accessibility)
    // The result is dropped because the call is made for its effect, creating the bridge now
    // instead of at Qt's next request.
    if (QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration())
        (void)integration->accessibility();
#endif
}

} // namespace vcl

#include "DisplayIntegration.moc"
