// pictavo-render [--size WxH] FILE [OUT]: loads a picture the way Pictavo does, prints the size
// of the picture it made as "W x H", and writes it to OUT in the format OUT's extension names.
// Exits 1, with the reason on stderr, when the file cannot be loaded or written; 2 for a wrong
// command line. RenderUsageText() tells the whole of it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QString>

#include "platform/base/FontConfiguration.h"
#include "platform/formats/PictureFormats.h"
#include "platform/formats/Wmf.h"
#include "tools/RenderOptions.h"

namespace {

// The size that natural takes inside the box, keeping its aspect ratio; never below 1 x 1.
QSize Fitted(QSize natural, QSize box)
{
    if (natural.isEmpty())
        return natural;
    const double scale = std::min(double(box.width()) / natural.width(), double(box.height()) / natural.height());
    return {std::max(1, int(std::lround(natural.width() * scale))), std::max(1, int(std::lround(natural.height() * scale)))};
}

// A metafile is drawn afresh at the size asked for; a bitmap or an icon that is larger than the
// box is scaled down, a smaller one stays as it is (enlarging would only blur it).
formats::ErrorOr<QImage> Decode(const formats::PictureFormat& format, std::span<const std::uint8_t> bytes,
                                const formats::ConsumedBytes& consumed, const RenderOptions& options)
{
    const formats::Limits& limits = formats::defaultLimits();
    const bool sized = options.width && options.height;
    const QSize box = sized ? QSize(*options.width, *options.height) : QSize();
    if (format.kind == formats::PictureKind::Metafile && sized) {
        auto picture = formats::WmfPicture::parse(bytes, limits);
        if (picture.isError())
            return picture.error();
        const QSize size = Fitted({picture.value().width(), picture.value().height()}, box);
        QImage image = picture.value().render(size);
        if (image.isNull())
            return formats::Error("not enough memory for a " + std::to_string(size.width()) + " x " + std::to_string(size.height()) + " picture");
        return image;
    }
    auto image = format.decode(bytes, limits, consumed);
    if (image.isError() || !sized)
        return image;
    if (image.value().width() <= box.width() && image.value().height() <= box.height())
        return image;
    return image.value().scaled(Fitted(image.value().size(), box), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// For a file whose extension names no picture (a file manager hands over whatever its content
// says is a picture): the kind its first bytes announce.
const formats::PictureFormat* SniffedFormat(std::span<const std::uint8_t> bytes)
{
    auto starts = [&](std::initializer_list<std::uint8_t> magic) {
        return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    const char* extension = nullptr;
    if (starts({'B', 'M'}))
        extension = ".bmp";
    else if (starts({0, 0, 1, 0}) || starts({0, 0, 2, 0}))
        extension = ".ico";
    else if (starts({0xD7, 0xCD, 0xC6, 0x9A}) || starts({1, 0, 9, 0}) || starts({2, 0, 9, 0}))
        extension = ".wmf";
    return extension ? formats::pictureFormatOf(extension) : nullptr;
}

// The font database comes with a GUI application, whose start reads the whole font
// configuration: only metafiles that create fonts or draw text get one. It lives in main's app,
// so that it ends before the program's static objects do.
void StartFontsFor(const formats::PictureFormat& format, std::span<const std::uint8_t> bytes, char** argv,
                   std::unique_ptr<QGuiApplication>& app)
{
    if (app || format.kind != formats::PictureKind::Metafile || !formats::WmfPicture::needsFonts(bytes))
        return;
    // No display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int toolkitArgc = 1;
    const base::BackgroundWork fonts(base::ReadFontConfiguration);
    app = std::make_unique<QGuiApplication>(toolkitArgc, argv);
}

// Qt asks every image format plugin whether it writes a format, even one it writes itself, and so
// loads them all (and the libraries behind them), which costs more than drawing a small picture.
// Called once the toolkit has its platform plugin.
void LeaveOutImagePlugins()
{
    QCoreApplication::setLibraryPaths({});
}

bool BuiltInWriter(const QByteArray& format)
{
    for (const char* builtIn : {"png", "bmp", "ppm", "pgm", "pbm", "xbm", "xpm"})
        if (format == builtIn)
            return true;
    return false;
}

// A metafile is drawn at 96 pixels per inch; the written file says so, whether or not the
// toolkit (whose default it is) was started for the picture's text.
void MarkDrawnAt96Dpi(QImage& image)
{
    constexpr int dotsPerMeter = 3780;  // 96 per inch
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

formats::ErrorOr<QImage> Load(const RenderOptions& options, char** argv, std::unique_ptr<QGuiApplication>& app,
                              bool pluginsNeeded)
{
    const std::string& path = options.input;
    const formats::PictureFormat* named = formats::pictureFormatOf(path);
    formats::ErrorOr<QImage> image = formats::Error("not read");
    if (auto failed = formats::readPictureFile(path, path, formats::maxPictureFileBytes(formats::defaultLimits()),
                                               [&](std::span<const std::uint8_t> bytes, const formats::ConsumedBytes& consumed) {
                                                   const formats::PictureFormat* format = named ? named : SniffedFormat(bytes);
                                                   if (!format)
                                                       image = formats::Error("unknown picture type: neither the extension \"" +
                                                                              formats::pictureExtension(path) + "\" (expected " +
                                                                              formats::pictureExtensionList() + ") nor the content names one");
                                                   else {
                                                       StartFontsFor(*format, bytes, argv, app);
                                                       if (!pluginsNeeded)
                                                           LeaveOutImagePlugins();
                                                       image = Decode(*format, bytes, consumed, options);
                                                       if (format->kind == formats::PictureKind::Metafile && !image.isError())
                                                           MarkDrawnAt96Dpi(image.value());
                                                   }
                                               }))
        return *failed;
    return image;
}

// The writer's format for OUT's extension, lower case; empty when Qt has no writer for it. A name
// without an extension gets PNG, the format of thumbnails, whatever name a file manager chose.
QByteArray OutputFormat(const std::string& out)
{
    const std::size_t dot = out.find_last_of("./");
    if (dot == std::string::npos || out[dot] != '.')
        return "png";
    const QByteArray ext = QByteArray::fromStdString(out.substr(dot + 1)).toLower();
    if (BuiltInWriter(ext))
        return ext;  // without asking the plugins for their list
    return QImageWriter::supportedImageFormats().contains(ext) ? ext : QByteArray();
}

QByteArray WriterList()
{
    return QImageWriter::supportedImageFormats().join(", ");
}

// Formats that keep transparency; the others get the picture on white.
bool KeepsAlpha(const QByteArray& format)
{
    for (const char* f : {"png", "webp", "tif", "tiff", "ico", "cur", "icns", "xpm"})
        if (format == f)
            return true;
    return false;
}

bool FullyOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (std::any_of(line, line + argb.width(), [](QRgb p) { return qAlpha(p) != 255; }))
            return false;
    }
    return true;
}

// Writes through a temporary file beside OUT, renamed over it at the end: a failed write leaves
// whatever OUT was. An opaque picture is written without an alpha channel (smaller, and faster to
// compress). Returns the reason of a failure, or "".
std::string Write(QImage image, const std::string& out, const QByteArray& format)
{
    if (image.hasAlphaChannel() && FullyOpaque(image))
        image = image.convertToFormat(QImage::Format_RGB32);
    if (image.hasAlphaChannel() && !KeepsAlpha(format)) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    QSaveFile file(QString::fromLocal8Bit(out));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    QImageWriter writer(&file, format);
    // PNG at zlib's level 4 instead of its default 6: a photograph-like picture is written in a
    // third of the time for a file about 5% larger (the pixels are the same).
    if (format == "png")
        writer.setQuality(50);
    if (!writer.write(image))
        return writer.errorString().toStdString();
    if (!file.commit())
        return file.errorString().toStdString();
    return {};
}

// Loads, reports the size and writes the picture; the exit code.
int Render(const RenderOptions& options, const QByteArray& format, char** argv, std::unique_ptr<QGuiApplication>& app)
{
    auto image = Load(options, argv, app, !options.output.empty() && !BuiltInWriter(format));
    if (image.isError()) {
        std::fprintf(stderr, "%s: %s\n", options.input.c_str(), image.error().message().c_str());
        return 1;
    }
    std::printf("%d x %d\n", image.value().width(), image.value().height());
    if (!options.output.empty())
        if (const std::string reason = Write(image.release(), options.output, format); !reason.empty()) {
            std::fprintf(stderr, "%s: cannot write the picture: %s\n", options.output.c_str(), reason.c_str());
            return 1;
        }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const RenderOptions options = ParseRenderOptions(argc, argv);
    switch (options.action) {
    case RenderOptions::ShowHelp: std::fputs(RenderUsageText().c_str(), stdout); return 0;
    case RenderOptions::ShowVersion: std::puts("pictavo-render " PICTAVO_VERSION); return 0;
    case RenderOptions::UsageError:
        std::fprintf(stderr, "pictavo-render: %s\nTry 'pictavo-render --help'.\n", options.error.c_str());
        return 2;
    case RenderOptions::Render: break;
    }
    QByteArray format;
    if (!options.output.empty() && (format = OutputFormat(options.output)).isEmpty()) {
        std::fprintf(stderr, "%s: no image format for this extension (Qt writes %s)\n", options.output.c_str(), WriterList().constData());
        return 1;
    }
    std::unique_ptr<QGuiApplication> app;
    const int code = Render(options, format, argv, app);
    if (app) {
        // Taking the font database down again costs about as much as drawing a small picture;
        // the system frees it all with the process.
        std::fflush(stdout);
        std::_Exit(code);
    }
    return code;
}
