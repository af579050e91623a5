#include "tools/OutputFormats.h"

#include <QImageWriter>
#include <QList>

namespace {

bool OneOf(const QByteArray& format, std::initializer_list<const char*> formats)
{
    for (const char* f : formats)
        if (format == f)
            return true;
    return false;
}

} // namespace

bool BuiltInWriter(const QByteArray& format) { return OneOf(format, {"png", "bmp", "ppm", "pgm", "pbm", "xbm", "xpm"}); }

// Asks the plugins for their list only when the format is not built in: that loads them all, and
// the libraries behind them.
bool HasWriter(const QByteArray& format) { return BuiltInWriter(format) || QImageWriter::supportedImageFormats().contains(format); }

QByteArray OutputFormatOf(const std::string& name)
{
    const std::size_t dot = name.find_last_of("./");
    if (dot == std::string::npos || name[dot] != '.')
        return "png";
    const QByteArray extension = QByteArray::fromStdString(name.substr(dot + 1)).toLower();
    return HasWriter(extension) ? extension : QByteArray();
}

bool KeepsAlpha(const QByteArray& format) { return OneOf(format, {"png", "webp", "tif", "tiff", "ico", "cur", "icns", "xpm"}); }

std::string WriterList() { return QImageWriter::supportedImageFormats().join(", ").toStdString(); }
