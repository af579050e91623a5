// A large metafile drawn in tiles that each play the state records and only the drawings that
// reach them: every pixel as a whole playback draws it, whatever reaches across tiles (wide pens,
// text and its overhang, lines that carry the current position on, clips, saved states), at the
// natural size and at others; and tiles that a move or a close leaves behind stop, never kept
// half drawn.
#include <gtest/gtest.h>

#include <string>

#include <QPainter>

#include "platform/formats/CancelToken.h"
#include "platform/formats/WmfRecordIndex.h"
#include "platform/formats/WorkerPool.h"
#include "platform/vcl/MetafileCache.h"
#include "tests/formats/WmfBuilder.h"

namespace {

using wmfbuilder::rgb;
constexpr int kWide = 2100, kHigh = 1300;

// Figures of every kind across the tiles' edges, so that what each tile leaves out would show.
formats::WmfPicture Busy()
{
    wmfbuilder::WmfBuilder b;
    b.placeable(0, 0, kWide, kHigh, 96).setWindowOrg(0, 0).setWindowExt(kWide, kHigh);
    b.createPen(0, 1, rgb(0, 0, 0)).createPen(0, 23, rgb(0, 90, 160)).createBrush(0, rgb(210, 200, 90))
        .createBrush(2, rgb(150, 0, 40), 5).createFont(-37, "Liberation Serif", 700).createFont(-15, "Liberation Sans", 400);
    b.selectObject(0).selectObject(2).selectObject(4);
    std::uint32_t state = 7;
    auto next = [&](int range) { return int((state = state * 1664525u + 1013904223u) >> 8) % range; };
    for (int i = 0; i < 160; ++i) {
        const int x = next(kWide), y = next(kHigh), w = 20 + next(300), h = 20 + next(200);
        switch (i % 10) {
        case 0: b.rectangle(x, y, x + w, y + h); break;
        case 1: b.ellipse(x, y, x + w, y + h); break;
        case 2: b.selectObject(1).polyline({x, y, x + w, y + h / 3, x - w / 2, y + h}).selectObject(0); break;
        case 3: b.lineTo(x, y); break;  // each line from where the last one ended
        case 4: b.selectObject(3).pie(x, y, x + w, y + h, x, y, x + w, y + h / 2).selectObject(2); break;
        case 5: b.textOut(x, y, "Tiles of text " + std::to_string(i)); break;
        case 6: b.patBlt(x, y, w, h, 0x005A0049); break;  // PATINVERT
        case 7: b.saveDC().moveTo(x, y).intersectClipRect(x - 90, y - 90, x + 400, y + 300).restoreDC(-1); break;
        case 8: b.selectObject(5).setTextAlign(1).textOut(0, 0, "moved on").setTextAlign(0).selectObject(4); break;  // TA_UPDATECP
        default: b.setPixel(x, y, rgb(255, 0, 0)).roundRect(x, y, x + w, y + h, 40, 30); break;
        }
    }
    // A Symbol glyph larger than the glyphs kept as images, across a tile's edge.
    b.createFont(-1300, "Symbol").selectObject(6).textOut(400, 100, "p").selectObject(4);
    b.setRop2(7).selectObject(1);  // R2_XORPEN, the wide pen
    for (int x = 0; x < kWide; x += 211)
        b.moveTo(x, 0).lineTo(kWide - x, kHigh);
    auto parsed = formats::WmfPicture::parse(b.build());
    EXPECT_FALSE(parsed.isError());
    return parsed.release();
}

QImage Whole(const formats::WmfPicture& picture, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(192, 192, 192));
    QPainter p(&image);
    picture.play(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// Every tile at once, through the cache as a view of the whole picture would draw them.
QImage Tiled(const formats::WmfPicture& picture, QSize size, formats::WorkerPool& pool)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(192, 192, 192));
    vcl::MetafileCache cache(pool);
    QPainter p(&image);
    cache.Draw(picture, p, QRect(QPoint(0, 0), size));
    return image;
}

TEST(MetafileParts, EachTilePlaysWhatReachesItAndDrawsWhatAWholePlaybackDraws)
{
    const formats::WmfPicture picture = Busy();
    formats::WorkerPool pool(3);
    // The natural size, from the index made while parsing; others from one made for them.
    for (QSize size : {QSize(kWide, kHigh), QSize(2731, 1690), QSize(1533, 949)}) {
        ASSERT_NE(picture.index(size), nullptr) << size.width();
        EXPECT_EQ(Tiled(picture, size, pool), Whole(picture, size)) << size.width() << " x " << size.height();
    }
}

TEST(MetafileParts, APartPlaysTheStateAndOnlyTheDrawingsNearIt)
{
    wmfbuilder::WmfBuilder b;
    b.placeable(0, 0, 4000, 4000, 96).setWindowOrg(0, 0).setWindowExt(4000, 4000);
    b.createPen(0, 1, rgb(0, 0, 0)).selectObject(0);  // records 2 to 3
    for (int i = 0; i < 300; ++i)
        b.rectangle(3500, 3500, 3510, 3510);       // records 4 to 303, far away
    b.rectangle(10, 10, 20, 20).moveTo(0, 0);     // 304 near, 305 state
    b.rectangle(-900, -900, 5000, 5000);         // 306 over everything
    auto parsed = formats::WmfPicture::parse(b.build());
    ASSERT_FALSE(parsed.isError());
    const auto index = parsed.value().index(QSize(4000, 4000));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->recordsFor(QRect(0, 0, 512, 512)), (std::vector<std::uint32_t>{0, 1, 2, 3, 304, 305, 306}));
    EXPECT_EQ(index->recordsFor(QRect(3072, 3072, 512, 512)).size(), 4u + 300u + 2u);
}

TEST(MetafileParts, ACancelledPlaybackStopsAndSaysSo)
{
    const formats::WmfPicture picture = Busy();
    QImage image(kWide, kHigh, QImage::Format_RGB32);
    image.fill(qRgb(192, 192, 192));
    const QImage before = image;
    formats::CancelToken cancel;
    cancel.cancel();
    QPainter p(&image);
    EXPECT_FALSE(picture.play(p, QRectF(0, 0, kWide, kHigh), nullptr, &cancel));
    p.end();
    EXPECT_EQ(image, before);
    formats::CancelToken open;
    QPainter again(&image);
    EXPECT_TRUE(picture.play(again, QRectF(0, 0, kWide, kHigh), nullptr, &open));
}

// The workers draw ahead; the view jumps away and back, or goes, while they draw: the tiles they
// were told to drop are never shown half drawn.
TEST(MetafileParts, TilesLeftWhileDrawingAreDrawnAfreshWhenWantedAgain)
{
    const formats::WmfPicture picture = Busy();
    const QSize size(kWide, kHigh);
    const QImage whole = Whole(picture, size);
    formats::WorkerPool pool(3);
    auto viewAt = [&](vcl::MetafileCache& cache, QPoint origin) {
        QImage view(300, 200, QImage::Format_RGB32);
        view.fill(qRgb(192, 192, 192));
        QPainter p(&view);
        p.translate(-origin);
        cache.Draw(picture, p, QRect(QPoint(0, 0), size));
        return view;
    };
    for (int round = 0; round < 6; ++round) {
        vcl::MetafileCache cache(pool);
        viewAt(cache, {0, 0});
        viewAt(cache, {0, 20 + round});        // the workers start on the tiles ahead
        viewAt(cache, {1750, 1050});           // and are told to stop most of them
        cache.WaitUntilIdle();
        for (QPoint origin : {QPoint(0, 0), QPoint(700, 600), QPoint(1750, 1050)})
            ASSERT_EQ(viewAt(cache, origin), whole.copy(QRect(origin, QSize(300, 200)))) << round;
    }
}

} // namespace
