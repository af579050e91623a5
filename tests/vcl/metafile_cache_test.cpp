// A metafile drawn through the pixels kept from its last playback: every pixel as a fresh
// playback draws it, at any scroll position and over any backdrop, and played again only when
// the picture, the size it is drawn at or the backdrop changes.
#include <gtest/gtest.h>

#include <QPainter>

#include "platform/vcl/MetafileCache.h"
#include "tests/formats/WmfBuilder.h"

namespace {

using wmfbuilder::rgb;

// 600 x 400 pixels of shapes, a hatched brush and lines in XOR, so that what lies beneath counts.
formats::WmfPicture Drawing()
{
    wmfbuilder::WmfBuilder b;
    b.placeable(0, 0, 600, 400, 96).setWindowOrg(0, 0).setWindowExt(600, 400);
    b.createBrush(2, rgb(0, 0, 200), 3).selectObject(0).createPen(0, 3, rgb(200, 40, 0)).selectObject(1);
    b.ellipse(10, 10, 590, 390).rectangle(100, 50, 500, 350);
    b.setRop2(7);  // R2_XORPEN
    for (int x = 0; x < 600; x += 37)
        b.moveTo(x, 0).lineTo(600 - x, 400);
    auto parsed = formats::WmfPicture::parse(b.build());
    EXPECT_FALSE(parsed.isError());
    return parsed.release();
}

struct Surface {
    QImage image;
    explicit Surface(QRgb backdrop, QSize size = {300, 200}) : image(size, QImage::Format_RGB32) { image.fill(backdrop); }
};

// Draws the way the controls do: a painter shifted to the control's origin and clipped to what
// shows of it.
template <class DrawFn>
void DrawShifted(QImage& surface, QPoint origin, const QRect& clip, DrawFn draw)
{
    QPainter p(&surface);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(clip);
    p.translate(origin);
    draw(p);
}

TEST(MetafileCache, DrawsWhatAFreshPlaybackDrawsAtEveryScrollPosition)
{
    const formats::WmfPicture picture = Drawing();
    const QRect target(0, 0, 600, 400);
    vcl::MetafileCache cache;
    for (QRgb backdrop : {qRgb(192, 192, 192), qRgb(255, 255, 255), qRgb(192, 192, 192)}) {
        for (QPoint scroll : {QPoint(0, 0), QPoint(-7, -3), QPoint(-150, -100), QPoint(-300, -200), QPoint(-13, -190)}) {
            Surface played(backdrop), cached(backdrop);
            const QRect clip(0, 0, 300, 200);
            DrawShifted(played.image, scroll, clip, [&](QPainter& p) { picture.play(p, QRectF(target)); });
            DrawShifted(cached.image, scroll, clip, [&](QPainter& p) { cache.Draw(picture, p, target); });
            ASSERT_EQ(cached.image, played.image) << "scrolled to " << scroll.x() << "," << scroll.y();
        }
    }
}

TEST(MetafileCache, PlaysOnlyForPartsNotShownBefore)
{
    const formats::WmfPicture picture = Drawing();
    vcl::MetafileCache cache;
    auto scrollTo = [&](QPoint origin) {
        Surface surface(qRgb(192, 192, 192), {100, 100});  // each paint starts from the filled backdrop
        DrawShifted(surface.image, origin, surface.image.rect(), [&](QPainter& p) { cache.Draw(picture, p, {0, 0, 600, 400}); });
        return cache.Plays();
    };
    EXPECT_EQ(scrollTo({-250, -150}), 1);
    EXPECT_EQ(scrollTo({-260, -160}), 1);
    EXPECT_EQ(scrollTo({-10, -10}), 1);      // the same tile
    EXPECT_EQ(scrollTo({-500, -300}), 2);    // tiles not drawn yet: one playback for all of them
    EXPECT_EQ(scrollTo({-450, -250}), 2);
}

TEST(MetafileCache, PlaysAgainForAnotherSizeOrAnotherPicture)
{
    const formats::WmfPicture picture = Drawing();
    vcl::MetafileCache cache;
    int plays = 0;
    for (QSize size : {QSize(600, 400), QSize(300, 200), QSize(600, 400)}) {
        Surface played(qRgb(0, 128, 0)), cached(qRgb(0, 128, 0));
        const QRect target(QPoint(0, 0), size);
        DrawShifted(played.image, {}, played.image.rect(), [&](QPainter& p) { picture.play(p, QRectF(target)); });
        DrawShifted(cached.image, {}, cached.image.rect(), [&](QPainter& p) { cache.Draw(picture, p, target); });
        EXPECT_EQ(cached.image, played.image) << size.width() << " x " << size.height();
        EXPECT_EQ(cache.Plays(), ++plays);
    }
    // A picture loaded anew clears what was kept.
    cache.Clear();
    Surface surface(qRgb(0, 128, 0));
    DrawShifted(surface.image, {}, surface.image.rect(), [&](QPainter& p) { cache.Draw(picture, p, {0, 0, 600, 400}); });
    EXPECT_EQ(cache.Plays(), ++plays);
}

TEST(MetafileCache, OverAnUnevenBackdropPlaysAsBefore)
{
    const formats::WmfPicture picture = Drawing();
    vcl::MetafileCache cache;
    Surface played(qRgb(192, 192, 192)), cached(qRgb(192, 192, 192));
    for (QImage* image : {&played.image, &cached.image}) {
        QPainter p(image);
        p.fillRect(40, 0, 30, 200, QColor(10, 20, 30));
    }
    DrawShifted(played.image, {}, played.image.rect(), [&](QPainter& p) { picture.play(p, QRectF(0, 0, 600, 400)); });
    DrawShifted(cached.image, {}, cached.image.rect(), [&](QPainter& p) { cache.Draw(picture, p, {0, 0, 600, 400}); });
    EXPECT_EQ(cached.image, played.image);
}

} // namespace
