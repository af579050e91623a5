/*
 * Loads, holds and draws pictures of three kinds: bitmaps, icons and metafiles. A load from a file
 * picks the kind by the file's extension, decodes into a new graphic and swaps that into the
 * picture only once it has succeeded, so a failed load leaves the former picture in place. Input
 * that is damaged but still decodes is kept, and for a file a warning is posted to follow.
 * Pictures from the program's resources go through the same decoders, but carry no file name.
 */
#include "platform/vcl/Picture.h"

#include <algorithm>
#include <cstdint>

#include <sys/stat.h>

#include <QFile>
#include <QPainter>

#include "platform/formats/Bmp.h"
#include "platform/formats/Ico.h"
#include "platform/formats/PictureFormats.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/PostedHandler.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Drives.h"

namespace vcl {
namespace {

// The one place that names a class for each kind of the picture table.
std::unique_ptr<TGraphic> NewGraphic(formats::PictureKind kind)
{
    // A kind added to the picture table needs its case here: the loaders below use the result
    // without testing it for null.
    switch (kind) {
    case formats::PictureKind::Bitmap:
        return std::make_unique<TBitmap>();
    case formats::PictureKind::Icon:
        return std::make_unique<TIcon>();
    case formats::PictureKind::Metafile:
        return std::make_unique<TMetafile>();
    }
    return nullptr;
}

// The first line of the warning about a damaged picture, in the words of the class library's
// errors for each kind.
std::string DamagedText(formats::PictureKind kind)
{
    switch (kind) {
    case formats::PictureKind::Bitmap:
        return "Bitmap image is damaged; what it holds is shown";
    case formats::PictureKind::Icon:
        return "Icon image is damaged; what it holds is shown";
    case formats::PictureKind::Metafile:
        return "Metafile is damaged; what it holds is shown";
    }
    return {};
}

} // namespace

// The default for a graphic whose decoder does not report how far it has read: the second argument
// is dropped.
void TGraphic::LoadFromFileBytes(std::span<const std::uint8_t> bytes, const formats::ConsumedBytes&)
{
    LoadFromBytes(bytes);
}

TBitmap::TBitmap()
{
    canvas_.Bind(nullptr);
}

// Only the image is copied, and its pixels stay shared until one side writes. The canvas is not,
// since it may be bound to the other bitmap's image.
TBitmap::TBitmap(const TBitmap& other) : TGraphic(other), image_(other.image_)
{
}

void TBitmap::SetSize(int w, int h)
{
    // Negative sizes count as zero: SetSize(-5, 10) asks for 0 by 10, which gives a null image.
    w = std::max(0, w);
    h = std::max(0, h);
    if (w == Width() && h == Height())
        return;
    QImage next(w, h, QImage::Format_RGB32);
    // A null image is an error only when both sides are positive; with a side of zero it is the
    // expected empty bitmap.
    if (next.isNull() && w > 0 && h > 0)
        throw EOutOfResources("Out of system resources");
    next.fill(Qt::white);
    // The old picture keeps its place at the top left: growing leaves white at the right and
    // bottom, shrinking cuts it off there.
    if (!image_.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
    canvas_.Bind(nullptr);
    Touched();
}

TCanvas& TBitmap::Canvas()
{
    Touched();  // whoever takes the canvas may draw on it
    // A painter cannot draw on a palette image, so the pixels are converted before the canvas is
    // bound. A null image is left as it is.
    if (image_.format() != QImage::Format_RGB32 && !image_.isNull())
        image_ = image_.convertToFormat(QImage::Format_RGB32);
    canvas_.Bind(&image_);
    return canvas_;
}

void TBitmap::SetImage(QImage image)
{
    image_ = std::move(image);
    canvas_.Bind(nullptr);
    Touched();
}

void TBitmap::Draw(QPainter& painter, const QRect& target) const
{
    painter.drawImage(target, image_);
}

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    LoadFromFileBytes(bytes, {});
}

void TBitmap::LoadFromFileBytes(std::span<const std::uint8_t> bytes, const formats::ConsumedBytes& consumed)
{
    auto decoded = formats::decodeBmpFile(bytes, formats::defaultLimits(), consumed);
    // Thrown before anything is changed, so the bitmap keeps its former image.
    if (decoded.isError())
        throw EInvalidGraphic("Bitmap image is not valid", decoded.error().message());
    // Read before release(), which hands the image out of the result.
    std::string damage = decoded.damage();
    SetImage(decoded.release());
    SetDamage(std::move(damage));
}

void TIcon::Draw(QPainter& painter, const QRect& target) const
{
    painter.drawImage(target, image_);
}

void TIcon::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    LoadFromFileBytes(bytes, {});
}

void TIcon::LoadFromFileBytes(std::span<const std::uint8_t> bytes, const formats::ConsumedBytes& consumed)
{
    auto decoded = formats::decodeIcoFile(bytes, formats::defaultLimits(), consumed);
    if (decoded.isError())
        throw EInvalidGraphic("Icon image is not valid", decoded.error().message());
    SetDamage(decoded.damage());
    image_ = decoded.release();
    Touched();
}

void TMetafile::Draw(QPainter& painter, const QRect& target) const
{
    // Draws nothing until a metafile has been parsed.
    if (picture_)
        played_.Draw(*picture_, painter, target);
}

void TMetafile::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    auto parsed = formats::WmfPicture::parse(bytes);
    if (parsed.isError())
        throw EInvalidGraphic("Metafile is not valid", parsed.error().message());
    picture_ = std::make_shared<formats::WmfPicture>(parsed.release());
    SetDamage(picture_->damage());
    // What was kept from playing the former picture must not be drawn for the new one.
    played_.Clear();
    Touched();
}

namespace {

std::string FileNameOf(const std::string& dosPath)
{
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole text is
    // the name. In C:\PICS\A.BMP the last one is at 7, and the name starts at 8.
    return dosPath.substr(dosPath.find_last_of(":\\") + 1);
}

std::optional<TFileStamp> StampOf(const std::filesystem::path& host)
{
    struct stat status;
    // No stamp for a file that is missing or not a regular one; the caller then goes on to read
    // it, and reports what fails.
    if (::stat(host.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
    auto ns = [](const timespec& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return TFileStamp{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::uint64_t(status.st_size),
                      ns(status.st_mtim), ns(status.st_ctim)};
}

} // namespace

void TPicture::LoadFromFile(const std::string& dosPath)
{
    const formats::PictureFormat* format = formats::pictureFormatOf(dosPath);
    if (!format)
        throw EInvalidGraphic("Unknown picture file extension (" + formats::pictureExtension(dosPath) + ")");
    const std::filesystem::path host = win::ResolveDosPath(dosPath);
    // Taken before the file is read: if it changes meanwhile, the older stamp is kept, and the
    // next load sees a difference and reads again.
    const std::optional<TFileStamp> stamp = StampOf(host);
    // The stamp itself is tested first, or two absent stamps would compare equal and pass for the
    // same file.
    if (stamp && graphic_ && graphic_->loadedFrom_ == stamp) {
        Changed();
        return;
    }
    std::unique_ptr<TGraphic> graphic = NewGraphic(format->kind);
    std::optional<formats::Error> failed;
    try {
        failed = formats::readPictureFile(
            host.native(), dosPath, formats::maxPictureFileBytes(formats::defaultLimits()),
            [&](std::span<const std::uint8_t> bytes, const formats::ConsumedBytes& consumed) {
                graphic->LoadFromFileBytes(bytes, consumed);
            });
    } catch (const EInvalidGraphic& e) {
        // The reason names the file, so that the error report can say which one it was.
        throw EInvalidGraphic(e.Message(), FileNameOf(dosPath) + ": " + e.Detail());
    }
    if (failed) {
        // The class library's message for the stream that failed, then what happened to the file.
        const bool reading = failed->stage() == formats::Error::Stage::Reading;
        throw EInOutError(reading ? "Stream read error" : "Cannot open file " + dosPath,
                          FileNameOf(dosPath) + ": " + failed->reason());
    }
    graphic->loadedFrom_ = stamp;
    graphic->loadedPath_ = host.native();
    // Copied now, because the graphic is moved away in the next step.
    const std::string damage = graphic->Damage();
    Replace(std::move(graphic), FileNameOf(dosPath));
    if (!damage.empty()) {
        // After the handler that loads it, which writes the caption as for a whole picture.
        const std::string text = DamagedText(format->kind) + ".\n" + FileNameOf(dosPath) + ": " + damage + ".";
        // The text is captured by value, as the handler runs after this method has returned.
        PostHandler([text] { MessageDlg(text, mtWarning, {mbOK}, 0); });
    }
}

void TPicture::Assign(const TPicture& other)
{
    if (&other == this)
        return;
    // The clone is complete before the old graphic is let go; an empty picture assigned empties
    // this one.
    Replace(other.graphic_ ? other.graphic_->Clone() : nullptr, other.fileName_);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    Replace(std::move(graphic), {});
}

void TPicture::Replace(std::unique_ptr<TGraphic> graphic, std::string fileName)
{
    graphic_ = std::move(graphic);
    fileName_ = std::move(fileName);
    // Comes last, so that whoever is told finds the new graphic and its name together.
    Changed();
}

} // namespace vcl

namespace vcl {

void LoadGraphicResource(TGraphic& graphic, const std::string& path)
{
    QFile file(QString::fromStdString(":/" + path));
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError("Cannot read the picture " + path);
    const QByteArray bytes = file.readAll();
    // The span points into the local byte array, so it is valid only until this function returns.
    graphic.LoadFromBytes({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
    // The program's own pictures are small and drawn often: kept in the screen's pixels, each
    // drawing is a copy, where a palette picture went through the painter's general path.
    if (auto* bitmap = dynamic_cast<TBitmap*>(&graphic); bitmap && !bitmap->Image().isNull()
        && bitmap->Image().format() != QImage::Format_RGB32)
        bitmap->SetImage(bitmap->Image().convertToFormat(QImage::Format_RGB32));
}

void LoadPictureResource(TPicture& picture, const std::string& path)
{
    const formats::PictureFormat* format = formats::pictureFormatOf(path);
    if (!format)
        throw EReadError("Cannot read the picture " + path + ": unknown picture type");
    std::unique_ptr<TGraphic> graphic = NewGraphic(format->kind);
    // A failure here throws before the picture is touched.
    LoadGraphicResource(*graphic, path);
    picture.SetGraphic(std::move(graphic));
}

} // namespace vcl
