#pragma once
// The small pictures of the file-system controls, drawn in code: one per kind of drive, the open
// and closed folders of the directory list and the document of the file list. 16 x 16 each.
#include <QImage>

#include "platform/win/Drives.h"

namespace vcl::glyphs {

const QImage& DriveGlyph(win::DriveKind kind);
const QImage& OpenFolderGlyph();
const QImage& ClosedFolderGlyph();
const QImage& DocumentGlyph();

} // namespace vcl::glyphs
