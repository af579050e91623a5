#pragma once
// The text of the default error report: the error's message and a full stop; for an error about a
// file, a second line with the file's name and the reason.
#include <exception>
#include <string>

namespace vcl {

std::string ErrorReportText(const std::exception& error);

} // namespace vcl
