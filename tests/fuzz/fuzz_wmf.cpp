// libFuzzer target for .WMF files: parse with the program's own memory limit, then play the
// records at the picture's natural size, or shrunk to the same aspect when that would pass the
// drawing budget below (a large frame costs pixels, not playback). Parsing and playing together
// may take from the heap only what the picture keeps and a share in proportion to the input.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "FuzzLimits.h"
#include "ProportionalMemory.h"
#include "platform/formats/Wmf.h"

// fontconfig keeps the patterns that Qt's font look-ups leave behind until the process ends;
// they are not this parser's to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Every record plays at any size, and the scanners' work grows with it: a figure far larger
// than the frame (which a fuzzer makes at once) costs its whole outline. A small drawing keeps
// the target above a thousand inputs a second.
constexpr double maxDrawnPixels = 32.0 * 32.0;

} // namespace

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
    fuzzmemory::requireProportionate(size, [&]() -> std::size_t {
        auto picture = formats::WmfPicture::parse(std::span(data, size), fuzzlimits::programsLimits());
        if (picture.isError())
            return 0;
        double w = picture.value().width(), h = picture.value().height();
        double shrink = std::min(1.0, std::sqrt(maxDrawnPixels / (w * h)));
        QImage image(std::max(1, int(w * shrink)), std::max(1, int(h * shrink)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        picture.value().play(painter, QRectF(image.rect()));
        painter.end();
        return picture.value().memory() + std::size_t(image.sizeInBytes());
    });
    return 0;
}
