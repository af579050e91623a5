#pragma once
// A window's backing store on a display of 8 bits a pixel: the window paints into a 32-bit image,
// and each flush sends the flushed part as pixels of the program's palette in the window's
// colormap.

#include <map>

#include <QImage>
#include <qpa/qplatformbackingstore.h>
#include <xcb/xcb.h>

namespace vcl {

class PaletteColormaps;

class PaletteBackingStore : public QPlatformBackingStore {
public:
    PaletteBackingStore(QWindow* window, xcb_connection_t* connection, PaletteColormaps& colormaps);
    ~PaletteBackingStore() override;

    QPaintDevice* paintDevice() override { return &image_; }
    void flush(QWindow* window, const QRegion& region, const QPoint& offset) override;
    void resize(const QSize& size, const QRegion& staticContents) override;
    void beginPaint(const QRegion& region) override;
    QImage toImage() const override { return image_; }

private:
    struct Target {
        xcb_colormap_t colormap = XCB_NONE;
        xcb_gcontext_t gc = XCB_NONE;
    };
    const Target* TargetFor(xcb_window_t window);
    void Put(xcb_window_t window, const Target& target, const QRect& source, const QPoint& to);

    xcb_connection_t* connection_;
    PaletteColormaps& colormaps_;
    QImage image_;
    std::map<xcb_window_t, Target> targets_;
    std::vector<std::uint8_t> rows_;
};

// Whether the native window is drawn with 8 bits a pixel: the windows this backing store serves.
bool IsPaletteWindow(xcb_connection_t* connection, xcb_window_t window);

} // namespace vcl
