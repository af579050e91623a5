/*
 * Writes an exception's text to standard error, then shows it in a modal box where one is
 * possible, and returns 1 as the exit code.
 */
#include "platform/vcl/RuntimeError.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>

#include "platform/vcl/CentredMessageBox.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/QtText.h"

namespace vcl {

int ReportRuntimeError(const std::exception& error)
{
    const auto* e = dynamic_cast<const Exception*>(&error);
    std::string message = e ? e->Message() : error.what();
    if (e && !e->Detail().empty())
        message += "\n" + e->Detail();
    std::fprintf(stderr, "Runtime error: %s\n", message.c_str());
    // A widget needs an application object, so an error raised before one exists reaches standard
    // error only.
    if (QApplication::instance() && !qEnvironmentVariableIsSet("PICTAVO_NO_ERROR_BOX")) {
        CentredMessageBox box(QMessageBox::Critical, "Error", ToQString("Runtime error: " + message), QMessageBox::Ok);
        box.setObjectName("RuntimeError");
        box.exec();
    }
    return 1;
}

} // namespace vcl
