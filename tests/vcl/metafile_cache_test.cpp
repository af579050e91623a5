// A metafile drawn through the pixels kept from its playbacks: every pixel as a fresh playback
// draws it, at any scroll position and over any backdrop, whether the paint or a worker drew the
// tile; played again only for tiles not kept, or when the picture, the size it is drawn at or
// the backdrop changes; tiles drawn ahead in the way the view moves, within the memory bound.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include <QPainter>

#include "platform/formats/WorkerPool.h"
#include "platform/vcl/MetafileCache.h"
#include "tests/formats/WmfBuilder.h"

namespace {

using wmfbuilder::rgb;

// 600 x 400 pixels (or any other size) of shapes, a hatched brush and lines in XOR, so that what
// lies beneath counts.
formats::WmfPicture Drawing(int width = 600, int height = 400)
{
    wmfbuilder::WmfBuilder b;
    b.placeable(0, 0, width, height, 96).setWindowOrg(0, 0).setWindowExt(width, height);
    b.createBrush(2, rgb(0, 0, 200), 3).selectObject(0).createPen(0, 3, rgb(200, 40, 0)).selectObject(1);
    b.ellipse(10, 10, width - 10, height - 10).rectangle(width / 6, height / 8, width - width / 6, height - height / 8);
    b.setRop2(7);  // R2_XORPEN
    for (int x = 0; x < width; x += 37)
        b.moveTo(x, 0).lineTo(width - x, height);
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
    for (int workers : {0, 3}) {
        formats::WorkerPool pool(workers);
        vcl::MetafileCache cache(pool);
        for (QRgb backdrop : {qRgb(192, 192, 192), qRgb(255, 255, 255), qRgb(192, 192, 192)}) {
            for (QPoint scroll : {QPoint(0, 0), QPoint(-7, -3), QPoint(-150, -100), QPoint(-300, -200), QPoint(-13, -190)}) {
                Surface played(backdrop), cached(backdrop);
                const QRect clip(0, 0, 300, 200);
                DrawShifted(played.image, scroll, clip, [&](QPainter& p) { picture.play(p, QRectF(target)); });
                DrawShifted(cached.image, scroll, clip, [&](QPainter& p) { cache.Draw(picture, p, target); });
                ASSERT_EQ(cached.image, played.image)
                    << workers << " workers, scrolled to " << scroll.x() << "," << scroll.y();
            }
        }
    }
}

TEST(MetafileCache, PlaysOnlyForPartsNotShownBefore)
{
    const formats::WmfPicture picture = Drawing();
    formats::WorkerPool none(0);  // nothing drawn ahead: each play is one the paint needed
    vcl::MetafileCache cache(none);
    auto scrollTo = [&](QPoint origin) {
        Surface surface(qRgb(192, 192, 192), {100, 100});  // each paint starts from the filled backdrop
        DrawShifted(surface.image, origin, surface.image.rect(), [&](QPainter& p) { cache.Draw(picture, p, {0, 0, 600, 400}); });
        return cache.Plays();
    };
    EXPECT_EQ(scrollTo({-250, -150}), 1);
    EXPECT_EQ(scrollTo({-260, -160}), 1);
    EXPECT_EQ(scrollTo({-10, -10}), 1);      // the same tile
    EXPECT_EQ(scrollTo({-500, -300}), 2);    // the tile not drawn yet
    EXPECT_EQ(scrollTo({-450, -250}), 2);
}

TEST(MetafileCache, PlaysAgainForAnotherSizeOrAnotherPicture)
{
    const formats::WmfPicture picture = Drawing();
    formats::WorkerPool none(0);
    vcl::MetafileCache cache(none);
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

// 1600 x 1100 pixels: four columns and three rows of tiles.
constexpr int kWide = 1600, kHigh = 1100;
constexpr std::uint64_t kTileBytes = 512 * 512 * 4;

// Paints a 300 x 200 view of the large drawing scrolled to origin, from a filled backdrop.
QImage ViewAt(vcl::MetafileCache& cache, const formats::WmfPicture& picture, QPoint origin)
{
    Surface surface(qRgb(192, 192, 192));
    DrawShifted(surface.image, -origin, surface.image.rect(), [&](QPainter& p) { cache.Draw(picture, p, {0, 0, kWide, kHigh}); });
    return surface.image;
}

QImage PlayedAt(const formats::WmfPicture& picture, QPoint origin)
{
    Surface surface(qRgb(192, 192, 192));
    DrawShifted(surface.image, -origin, surface.image.rect(), [&](QPainter& p) { picture.play(p, QRectF(0, 0, kWide, kHigh)); });
    return surface.image;
}

TEST(MetafileCache, WorkersDrawTheRestOnceTheViewMoves)
{
    const formats::WmfPicture picture = Drawing(kWide, kHigh);
    formats::WorkerPool pool(3);
    vcl::MetafileCache cache(pool);
    ViewAt(cache, picture, {0, 0});
    cache.WaitUntilIdle();
    // A view that has not moved, as the preview: the tile shown and those beside it.
    EXPECT_EQ(cache.Plays(), 4);
    ViewAt(cache, picture, {0, 30});
    cache.WaitUntilIdle();
    EXPECT_EQ(cache.Plays(), 12);
    EXPECT_EQ(cache.Bytes(), std::uint64_t(kWide) * kHigh * 4);
    for (QPoint origin : {QPoint(1300, 900), QPoint(700, 500), QPoint(0, 0)})
        EXPECT_EQ(ViewAt(cache, picture, origin), PlayedAt(picture, origin)) << origin.x() << "," << origin.y();
    EXPECT_EQ(cache.Plays(), 12);  // every paint from kept tiles
}

TEST(MetafileCache, KeepsNoMoreTilesThanTheMemoryBoundBesidesThoseShown)
{
    const formats::WmfPicture picture = Drawing(kWide, kHigh);
    formats::WorkerPool pool(3);
    vcl::MetafileCache cache(pool, 3 * kTileBytes);
    // A view across four tiles: all four are kept, though they pass the bound.
    ViewAt(cache, picture, {400, 400});
    ViewAt(cache, picture, {410, 420});
    cache.WaitUntilIdle();
    EXPECT_EQ(cache.Bytes(), 4 * kTileBytes);
    const int plays = cache.Plays();
    EXPECT_EQ(ViewAt(cache, picture, {410, 420}), PlayedAt(picture, {410, 420}));
    EXPECT_EQ(cache.Plays(), plays);
    // Moved into one tile: that one and the two nearest ahead of it.
    ViewAt(cache, picture, {1030, 530});
    cache.WaitUntilIdle();
    EXPECT_LE(cache.Bytes(), 3 * kTileBytes);
    EXPECT_EQ(ViewAt(cache, picture, {1030, 530}), PlayedAt(picture, {1030, 530}));
}

TEST(MetafileCache, GoesWhileItsWorkersDrawWithoutWaitingForTheRest)
{
    const formats::WmfPicture picture = Drawing(kWide, kHigh);
    formats::WorkerPool pool(3);
    for (int round = 0; round < 20; ++round) {
        auto cache = std::make_unique<vcl::MetafileCache>(pool);
        ViewAt(*cache, picture, {0, 0});
        ViewAt(*cache, picture, {0, 10 + round});  // the workers start on the other tiles
        if (round % 2)
            cache->Clear();
        cache.reset();
    }
    vcl::MetafileCache cache(pool);
    EXPECT_EQ(ViewAt(cache, picture, {520, 300}), PlayedAt(picture, {520, 300}));
}

TEST(TilesNearestFirst, ShownFirstThenAheadThenBesideThenBehind)
{
    const QSize grid(5, 5);
    const QRect shown(1, 1, 2, 1);  // columns 1 and 2 of row 1
    struct Case {
        QPoint direction;
        std::vector<QPoint> first;  // the order's start
    };
    const Case cases[] = {
        {{0, 1}, {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}}},   // down: the rows below
        {{0, -1}, {{1, 1}, {2, 1}, {1, 0}, {2, 0}, {0, 1}, {3, 1}}},  // up: the row above, then beside
        {{1, 0}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 0}, {2, 0}}},   // right: the tiles to the right
        {{0, 0}, {{1, 1}, {2, 1}, {1, 0}, {2, 0}, {0, 1}, {3, 1}}},   // not moved: the sides, then corners
    };
    for (const Case& c : cases) {
        const std::vector<QPoint> order = vcl::TilesNearestFirst(grid, shown, c.direction);
        ASSERT_EQ(order.size(), 25u);
        std::set<std::pair<int, int>> distinct;
        for (QPoint p : order)
            distinct.insert({p.x(), p.y()});
        EXPECT_EQ(distinct.size(), 25u);
        EXPECT_EQ(std::vector<QPoint>(order.begin(), order.begin() + std::ptrdiff_t(c.first.size())), c.first)
            << "direction " << c.direction.x() << "," << c.direction.y();
    }
}

} // namespace
