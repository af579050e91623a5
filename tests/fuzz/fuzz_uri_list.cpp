// Dropped file lists come from any program on the desktop: read one, and check that what it
// names as files are absolute paths without NUL, each written back and read again as itself.
#include "platform/vcl/UriList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    const vcl::TUriListItems items = vcl::ReadUriList(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& file : items.files) {
        Require(!file.empty() && file.front() == '/');
        Require(file.find('\0') == std::string::npos);
    }
    const vcl::TUriListItems again = vcl::ReadUriList(vcl::FileUriList(items.files));
    Require(again.files == items.files);
    Require(again.others.empty());
    return 0;
}
