#include "platform/vcl/ErrorReportText.h"

#include "platform/vcl/SysUtils.h"

namespace vcl {
namespace {

std::string WithFullStop(std::string text)
{
    if (text.empty() || text.back() != '.')
        text += '.';
    return text;
}

} // namespace

std::string ErrorReportText(const std::exception& error)
{
    const auto* e = dynamic_cast<const Exception*>(&error);
    std::string text = WithFullStop(e ? e->Message() : error.what());
    // The first line stays the class library's message, word for word; the reason goes below it.
    if (e && !e->Detail().empty())
        text += "\n" + WithFullStop(e->Detail());
    return text;
}

} // namespace vcl
