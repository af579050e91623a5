#pragma once
// A folder's listing for the file-system controls, read under the wait cursor when it is long.
#include <string>
#include <vector>

#include "platform/win/Drives.h"

namespace vcl {

class TBusyCursor;

// win::ListDirectory, putting busy's wait cursor up once the read proves long; busy stays up
// until its owner has shown what was read.
std::vector<win::DirectoryEntry> ReadListing(const std::string& directory, TBusyCursor& busy);

} // namespace vcl
