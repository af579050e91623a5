#include "platform/vcl/Toolkit.h"

#include <cstdio>

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QSurfaceFormat>
#include <QtPlugin>

#include "platform/base/FontConfiguration.h"
#include "platform/vcl/Accessibility.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/BitmapFaces.h"
#include "platform/vcl/DisplayIntegration.h"
#include "platform/vcl/FrameHints.h"
#include "platform/vcl/Screen.h"

Q_IMPORT_PLUGIN(DisplayIntegrationPlugin)

namespace vcl {

namespace {

// Qt warns at every text layout in a bitmap face that it cannot measure the face's bearings; the
// faces the forms name are bitmap faces, so the warning says nothing to the user.
QtMessageHandler standardMessageHandler = nullptr;

void FilterToolkitMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith("Failed to compute left/right minimum bearings"))
        return;
    if (standardMessageHandler)
        standardMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Qt's X11 windows are drawn through an image in the screen's own pixel format. It has none for
// fewer than 15 bits per pixel (a display of 8 bits is drawn through the program's own integration, see
// DisplayIntegration.h), and at 15 and 16 bits it draws the glyphs of bitmap faces out of
// place; windows of 8 bits a colour and alpha get a 32-bit visual where the screen offers one.
bool PrepareDisplay()
{
    if (!OnX11())
        return true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int depth = screen ? screen->depth() : 0;
    if (depth >= 24)
        return true;
    if (depth >= 15) {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setRedBufferSize(8);
        format.setGreenBufferSize(8);
        format.setBlueBufferSize(8);
        format.setAlphaBufferSize(8);
        QSurfaceFormat::setDefaultFormat(format);
        return true;
    }
    if (depth == 8 && OnProgramDisplay())
        return true;
    std::fprintf(stderr, "%s: cannot draw on this display: it has %d bits per pixel, and windows need 8 "
                         "(256 colours) or at least 15 (a TrueColor display of 16 or 24 bits).\n",
                 qPrintable(QCoreApplication::applicationName()), depth);
    return false;
}

} // namespace

bool InitApplication(int& argc, char** argv)
{
    static const bool filtering = [] {
        standardMessageHandler = qInstallMessageHandler(FilterToolkitMessages);
        return true;
    }();
    (void)filtering;
    if (!QApplication::instance()) {
        // The first text the splash screen measures finds both ready.
        const base::BackgroundWork fonts(base::ReadFontConfiguration), faces(PrepareBitmapFaces);
        ChooseDisplay();
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
        ForgetDisplayChoice();
    }
    InstallAccessibility();
    QApplication::setStyle("Windows");
    QPalette classic;
    classic.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    classic.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
    classic.setColor(QPalette::Base, Qt::white);
    classic.setColor(QPalette::Text, Qt::black);
    classic.setColor(QPalette::WindowText, Qt::black);
    classic.setColor(QPalette::ButtonText, Qt::black);
    classic.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    classic.setColor(QPalette::HighlightedText, Qt::white);
    classic.setColor(QPalette::Light, Qt::white);
    classic.setColor(QPalette::Midlight, QColor(0xDF, 0xDF, 0xDF));
    classic.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    classic.setColor(QPalette::Mid, QColor(0xA0, 0xA0, 0xA0));
    classic.setColor(QPalette::Shadow, Qt::black);
    classic.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    classic.setColor(QPalette::ToolTipText, Qt::black);
    classic.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    classic.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    classic.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(classic);
    PrepareFrameHints();
    if (!Application)
        Application = new TApplication();
    if (!Screen)
        Screen = new TScreen(nullptr);
    return PrepareDisplay();
}

} // namespace vcl
