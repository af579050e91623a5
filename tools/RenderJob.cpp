#include "tools/RenderJob.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <span>

#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include "platform/formats/PictureFormats.h"
#include "platform/formats/Wmf.h"
#include "tools/OutputFile.h"
#include "tools/OutputFormats.h"
#include "tools/PngEncoder.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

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
formats::ErrorOr<QImage> Decode(const formats::PictureFormat& format, Bytes bytes, const formats::ConsumedBytes& consumed,
                                const std::optional<QSize>& box, const formats::Limits& limits)
{
    if (format.kind == formats::PictureKind::Metafile && box) {
        auto picture = formats::WmfPicture::parse(bytes, limits);
        if (picture.isError())
            return picture.error();
        const QSize size = Fitted({picture.value().width(), picture.value().height()}, *box);
        if (const std::uint64_t bytes = std::uint64_t(size.width()) * std::uint64_t(size.height()) * 4; bytes > limits.maxPixelBytes)
            return formats::Error("a " + std::to_string(size.width()) + " x " + std::to_string(size.height()) + " picture takes " +
                                  std::to_string(bytes) + " bytes, more than the limit of " + std::to_string(limits.maxPixelBytes));
        formats::ErrorOr<QImage> image = picture.value().render(size);
        if (image.value().isNull())
            return formats::Error("not enough memory for a " + std::to_string(size.width()) + " x " + std::to_string(size.height()) + " picture");
        image.noteDamage(picture.value().damage());
        return image;
    }
    auto image = format.decode(bytes, limits, consumed);
    if (image.isError() || !box)
        return image;
    if (image.value().width() <= box->width() && image.value().height() <= box->height())
        return image;
    formats::ErrorOr<QImage> scaled =
        image.value().scaled(Fitted(image.value().size(), *box), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.noteDamage(image.damage());
    return scaled;
}

const char* KindName(formats::PictureKind kind)
{
    switch (kind) {
    case formats::PictureKind::Bitmap: return "a bitmap";
    case formats::PictureKind::Icon: return "an icon";
    case formats::PictureKind::Metafile: return "a metafile";
    }
    return "a picture";
}

// The content decides, where it names a kind; the extension otherwise, so that a damaged file
// gets its own decoder's reason. A content that disagrees with the extension is said.
const formats::PictureFormat* ChosenFormat(const std::string& input, Bytes bytes, std::vector<std::string>& messages)
{
    const formats::PictureFormat* named = input == "-" ? nullptr : formats::pictureFormatOf(input);
    const formats::PictureFormat* content = formats::pictureFormatOfContent(bytes);
    if (named && content && named->kind != content->kind)
        messages.push_back(input + ": warning: the content is " + KindName(content->kind) + ", not " + KindName(named->kind) +
                           " as the extension says; read as " + KindName(content->kind));
    return content ? content : named;
}

// A metafile is drawn at 96 pixels per inch; the written file says so, whether or not the
// toolkit (whose default it is) was started for the picture's text.
void MarkDrawnAt96Dpi(QImage& image)
{
    constexpr int dotsPerMeter = 3780;  // 96 per inch
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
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

// An opaque picture is written without an alpha channel (smaller, and faster to compress: the
// PNG encoder sees to that itself); a format without transparency gets the picture on white.
QImage Prepared(QImage image, const QByteArray& format)
{
    if (format == "png")
        return image;
    if (image.hasAlphaChannel() && FullyOpaque(image))
        image = image.convertToFormat(QImage::Format_RGB32);
    if (image.hasAlphaChannel() && !KeepsAlpha(format)) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.setDotsPerMeterX(image.dotsPerMeterX());
        flat.setDotsPerMeterY(image.dotsPerMeterY());
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    return image;
}

// The file's bytes in format; the reason in error when there are none.
std::vector<std::uint8_t> Encoded(const QImage& image, const QByteArray& format, std::string& error)
{
    if (format == "png") {
        std::vector<std::uint8_t> png = EncodePng(image);
        if (png.empty())
            error = "not enough memory to compress the picture";
        return png;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        error = writer.errorString().toStdString();
        return {};
    }
    return {bytes.begin(), bytes.end()};
}

// Decodes the bytes into outcome; the image, or a null one when the job ends here.
QImage Decoded(const RenderJob& job, Bytes bytes, const formats::ConsumedBytes& consumed, bool fontsReady, RenderOutcome& outcome)
{
    const formats::PictureFormat* format = ChosenFormat(job.input, bytes, outcome.messages);
    if (!format) {
        outcome.messages.push_back(job.input + ": unknown picture type: neither the extension \"" + formats::pictureExtension(job.input) +
                                   "\" (expected " + formats::pictureExtensionList() + ") nor the content names one");
        return {};
    }
    const bool metafile = format->kind == formats::PictureKind::Metafile;
    if (metafile && !fontsReady && formats::WmfPicture::needsFonts(bytes)) {
        outcome.status = RenderOutcome::NeedsFonts;
        return {};
    }
    auto image = Decode(*format, bytes, consumed, job.box, job.limits);
    if (image.isError()) {
        outcome.messages.push_back(job.input + ": " + image.error().message());
        return {};
    }
    // A damaged file is drawn as far as it goes, and never passed off as whole.
    if (!image.damage().empty()) {
        outcome.messages.push_back(job.input + ": warning: the picture is damaged and shown as far as it goes: " + image.damage());
        outcome.damaged = true;
    }
    if (metafile)
        MarkDrawnAt96Dpi(image.value());
    return image.release();
}

void Run(const RenderJob& job, bool fontsReady, RenderOutcome& outcome)
{
    QImage image;
    const auto use = [&](Bytes bytes, const formats::ConsumedBytes& consumed) { image = Decoded(job, bytes, consumed, fontsReady, outcome); };
    if (job.standardInput)
        use(*job.standardInput, [](Bytes) {});
    else if (auto failed = formats::readPictureFile(job.input, job.input, formats::maxPictureFileBytes(job.limits), use))
        outcome.messages.push_back(failed->message());
    if (image.isNull())
        return;
    const std::string size = std::to_string(image.width()) + " x " + std::to_string(image.height());
    if (!job.output.empty()) {
        std::string reason;
        const std::vector<std::uint8_t> file = Encoded(Prepared(std::move(image), job.format), job.format, reason);
        if (reason.empty())
            reason = WriteOutput(job.output, file, job.sync);
        if (!reason.empty()) {
            outcome.messages.push_back(job.output + ": cannot write the picture: " + reason);
            return;
        }
    }
    outcome.status = RenderOutcome::Done;
    if (job.output != "-")
        outcome.printed = (job.intoFolder ? job.output + ": " : std::string()) + size + "\n";
}

} // namespace

RenderOutcome RunRenderJob(const RenderJob& job, bool fontsReady)
{
    RenderOutcome outcome;
    try {
        Run(job, fontsReady, outcome);
    } catch (const std::bad_alloc&) {
        outcome.status = RenderOutcome::Failed;
        outcome.messages.push_back(job.input + ": not enough memory");
    }
    return outcome;
}

std::optional<std::string> ReadStandardInput(std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::string("cannot read standard input: ") + std::strerror(errno);
        if (got == 0)
            return std::nullopt;
        if (bytes.size() + std::size_t(got) > maxBytes)
            return "standard input is too large: the limit is " + std::to_string(maxBytes) + " bytes";
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}
