#include "platform/vcl/Clipbrd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/UriList.h"

namespace vcl {

namespace {

QImage PictureImage(const TGraphic& graphic)
{
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic))
        return bitmap->Image();
    if (const auto* icon = dynamic_cast<const TIcon*>(&graphic))
        return icon->Image();
    QImage image(graphic.Width(), graphic.Height(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw EOutOfResources("Out of memory for a copy of " + std::to_string(graphic.Width()) + " x " +
                              std::to_string(graphic.Height()) + " pixels");
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Drawn by a copy, so that the pixels a window keeps of the picture (a metafile's tiles,
    // drawn over that window's colour) stay as they are.
    graphic.Clone()->Draw(painter, image.rect());
    return image;
}

} // namespace

void TClipboard::Assign(const TPicture& picture)
{
    if (!picture.Graphic() || picture.Graphic()->Empty())
        return;
    auto data = std::make_unique<QMimeData>();
    data->setImageData(PictureImage(*picture.Graphic()));
    if (const std::string file = picture.HostFile(); !file.empty())
        data->setData("text/uri-list", QByteArray::fromStdString(FileUriList({file})));
    QGuiApplication::clipboard()->setMimeData(data.release());
}

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}

} // namespace vcl
