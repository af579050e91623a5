// pictavo-render FILE [OUT.png]: loads a picture the way Pictavo does, prints its size as
// "W x H", and writes it at natural size as PNG when OUT is given. Exits 1, with the reason on
// stderr, when the file cannot be loaded or written.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "platform/formats/PictureFormats.h"

namespace {

formats::ErrorOr<QImage> load(const std::string& path)
{
    const formats::PictureFormat* format = formats::pictureFormatOf(path);
    if (!format)
        return formats::Error("unknown picture type \"" + formats::pictureExtension(path) + "\" (expected " +
                              formats::pictureExtensionList() + ")");
    const formats::Limits& limits = formats::defaultLimits();
    formats::ErrorOr<QImage> image = formats::Error("not read");
    if (auto failed = formats::readPictureFile(path, path, formats::maxPictureFileBytes(limits),
                                               [&](std::span<const std::uint8_t> bytes, const formats::ConsumedBytes& consumed) {
                                                   image = format->decode(bytes, limits, consumed);
                                               }))
        return *failed;
    return image;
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
