#include "platform/vcl/ReadListing.h"

#include "platform/vcl/BusyCursor.h"

namespace vcl {
namespace {

const SharedListing* innermost = nullptr;

} // namespace

std::vector<win::DirectoryEntry> ReadListing(const std::string& directory, TBusyCursor& busy)
{
    return win::ListDirectory(directory, [&busy] { busy.Engage(); });
}

SharedListing::SharedListing(const std::string& directory, const std::vector<win::DirectoryEntry>& entries)
    : directory_(directory), entries_(entries), outer_(innermost)
{
    innermost = this;
}

SharedListing::~SharedListing() { innermost = outer_; }

const std::vector<win::DirectoryEntry>* SharedListing::Of(const std::string& directory)
{
    for (const SharedListing* shared = innermost; shared; shared = shared->outer_)
        if (shared->directory_ == directory)
            return &shared->entries_;
    return nullptr;
}

} // namespace vcl
