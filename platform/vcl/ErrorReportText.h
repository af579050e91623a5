#pragma once
// The text of the default error report: the error's message and a full stop; for a picture that
// is not valid, a second line with the file's name and the decoder's reason.
#include <exception>
#include <string>

namespace vcl {

std::string ErrorReportText(const std::exception& error);

} // namespace vcl
