#pragma once
// The one crossing of text between the program and Qt. The program's strings hold bytes in the
// locale's encoding; Qt's local 8-bit encoding on Linux is UTF-8 whatever the locale says, so
// UTF-8 is what these read and write. Bytes that are no valid UTF-8 (a file name from another
// system) show as replacement characters; they are never written back, because names that the
// program opens keep the bytes they came with and never pass through here.
#include <string>
#include <string_view>

#include <QString>

namespace vcl {

QString ToQString(std::string_view text);
std::string FromQString(const QString& text);

} // namespace vcl
