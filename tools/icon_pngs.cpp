// icon_pngs ICON.ico OUTDIR SIZE...: the desktop's icon theme files made from the program's own
// icon, OUTDIR/NxN/apps/NAME.png for each size N, NAME being the icon file's name without its
// extension. Decoded with the program's own loader and scaled by nearest neighbour, so that the
// pixel art stays sharp at every size. Exits 1 with the reason on stderr.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include "platform/formats/Ico.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "icon_pngs: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: icon_pngs ICON.ico OUTDIR SIZE...\n");
        return 2;
    }
    const QString iconPath = QString::fromLocal8Bit(argv[1]);
    QFile file(iconPath);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(std::string(argv[1]) + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    const auto icon = formats::decodeIcoFile(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    if (icon.isError())
        return Fail(std::string(argv[1]) + ": " + icon.error().message());
    const QImage& image = icon.value();
    // Theme icons are square; a stretched one would look wrong at every size.
    if (image.width() != image.height())
        return Fail(std::string(argv[1]) + ": the icon is not square");

    const QString name = QFileInfo(iconPath).completeBaseName() + ".png";
    for (int i = 3; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*argv[i] == '\0' || *end != '\0' || size < 1 || size > 1024)
            return Fail(std::string("not a size from 1 to 1024: ") + argv[i]);
        const QString folder = QString::fromLocal8Bit(argv[2]) + QString("/%1x%1/apps").arg(size);
        if (!QDir().mkpath(folder))
            return Fail("cannot create " + folder.toStdString());
        const QImage scaled = image.scaled(int(size), int(size), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!scaled.save(folder + "/" + name, "PNG"))
            return Fail("cannot write " + (folder + "/" + name).toStdString());
    }
    return 0;
}
