#include "platform/vcl/ReadListing.h"

#include "platform/vcl/BusyCursor.h"

namespace vcl {

std::vector<win::DirectoryEntry> ReadListing(const std::string& directory, TBusyCursor& busy)
{
    return win::ListDirectory(directory, [&busy] { busy.Engage(); });
}

} // namespace vcl
