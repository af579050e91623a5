// Writes the pictures the end-to-end tests browse: a bitmap, an icon and a metafile.
//   make_pictures DIR
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

void Put16(std::string& out, std::uint16_t v) { out += char(v & 0xFF); out += char(v >> 8); }
void Put32(std::string& out, std::uint32_t v) { Put16(out, v & 0xFFFF); Put16(out, v >> 16); }

// A 400 x 300 placeable metafile: a red rectangle with a blue ellipse inside, on a window of the
// same size.
std::string Metafile()
{
    std::vector<std::vector<std::uint16_t>> records = {
        {0x020B, 0, 0},                 // SetWindowOrg(y, x)
        {0x020C, 300, 400},             // SetWindowExt(y, x)
        {0x02FC, 0, 0x00FF, 0x0000, 0}, // CreateBrushIndirect: solid red
        {0x012D, 0},                    // SelectObject(0)
        {0x041B, 250, 350, 50, 50},     // Rectangle(bottom, right, top, left)
        {0x02FC, 0, 0x0000, 0x00FF, 0}, // CreateBrushIndirect: solid blue
        {0x012D, 1},                    // SelectObject(1)
        {0x0418, 200, 300, 100, 100},   // Ellipse(bottom, right, top, left)
        {0x0000},                       // EOF
    };
    std::string body;
    std::uint32_t words = 9, maxRecord = 0;
    for (const auto& r : records) {
        const std::uint32_t size = static_cast<std::uint32_t>(r.size()) + 2;
        words += size;
        maxRecord = std::max(maxRecord, size);
        Put32(body, size);
        for (std::uint16_t w : r)
            Put16(body, w);
    }
    std::string out;
    const std::uint16_t placeable[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 400, 300, 96, 0, 0};
    std::uint16_t checksum = 0;
    for (std::uint16_t w : placeable) {
        Put16(out, w);
        checksum ^= w;
    }
    Put16(out, checksum);
    Put16(out, 1);       // memory metafile
    Put16(out, 9);       // header words
    Put16(out, 0x0300);  // version
    Put32(out, words);
    Put16(out, 2);       // objects
    Put32(out, maxRecord);
    Put16(out, 0);
    return out + body;
}

// A 32 x 32 icon of 32-bit pixels: a green disc; the corners are transparent.
std::string Icon()
{
    std::string dib;
    Put32(dib, 40);
    Put32(dib, 32);
    Put32(dib, 64);
    Put16(dib, 1);
    Put16(dib, 32);
    for (int i = 0; i < 6; ++i)
        Put32(dib, 0);
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = (x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) < 15 * 15;
            Put32(dib, inside ? 0xFF20A040u : 0x00000000u);
        }
    for (int y = 31; y >= 0; --y)
        for (int b = 0; b < 4; ++b) {
            unsigned char bits = 0;
            for (int i = 0; i < 8; ++i) {
                const int x = b * 8 + i;
                const bool inside = (x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) < 15 * 15;
                if (!inside)
                    bits |= static_cast<unsigned char>(0x80 >> i);
            }
            dib += char(bits);
        }
    std::string out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out += char(32);
    out += char(32);
    out += char(0);
    out += char(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<std::uint32_t>(dib.size()));
    Put32(out, 22);
    return out + dib;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures DIR\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const std::string dir = argv[1];
    QImage bird(640, 480, QImage::Format_RGB32);
    QPainter p(&bird);
    for (int y = 0; y < 480; ++y)
        p.fillRect(0, y, 640, 1, QColor::fromHsv((y * 300) / 480, 200, 230));
    p.setBrush(Qt::yellow);
    p.drawEllipse(QPoint(320, 240), 120, 90);
    p.end();
    if (!bird.save(QString::fromStdString(dir + "/bird.bmp"), "BMP"))
        return 1;
    std::ofstream(dir + "/ball.ico", std::ios::binary) << Icon();
    std::ofstream(dir + "/shapes.wmf", std::ios::binary) << Metafile();
    return 0;
}
