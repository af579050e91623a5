/*
 * Reuses folder listings in two separate ways: a map of copies, filled while a snapshot lives, and
 * a linked stack of listings that callers own. ReadListing looks only in the map and
 * SharedListing::Of only in the stack. Both rest on plain globals without a lock, so they belong
 * to one thread.
 */
#include "platform/vcl/ReadListing.h"

#include <map>

#include "platform/vcl/BusyCursor.h"

namespace vcl {
namespace {

const SharedListing* innermost = nullptr;

// The folders read while the outermost snapshot lives, by the path they were read with.
int snapshots = 0;
std::map<std::string, std::vector<win::DirectoryEntry>>& Seen()
{
    static std::map<std::string, std::vector<win::DirectoryEntry>> seen;
    return seen;
}

} // namespace

std::vector<win::DirectoryEntry> ReadListing(const std::string& directory, TBusyCursor& busy)
{
    if (snapshots > 0)
        if (const auto it = Seen().find(directory); it != Seen().end())
            return it->second;
    std::vector<win::DirectoryEntry> entries = win::ListDirectory(directory, [&busy] { busy.Engage(); });
    // Stored after the read has returned, so a read that throws leaves no entry.
    if (snapshots > 0)
        Seen().emplace(directory, entries);
    return entries;
}

ListingSnapshot::ListingSnapshot()
{
    ++snapshots;
}

ListingSnapshot::~ListingSnapshot()
{
    if (--snapshots == 0)
        Seen().clear();
}

SharedListing::SharedListing(const std::string& directory, const std::vector<win::DirectoryEntry>& entries)
    : directory_(directory), entries_(entries), outer_(innermost)
{
    // Destruction must run in reverse order of construction, and entries must outlive this object,
    // which holds a reference.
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
