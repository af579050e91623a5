#include "platform/vcl/Toolkit.h"

#include <cstdio>

#include <QApplication>
#include <QPalette>

#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"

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

} // namespace

void InitApplication(int& argc, char** argv)
{
    static const bool filtering = [] {
        standardMessageHandler = qInstallMessageHandler(FilterToolkitMessages);
        return true;
    }();
    (void)filtering;
    if (!QApplication::instance()) {
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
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
    if (!Application)
        Application = new TApplication();
    if (!Screen)
        Screen = new TScreen(nullptr);
}

} // namespace vcl
