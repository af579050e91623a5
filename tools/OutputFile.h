#pragma once
// Where pictavo-render's output goes.
#include <cstdint>
#include <span>
#include <string>

// Writes bytes into the file at path (bytes, as the file system names them), opened, truncated
// and written in place: a caller that made the file and holds it open (a thumbnail service)
// reads the picture through its own descriptor, which a file renamed over the name would not
// give it. "-" is standard output. A failed write leaves no part of a picture: a file that this
// call made is removed again, one that was there is left empty. With sync, returns once the data
// is on the disk. Returns the reason of a failure, or "".
std::string WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes, bool sync);
