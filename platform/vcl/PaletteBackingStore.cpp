/*
 * Carries a window's painting to an X window whose pixels are palette entries of one byte.
 * Painting goes into image_, which resize must have created first; flush clips each changed
 * rectangle to it, and Put converts the pixels with the palette of the window's colormap and sends
 * them. The colormap and graphics context of each native window are looked up at its first flush
 * and kept in targets_ until the store is destroyed.
 */
#include "platform/vcl/PaletteBackingStore.h"

#include <algorithm>
#include <cstdlib>

#include <QPainter>
#include <QWindow>

#include "platform/vcl/PaletteColormap.h"

namespace vcl {

namespace {

constexpr std::uint8_t kDepth = 8;

// The bytes a row of 8-bit pixels takes in an image sent to the server.
std::size_t RowBytes(xcb_connection_t* connection, int width)
{
    // Rows must end on the server's scanline pad for this depth, taken as 32 bits if no format
    // lists it. With 32 bits the unit is 4 bytes, so a width of 10 takes (10 + 3) / 4 * 4 = 12
    // bytes.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    std::size_t pad = 32;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == kDepth)
            pad = it.data->scanline_pad;
    const std::size_t unit = std::max<std::size_t>(pad / 8, 1);
    return (static_cast<std::size_t>(width) + unit - 1) / unit * unit;
}

// The screen whose root is the window's root.
const xcb_screen_t* ScreenOf(xcb_connection_t* connection, xcb_window_t window)
{
    // If the geometry request fails, root stays XCB_NONE, which matches no screen, and the result
    // is null.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const xcb_window_t root = geometry ? geometry->root : XCB_NONE;
    std::free(geometry);
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
        if (it.data->root == root)
            return it.data;
    return nullptr;
}

} // namespace

bool IsPaletteWindow(xcb_connection_t* connection, xcb_window_t window)
{
    // Depth alone does not settle it: a server may store pixels of depth 8 in wider units, while
    // Put writes one byte for each. Both must be 8, and a window that cannot be queried counts as
    // no palette window.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const bool palette = geometry && geometry->depth == kDepth;
    std::free(geometry);
    if (!palette)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == kDepth)
            return it.data->bits_per_pixel == 8;
    return false;
}

PaletteBackingStore::PaletteBackingStore(QWindow* window, xcb_connection_t* connection, PaletteColormaps& colormaps)
    : QPlatformBackingStore(window), connection_(connection), colormaps_(colormaps)
{
}

PaletteBackingStore::~PaletteBackingStore()
{
    // Only the graphics contexts were created here; the colormaps belong to the windows or the
    // screen and are left alone.
    for (const auto& [window, target] : targets_)
        if (target.gc != XCB_NONE)
            xcb_free_gc(connection_, target.gc);
}

void PaletteBackingStore::resize(const QSize& size, const QRegion&)
{
    // An unchanged size keeps the image and its pixels. Any other size starts an uninitialised
    // image without copying the old one, so the window has to be painted again before it is
    // flushed.
    if (image_.size() == size)
        return;
    const QImage::Format format = window()->format().hasAlpha() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    image_ = QImage(size, format);
}

void PaletteBackingStore::beginPaint(const QRegion& region)
{
    if (!image_.hasAlphaChannel())
        return;
    // Source mode replaces the pixels. Under the default mode, blending a transparent colour over
    // them would change nothing and the old painting would show through.
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : region)
        painter.fillRect(rect, Qt::transparent);
}

const PaletteBackingStore::Target* PaletteBackingStore::TargetFor(xcb_window_t window)
{
    // Entries of a std::map do not move, so the pointer returned here stays good when other
    // windows are added later.
    if (auto it = targets_.find(window); it != targets_.end())
        return &it->second;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    // A failed query is not remembered, so the next flush of this window asks again.
    if (!attributes)
        return nullptr;
    Target target;
    target.colormap = attributes->colormap;
    const xcb_visualid_t visual = attributes->visual;
    std::free(attributes);
    // Qt gives each window a colormap of its own, which the screen shows only while the window
    // manager installs it for the focused window: the others then change colour. Windows of the
    // screen's own visual share its default colormap instead, as the windows of a 256-colour
    // Windows display share one system palette.
    const xcb_screen_t* screen = ScreenOf(connection_, window);
    // X accepts only a colormap made for the window's own visual, so a window of another visual
    // keeps the one it has. The new id is stored in the target as well, because Put picks the
    // palette by it.
    if (screen && visual == screen->root_visual && target.colormap != screen->default_colormap) {
        target.colormap = screen->default_colormap;
        xcb_change_window_attributes(connection_, window, XCB_CW_COLORMAP, &target.colormap);
    }
    target.gc = xcb_generate_id(connection_);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection_, target.gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return &targets_.emplace(window, target).first->second;
}

void PaletteBackingStore::flush(QWindow* window, const QRegion& region, const QPoint& offset)
{
    // Before the first resize there is no image, and before the platform window exists there is
    // nothing to send to.
    if (image_.isNull() || !window || !window->handle())
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const Target* target = TargetFor(id);
    if (!target)
        return;
    const QRect bounds = image_.rect();
    for (const QRect& rect : region) {
        // The region is in window coordinates and the offset leads to the image. With an offset of
        // (5, 0), a rectangle at (10, 10) is read at (15, 10), and subtracting the offset gives
        // (10, 10) again as the place to draw. Clipping happens in image coordinates, so no scan
        // line is read outside the image.
        const QRect source = rect.translated(offset).intersected(bounds);
        if (!source.isEmpty())
            Put(id, *target, source, source.topLeft() - offset);
    }
    // xcb only queues the requests; without this the drawing could wait in the buffer until
    // something else sends it.
    xcb_flush(connection_);
}

void PaletteBackingStore::Put(xcb_window_t window, const Target& target, const QRect& source, const QPoint& to)
{
    DisplayPalette& palette = colormaps_.ForColormap(target.colormap);
    const std::size_t rowBytes = RowBytes(connection_, source.width());
    // A request may carry only so many bytes: send the rectangle in bands of whole rows.
    constexpr std::size_t kRequestHeader = 24;
    // The server states its limit in units of 4 bytes. A limit of 65535 leaves 65535 * 4 - 24 =
    // 262116 bytes, so rows of 1000 bytes go in bands of 262. The minimum of one row keeps the
    // loop moving.
    const std::size_t maxBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(connection_)) * 4 - kRequestHeader;
    const int bandRows = static_cast<int>(std::max<std::size_t>(maxBytes / rowBytes, 1));
    for (int top = source.top(); top <= source.bottom(); top += bandRows) {
        const int rows = std::min(bandRows, source.bottom() + 1 - top);
        // The buffer is reused between bands, and refilling it with zeros gives the pad bytes at
        // the row ends a defined value.
        rows_.assign(rowBytes * static_cast<std::size_t>(rows), 0);
        for (int r = 0; r < rows; ++r) {
            // Both formats that resize chooses hold 32 bits a pixel, which is what makes reading
            // the line as QRgb valid.
            const auto* in = reinterpret_cast<const QRgb*>(image_.constScanLine(top + r)) + source.left();
            palette.Convert(in, rows_.data() + rowBytes * static_cast<std::size_t>(r), source.width());
        }
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, target.gc, static_cast<std::uint16_t>(source.width()),
                      static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(to.x()),
                      static_cast<std::int16_t>(to.y() + top - source.top()), 0, kDepth,
                      static_cast<std::uint32_t>(rows_.size()), rows_.data());
    }
}

} // namespace vcl
