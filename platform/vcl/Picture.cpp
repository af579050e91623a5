#include "platform/vcl/Picture.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include <QFile>
#include <QPainter>

#include "platform/formats/Bmp.h"
#include "platform/formats/Ico.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Drives.h"

namespace vcl {
namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& b)
{
    return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

std::string Extension(const std::string& path)
{
    const auto cut = path.find_last_of(".:\\/");
    if (cut == std::string::npos || path[cut] != '.')
        return {};
    std::string ext = path.substr(cut);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// Lets go of the whole pages of a read-only file mapping that lie inside part. They hold the
// file's own bytes, not copies: touched again, they are read back from the file.
void ReleaseMappedPages(std::span<const std::uint8_t> part)
{
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(part.data());
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = (start + part.size()) / page * page;
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

} // namespace

void WithFileBytes(const std::string& dosPath,
                   const std::function<void(std::span<const std::uint8_t>, const formats::ConsumedBytes&)>& use)
{
    const std::filesystem::path host = win::ResolveDosPath(dosPath);
    QFile file(QString::fromStdString(host.string()));
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError("Cannot open file " + dosPath + ": " + std::strerror(errno ? errno : ENOENT));
    const qint64 size = file.size();
    if (size > 0) {
        if (const uchar* mapped = file.map(0, size)) {
            use({mapped, static_cast<std::size_t>(size)}, ReleaseMappedPages);
            return;
        }
    }
    const QByteArray bytes = file.readAll();
    use(Bytes(bytes), {});
}

void TGraphic::LoadFromFile(const std::string& dosPath)
{
    WithFileBytes(dosPath, [this](std::span<const std::uint8_t> bytes, const formats::ConsumedBytes& consumed) {
        LoadFromFileBytes(bytes, consumed);
    });
}

void TGraphic::LoadFromFileBytes(std::span<const std::uint8_t> bytes, const formats::ConsumedBytes&)
{
    LoadFromBytes(bytes);
}

TBitmap::TBitmap()
{
    canvas_.Bind(nullptr);
}

TBitmap::TBitmap(const TBitmap& other) : TGraphic(), image_(other.image_)
{
}

void TBitmap::SetSize(int w, int h)
{
    w = std::max(0, w);
    h = std::max(0, h);
    if (w == Width() && h == Height())
        return;
    QImage next(w, h, QImage::Format_RGB32);
    if (next.isNull() && w > 0 && h > 0)
        throw EOutOfResources("Out of system resources");
    next.fill(Qt::white);
    if (!image_.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
    canvas_.Bind(nullptr);
}

TCanvas& TBitmap::Canvas()
{
    if (image_.format() != QImage::Format_RGB32 && !image_.isNull())
        image_ = image_.convertToFormat(QImage::Format_RGB32);
    canvas_.Bind(&image_);
    return canvas_;
}

void TBitmap::SetImage(QImage image)
{
    image_ = std::move(image);
    canvas_.Bind(nullptr);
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
    if (decoded.isError())
        throw EInvalidGraphic("Bitmap image is not valid", decoded.error().message());
    SetImage(decoded.release());
}

void TIcon::Draw(QPainter& painter, const QRect& target) const
{
    painter.drawImage(target, image_);
}

void TIcon::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    auto decoded = formats::decodeIcoFile(bytes);
    if (decoded.isError())
        throw EInvalidGraphic("Icon image is not valid", decoded.error().message());
    image_ = decoded.release();
}

void TMetafile::Draw(QPainter& painter, const QRect& target) const
{
    if (picture_)
        picture_->play(painter, QRectF(target));
}

void TMetafile::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    auto parsed = formats::WmfPicture::parse(bytes);
    if (parsed.isError())
        throw EInvalidGraphic("Metafile is not valid", parsed.error().message());
    picture_ = std::make_shared<formats::WmfPicture>(parsed.release());
}

void TPicture::LoadFromFile(const std::string& dosPath)
{
    const std::string ext = Extension(dosPath);
    std::unique_ptr<TGraphic> graphic;
    if (ext == ".BMP" || ext == ".DIB")
        graphic = std::make_unique<TBitmap>();
    else if (ext == ".ICO")
        graphic = std::make_unique<TIcon>();
    else if (ext == ".WMF")
        graphic = std::make_unique<TMetafile>();
    else
        throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
    graphic->LoadFromFile(dosPath);
    SetGraphic(std::move(graphic));
}

void TPicture::Assign(const TPicture& other)
{
    if (&other == this)
        return;
    SetGraphic(other.graphic_ ? other.graphic_->Clone() : nullptr);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    graphic_ = std::move(graphic);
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
    graphic.LoadFromBytes({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
}

void LoadPictureResource(TPicture& picture, const std::string& path)
{
    const std::string ext = Extension(path);
    std::unique_ptr<TGraphic> graphic;
    if (ext == ".ICO")
        graphic = std::make_unique<TIcon>();
    else if (ext == ".WMF")
        graphic = std::make_unique<TMetafile>();
    else
        graphic = std::make_unique<TBitmap>();
    LoadGraphicResource(*graphic, path);
    picture.SetGraphic(std::move(graphic));
}

} // namespace vcl
