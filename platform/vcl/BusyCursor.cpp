#include "platform/vcl/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vcl {

void TBusyCursor::Engage()
{
    if (engaged_ || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // No event runs before the work ends, so the cursor goes to the display now, not later.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    engaged_ = true;
}

TBusyCursor::~TBusyCursor()
{
    if (engaged_)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace vcl
