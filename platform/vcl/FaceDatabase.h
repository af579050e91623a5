#pragma once
// The program's font database: Qt's fontconfig database, with the strikes of the bitmap faces
// (BitmapFaces.h) registered straight from the outline fonts drawn from them. The faces the forms
// name most are these strikes, so the fonts made from them skip what fontconfig would do for
// each: reading the font again to learn its characters, and a match through the whole
// configuration for every size and weight. Every other family goes through fontconfig as before.
#include <memory>

class QPlatformFontDatabase;

namespace vcl {

// The fonts of the strikes are registered by it only where the application's platform uses it:
// call LeaveStrikesToFontDatabase() (BitmapFaces.h) when installing it.
std::unique_ptr<QPlatformFontDatabase> MakeFaceDatabase();

} // namespace vcl
