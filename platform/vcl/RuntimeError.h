#pragma once
// The run-time library's report of an error that nothing caught: a box and the message on
// standard error; the program then ends with the returned exit code.
#include <exception>

namespace vcl {

int ReportRuntimeError(const std::exception& error);

} // namespace vcl
