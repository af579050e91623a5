// One parsed metafile played on several threads at once, as the view's workers draw its tiles:
// every thread draws what a playback on its own draws, text, bitmaps and patterns included.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <QImage>
#include <QPainter>

#include "formats/WmfBuilder.h"
#include "platform/formats/Wmf.h"

namespace {

using wmfbuilder::rgb;

// 600 x 400 pixels of what a playback keeps or makes per picture: fonts, decoded bitmaps, a DIB
// pattern brush, a clip region, a hatched brush.
formats::WmfPicture Everything()
{
    std::vector<std::uint32_t> checker(8 * 8);
    for (int i = 0; i < 64; ++i)
        checker[std::size_t(i)] = ((i / 8 + i % 8) % 2) ? 0xFF0000 : 0x00FF00;
    const wmfbuilder::Bytes pattern = wmfbuilder::dib24(8, 8, checker);
    wmfbuilder::WmfBuilder b;
    b.placeable(0, 0, 600, 400, 96).setWindowOrg(0, 0).setWindowExt(600, 400);
    b.createDibPatternBrush(pattern).selectObject(0).rectangle(20, 20, 300, 200);
    b.stretchDib(300, 20, 280, 180, 0, 0, 8, 8, pattern);
    b.createBrush(2, rgb(0, 0, 200), 3).selectObject(1).ellipse(40, 220, 560, 390);
    b.createRegion({{100, 250, 500, 300}}).selectClipRegion(2);
    for (int size : {-12, -20, -33}) {
        b.createFont(size, "Times New Roman", 700).selectObject(3);
        b.setTextColor(rgb(0, 90, 0)).textOut(60, 240 - size * 2, "Tiles drawn on many threads");
        b.deleteObject(3);
    }
    auto parsed = formats::WmfPicture::parse(b.build());
    EXPECT_FALSE(parsed.isError()) << (parsed.isError() ? parsed.error().message() : "");
    return parsed.release();
}

// The picture at natural size, clipped to part, over white.
QImage Played(const formats::WmfPicture& picture, const QRect& part)
{
    QImage image(picture.width(), picture.height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(part);
    picture.play(painter, QRectF(image.rect()));
    return image;
}

TEST(WmfThreads, EveryThreadDrawsWhatOnePlaybackDraws)
{
    const formats::WmfPicture picture = Everything();
    const std::vector<QRect> parts = {{0, 0, 600, 400}, {0, 0, 300, 200}, {300, 0, 300, 200},
                                      {0, 200, 300, 200}, {300, 200, 300, 200}, {150, 100, 300, 200}};
    std::vector<QImage> alone;
    for (const QRect& part : parts)
        alone.push_back(Played(picture, part));
    for (int round = 0; round < 3; ++round) {
        std::vector<QImage> together(parts.size() * 2);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < together.size(); ++i)
            threads.emplace_back([&, i] { together[i] = Played(picture, parts[i % parts.size()]); });
        for (std::thread& t : threads)
            t.join();
        for (std::size_t i = 0; i < together.size(); ++i)
            ASSERT_EQ(together[i], alone[i % parts.size()]) << "round " << round << ", thread " << i;
    }
}

} // namespace
