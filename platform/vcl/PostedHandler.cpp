/*
 * Runs a handler later through Application->Dispatch by way of a zero-delay timer on the
 * application object.
 */
#include "platform/vcl/PostedHandler.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/vcl/Forms.h"

namespace vcl {

void PostHandler(std::function<void()> handler)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [handler = std::move(handler)] { Application->Dispatch(handler); });
}

} // namespace vcl
