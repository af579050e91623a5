/*
 * Draws the small pictures for drives, folders and documents in code, so no image files are
 * needed. Each drawing routine paints through Glyph onto a clear square image, and DriveBox and
 * FolderBack supply the parts that several pictures share. The public functions draw on their
 * first call, keep the images in static variables and return references to them, so callers can
 * ask again at no drawing cost.
 */
#include "platform/vcl/FileGlyphs.h"

#include <QPainter>

namespace vcl::glyphs {

namespace {

// The coordinates below are written for this grid, 0 to 15, and do not scale with it.
constexpr int kSize = 16;

// Hard edges, as the 16-colour originals had; QImage needs no running application.
template <class Draw>
QImage Glyph(Draw draw)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so what a drawing leaves uncovered must be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p);
    return image;
}

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGray(128, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kYellow(255, 255, 0);
const QColor kOlive(128, 128, 0);
const QColor kLime(0, 255, 0);
const QColor kNavy(0, 0, 128);
const QColor kTeal(0, 128, 128);

// The box of a drive, with its light.
void DriveBox(QPainter& p, int top)
{
    p.setPen(kBlack);
    p.setBrush(kSilver);
    // With a one-pixel pen drawRect covers one pixel more each way than its size: columns 1 to 14
    // and rows top to top + 5. fillRect covers its exact size, so the light takes columns 11 and
    // 12.
    p.drawRect(1, top, 13, 5);
    p.setPen(kWhite);
    p.drawLine(2, top + 1, 13, top + 1);
    p.fillRect(11, top + 3, 2, 1, kLime);
}

QImage FixedDisk()
{
    return Glyph([](QPainter& p) { DriveBox(p, 6); });
}

QImage Removable()
{
    return Glyph([](QPainter& p) {
        DriveBox(p, 8);
        p.fillRect(3, 10, 7, 1, kBlack);  // the slot
        // DriveBox leaves a white pen behind, so the outline colour has to be set again.
        p.setPen(kBlack);
        p.setBrush(kNavy);                // a diskette half in the slot
        p.drawRect(4, 2, 6, 6);
        p.fillRect(6, 3, 3, 2, kSilver);
    });
}

QImage Remote()
{
    return Glyph([](QPainter& p) {
        DriveBox(p, 3);
        p.setPen(kBlack);
        p.drawLine(7, 9, 7, 12);   // the cable to the network
        p.drawLine(1, 13, 14, 13);
        // Drawn last, to cover the cable's lower end and the middle of the line.
        p.fillRect(6, 12, 3, 3, kTeal);
    });
}

QImage CdRom()
{
    return Glyph([](QPainter& p) {
        p.setPen(kBlack);
        p.setBrush(kSilver);
        p.drawEllipse(1, 1, 13, 13);
        p.setBrush(kWhite);
        // Without a pen the rectangle fills exactly 3 by 2 pixels and has no outline; the hole
        // needs the pen back.
        p.setPen(Qt::NoPen);
        p.drawRect(4, 4, 3, 2);     // the shine
        p.setPen(kBlack);
        p.setBrush(kWhite);
        p.drawEllipse(6, 6, 3, 3);  // the hole
    });
}

QImage RamDisk()
{
    return Glyph([](QPainter& p) {
        p.setPen(kBlack);
        p.setBrush(kGray);
        p.drawRect(2, 4, 11, 7);
        // Four pins, at x = 3, 6, 9 and 12. The body covers rows 4 to 11, so the pins in rows 2-3
        // and 12-13 touch its edges.
        for (int x = 3; x <= 12; x += 3) {  // the pins of the chip
            p.drawLine(x, 2, x, 3);
            p.drawLine(x, 12, x, 13);
        }
        p.fillRect(4, 6, 3, 3, kSilver);
    });
}

// The body goes over the lower part of the tab. The black pen stays set, and both folder pictures
// rely on it for their fronts.
void FolderBack(QPainter& p)
{
    p.setPen(kBlack);
    p.setBrush(kOlive);
    p.drawRect(1, 3, 5, 2);  // the tab
    p.drawRect(1, 4, 13, 9);
}

} // namespace

const QImage& DriveGlyph(win::DriveKind kind)
{
    // The first call draws all five, whichever kind is asked for.
    static const QImage fixed = FixedDisk(), removable = Removable(), remote = Remote(),
                        cdrom = CdRom(), ram = RamDisk();
    switch (kind) {
    case win::DriveKind::Removable: return removable;
    case win::DriveKind::Remote: return remote;
    case win::DriveKind::CdRom: return cdrom;
    case win::DriveKind::RamDisk: return ram;
    case win::DriveKind::Fixed: break;
    }
    // Also the answer for a value outside the listed kinds.
    return fixed;
}

const QImage& ClosedFolderGlyph()
{
    static const QImage image = Glyph([](QPainter& p) {
        FolderBack(p);
        p.setBrush(kYellow);
        p.drawRect(1, 5, 13, 8);
    });
    return image;
}

const QImage& OpenFolderGlyph()
{
    static const QImage image = Glyph([](QPainter& p) {
        FolderBack(p);
        p.fillRect(3, 5, 9, 3, kWhite);  // a sheet inside
        p.setBrush(kYellow);             // the front, tilted open
        // The top edge lies at row 8, just below the sheet's rows 5 to 7, and reaches the last
        // column, 15. drawPolygon closes the outline itself.
        const QPoint front[] = {{5, 8}, {15, 8}, {11, 13}, {1, 13}};
        p.drawPolygon(front, 4);
    });
    return image;
}

const QImage& DocumentGlyph()
{
    static const QImage image = Glyph([](QPainter& p) {
        p.setPen(kBlack);
        p.setBrush(kWhite);
        const QPoint page[] = {{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}};
        p.drawPolygon(page, 5);
        p.drawLine(10, 1, 10, 4);  // the folded corner
        p.drawLine(10, 4, 13, 4);
        p.setPen(kGray);
        // Four lines of text, at y = 6, 8, 10 and 12, starting below the folded corner.
        for (int y = 6; y <= 12; y += 2)
            p.drawLine(5, y, 11, y);
    });
    return image;
}

} // namespace vcl::glyphs
