#pragma once
// The label of a removable volume, as the system's device manager lists it.
#include <filesystem>
#include <string>

namespace win {

// The label of the file system that holds root, from the links in `labels` (udev names each link
// after a label, with "\x20"-style escapes, and points it at the block device); empty when the
// volume has no label or root cannot be read.
std::string VolumeLabel(const std::filesystem::path& root, const std::filesystem::path& labels = "/dev/disk/by-label");

} // namespace win
