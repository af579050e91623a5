// libFuzzer target for .WMF files: parse, then play the records, shrunk to at most 256 x 256
// pixels so that each input plays quickly however large its frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/formats/Wmf.h"

// fontconfig keeps the patterns that Qt's font look-ups leave behind until the process ends;
// they are not this parser's to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Text needs fonts, and fonts need a GUI application.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_wmf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    formats::Limits limits;
    limits.maxPixelBytes = 16u << 20;
    auto picture = formats::WmfPicture::parse(std::span(data, size), limits);
    if (picture.isError())
        return 0;
    QImage image(std::min(picture.value().width(), 256), std::min(picture.value().height(), 256),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    picture.value().play(painter, QRectF(image.rect()));
    return 0;
}
