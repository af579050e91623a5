#pragma once
// A folder's listing for the file-system controls, read under the wait cursor when it is long.
#include <string>
#include <vector>

#include "platform/win/Drives.h"

namespace vcl {

class TBusyCursor;

// win::ListDirectory, putting busy's wait cursor up once the read proves long; busy stays up
// until its owner has shown what was read. While a ListingSnapshot lives, a folder it has seen
// is not read again.
std::vector<win::DirectoryEntry> ReadListing(const std::string& directory, TBusyCursor& busy);

// While it lives, each folder the file-system controls read is read once: a form's loading makes
// its controls, which read the folder they start in (the file list and the directory list the
// same one), and then gives them their properties (the file list's mask reads it again). What
// the form shows when it has loaded is one look at each folder. Snapshots nest; the outermost
// holds what was read.
class ListingSnapshot {
public:
    ListingSnapshot();
    ~ListingSnapshot();
    ListingSnapshot(const ListingSnapshot&) = delete;
    ListingSnapshot& operator=(const ListingSnapshot&) = delete;
};

// While it lives, the listing that a directory change read of its directory: the controls that
// the change updates (the linked file list, a file list that OnChange's handler points at the same
// directory) take it instead of reading the folder again. Changes nest.
class SharedListing {
public:
    SharedListing(const std::string& directory, const std::vector<win::DirectoryEntry>& entries);
    ~SharedListing();
    SharedListing(const SharedListing&) = delete;
    SharedListing& operator=(const SharedListing&) = delete;

    // The entries of directory when a change in progress read it; null at any other time.
    static const std::vector<win::DirectoryEntry>* Of(const std::string& directory);

private:
    const std::string directory_;
    const std::vector<win::DirectoryEntry>& entries_;
    const SharedListing* outer_;
};

} // namespace vcl
