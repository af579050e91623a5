#pragma once
// The clipboard, as the class library offers it to a program: a picture assigned to it is what
// the desktop's other programs paste.
#include "platform/vcl/Picture.h"

namespace vcl {

class TClipboard {
public:
    // Puts the picture on the clipboard as an image at its natural size (image/png and the other
    // image types the desktop asks for; an icon's and a metafile's empty parts transparent) and,
    // while it holds a file unchanged, that file as text/uri-list. An empty picture leaves the
    // clipboard as it was.
    void Assign(const TPicture& picture);
};

TClipboard* Clipboard();

} // namespace vcl
