/*
 * Converts text both ways through Qt's local 8-bit encoding; input goes by length and needs no
 * terminator.
 */
#include "platform/vcl/QtText.h"

namespace vcl {

QString ToQString(std::string_view text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQString(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

} // namespace vcl
