#pragma once
// Lists of files as the desktop passes them in a drag and on the clipboard: text/uri-list, one
// URI a line, lines that begin with "#" comments. A file name is bytes: each byte that is not a
// letter, a digit or one of "-._~/" is written as %XX, and read back as the same byte.
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// "file:///home/ann/bird%20one.bmp\r\n" for each absolute host path.
std::string FileUriList(const std::vector<std::string>& hostPaths);

struct TUriListItems {
    std::vector<std::string> files;   // host paths of the file: URIs of this computer
    std::vector<std::string> others;  // every other URI, as written
};

// Reads a list; a file: URI of another host, or one whose path is not absolute or not well
// encoded, counts among the others.
TUriListItems ReadUriList(std::string_view list);

} // namespace vcl
