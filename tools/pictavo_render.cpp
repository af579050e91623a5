// pictavo-render FILE [OUT.png]: loads a picture the way Pictavo does, prints its size as
// "W x H", and writes it at natural size as PNG when OUT is given. Exits 1, with the reason on
// stderr, when the file cannot be loaded or written.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "platform/formats/Bmp.h"
#include "platform/formats/Ico.h"
#include "platform/formats/Wmf.h"

namespace {

formats::ErrorOr<QImage> decode(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".bmp")
        return formats::decodeBmpFile(bytes);
    if (ext == ".ico" || ext == ".cur")
        return formats::decodeIcoFile(bytes);
    if (ext == ".wmf") {
        auto picture = formats::WmfPicture::parse(bytes);
        if (picture.isError())
            return picture.error();
        return picture.value().render();
    }
    return formats::Error("unknown picture type \"" + ext + "\" (expected .bmp, .ico, .cur or .wmf)");
}

formats::ErrorOr<QImage> load(const std::string& path)
{
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return formats::Error("cannot open the file: " + file.errorString().toStdString());
    // Mapped, not read: a large bitmap is decoded straight from the page cache.
    const qint64 size = file.size();
    if (size == 0)
        return decode(path, {});
    if (const uchar* mapped = file.map(0, size))
        return decode(path, std::span(mapped, static_cast<std::size_t>(size)));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return formats::Error("cannot read the file: " + file.errorString().toStdString());
    return decode(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: pictavo-render FILE [OUT.png]\n");
        return 2;
    }
    // Metafile text needs the font database of a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    auto image = load(argv[1]);
    if (image.isError()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], image.error().message().c_str());
        return 1;
    }
    std::printf("%d x %d\n", image.value().width(), image.value().height());
    if (argc == 3 && !image.value().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write the PNG file\n", argv[2]);
        return 1;
    }
    return 0;
}
