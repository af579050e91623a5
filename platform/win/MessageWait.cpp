/*
 * Lets Qt block until events arrive, then dispatches them.
 */
#include "platform/win/MessageWait.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace win {

void WaitMessage()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace win
