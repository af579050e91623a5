// The least that a start-up like the program's asks of Qt: a frameless splash screen staying on
// top, with a line of text in a face that fontconfig finds, shown and drawn before the main window
// is made; then a bare window of the main window's size. The font configuration is read on a
// second thread while the toolkit starts, as the program reads it. bench/startup_vs_qt.sh
// measures it beside the program and the bare window: what the splash screen costs before
// anything of ours.
#include <thread>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <fontconfig/fontconfig.h>

int main(int argc, char** argv)
{
    std::thread configuration(FcInit);
    QApplication app(argc, argv);
    configuration.join();
    QLabel splash("Pictavo");
    splash.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QFont font("Times New Roman");
    font.setPixelSize(61);
    font.setBold(true);
    font.setItalic(true);
    splash.setFont(font);
    splash.resize(420, 319);
    splash.show();
    while (!splash.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    splash.repaint();
    QCoreApplication::processEvents();
    QWidget window;
    window.setWindowTitle("Qt splash then window");
    window.resize(618, 335);
    window.show();
    return app.exec();
}
