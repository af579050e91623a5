// Graphic controls on their parent's surface: stacking, hit-testing, and what the shapes, the
// bevel and the image draw.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/vcl/ExtCtrls.h"
#include "support/FormTestKit.h"

namespace {

using testkit::DescribedForm;

// Lower covers 10 to 69 in both directions, Upper 40 to 99 and Cover 90 to 139, so Lower and Upper
// share the square 40 to 69, and Upper and Cover the square 90 to 99. The pens are clear so that
// no outline colour turns up at a probed point. Upper has no mouse handler, which the click tests
// depend on.
constexpr const char* kOverlap = R"(
object Form: TForm
  ClientWidth = 200
  ClientHeight = 150
  Color = clSilver
  object Lower: TShape
    Left = 10
    Top = 10
    Width = 60
    Height = 60
    Brush.Color = clRed
    Pen.Style = psClear
    OnMouseDown = LowerMouseDown
  end
  object Upper: TShape
    Left = 40
    Top = 40
    Width = 60
    Height = 60
    Brush.Color = clBlue
    Pen.Style = psClear
  end
  object Cover: TPanel
    Left = 90
    Top = 90
    Width = 50
    Height = 50
    Color = clLime
    BevelOuter = bvNone
  end
end
)";

class Overlap : public ::testing::Test {
protected:
    Overlap()
        : form(kOverlap, [this](DescribedForm& f) {
              // The name has to match the one that OnMouseDown gives in kOverlap. Each press that
              // reaches Lower adds one entry to hits.
              f.RegisterHandler("LowerMouseDown", vcl::TMouseEvent([this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int x, int y) {
                  hits.push_back({x, y});
              }));
          })
    {
        // Shown in the body, when hits has been constructed as well.
        form.ShowOnScreen();
    }
    // Declared before hits, so it is constructed first and destroyed last. The handler writes to
    // hits and may therefore run only between the two, not while the form is being built or torn
    // down.
    DescribedForm form;
    std::vector<vcl::TPoint> hits;
};

TEST_F(Overlap, TheLaterShapeIsPaintedOverTheEarlierAndWindowedControlsOverBoth)
{
    // The points lie, in turn, in Lower alone, in Lower and Upper, in Upper and Cover, and on the
    // bare form.
    const QImage shot = testkit::Snapshot(form);
    EXPECT_EQ(testkit::PixelOf(shot, 20, 20), vcl::clRed);
    EXPECT_EQ(testkit::PixelOf(shot, 50, 50), vcl::clBlue);
    EXPECT_EQ(testkit::PixelOf(shot, 95, 95), vcl::clLime);
    EXPECT_EQ(testkit::PixelOf(shot, 150, 20), vcl::clSilver);
}

TEST_F(Overlap, AClickGoesToTheTopmostShapeEvenWhenOnlyTheOneBeneathHasAHandler)
{
    auto& lower = form.Get<vcl::TShape>("Lower");
    // Lower starts at 10, so this is the form's point (50, 50). Upper takes the press although it
    // has nothing to run, and does not pass it down to Lower.
    testkit::Click(lower, 40, 40);  // inside Upper as well
    EXPECT_TRUE(hits.empty());
    testkit::Click(lower, 5, 7);
    // Stops the test here if there is no entry, since hits[0] is read next.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].X, 5);  // in the shape's own coordinates
    EXPECT_EQ(hits[0].Y, 7);
}

TEST_F(Overlap, ADisabledOrHiddenShapeLetsTheClickThrough)
{
    auto& lower = form.Get<vcl::TShape>("Lower");
    auto& upper = form.Get<vcl::TShape>("Upper");
    upper.SetEnabled(false);
    testkit::Click(lower, 40, 40);
    EXPECT_EQ(hits.size(), 1u);
    // Enabled again before it is hidden, so that the second hit can only come from its being
    // invisible. The hits add up: one from the first click, two after the second.
    upper.SetEnabled(true);
    upper.SetVisible(false);
    testkit::Click(lower, 40, 40);
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_EQ(testkit::Pixel(lower, 40, 40), vcl::clRed);
}

TEST(Shape, ChangesOfBrushAndPenShowAtOnceAndSquaresSitInTheMiddle)
{
    DescribedForm form(R"(
object Form: TForm
  ClientWidth = 200
  ClientHeight = 100
  Color = clSilver
  object Square: TShape
    Left = 0
    Top = 0
    Width = 100
    Height = 40
    Shape = stSquare
    Brush.Color = clMaroon
  end
end
)");
    form.ShowOnScreen();
    auto& square = form.Get<vcl::TShape>("Square");
    // The shape takes the shorter side, 40, and is offset by (100 - 40) / 2 = 30, which gives
    // columns 30 to 69 and rows 0 to 39. The form text names no pen, so the black outline is the
    // default one.
    QImage shot = testkit::Snapshot(square);
    // A 40 x 40 square, centred: black outline at x = 30 and 69, maroon inside, silver around.
    EXPECT_EQ(testkit::PixelOf(shot, 29, 20), vcl::clSilver);
    EXPECT_EQ(testkit::PixelOf(shot, 30, 20), vcl::clBlack);
    EXPECT_EQ(testkit::PixelOf(shot, 31, 20), vcl::clMaroon);
    EXPECT_EQ(testkit::PixelOf(shot, 69, 20), vcl::clBlack);
    EXPECT_EQ(testkit::PixelOf(shot, 70, 20), vcl::clSilver);
    EXPECT_EQ(testkit::PixelOf(shot, 50, 0), vcl::clBlack);
    EXPECT_EQ(testkit::PixelOf(shot, 50, 39), vcl::clBlack);

    square.Brush().SetColor(vcl::clTeal);
    square.Pen().SetColor(vcl::clYellow);
    // An earlier snapshot does not follow the control, so a new one is taken after the changes.
    // The test itself asks for no repaint in between.
    shot = testkit::Snapshot(square);
    EXPECT_EQ(testkit::PixelOf(shot, 50, 20), vcl::clTeal);
    EXPECT_EQ(testkit::PixelOf(shot, 30, 20), vcl::clYellow);
    // With a clear brush the inside of the square shows the form's silver.
    square.Brush().SetStyle(vcl::bsClear);
    EXPECT_EQ(testkit::Pixel(square, 50, 20), vcl::clSilver);
}

TEST(Bevel, TheDefaultIsALoweredBox)
{
    DescribedForm form(R"(
object Form: TForm
  ClientWidth = 100
  ClientHeight = 100
  Color = clSilver
  object Bevel1: TBevel
    Left = 10
    Top = 10
    Width = 50
    Height = 30
  end
end
)");
    form.ShowOnScreen();
    // The bevel is 50 x 30, so its last column is 49 and its last row 29. The form text sets
    // neither shape nor style: dark top and left edges with white right and bottom ones are what
    // the defaults must give.
    const QImage shot = testkit::Snapshot(form.Get<vcl::TBevel>("Bevel1"));
    const vcl::TColor grey = 0x808080;
    EXPECT_EQ(testkit::PixelOf(shot, 0, 0), grey);
    EXPECT_EQ(testkit::PixelOf(shot, 25, 0), grey);
    EXPECT_EQ(testkit::PixelOf(shot, 0, 29), grey);  // the bottom-left corner belongs to the dark edge
    // The top-right corner belongs to the white edge, the counterpart of the bottom-left one.
    EXPECT_EQ(testkit::PixelOf(shot, 49, 0), vcl::clWhite);
    EXPECT_EQ(testkit::PixelOf(shot, 49, 29), vcl::clWhite);
    EXPECT_EQ(testkit::PixelOf(shot, 25, 29), vcl::clWhite);
    EXPECT_EQ(testkit::PixelOf(shot, 25, 15), vcl::clSilver);  // the inside is not painted
}

// ---------------------------------------------------------------- TImage

// A picture whose every pixel tells where it lies: red = x, green = y (modulo 256).
std::unique_ptr<vcl::TBitmap> Gradient(int width, int height)
{
    auto bitmap = std::make_unique<vcl::TBitmap>();
    QImage image(width, height, QImage::Format_RGB32);
    // Beyond 255 the values start again: x = 300 gives red 44. The constant blue of 0x40 keeps
    // every pixel distinct from the silver form, whatever its red and green.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 0x40));
    bitmap->SetImage(image);
    return bitmap;
}

// The image covers columns 20 to 119 and rows 30 to 109 of the form. It has no picture here; the
// tests that need one set it.
constexpr const char* kImageForm = R"(
object Form: TForm
  ClientWidth = 200
  ClientHeight = 200
  Color = clSilver
  object Image1: TImage
    Left = 20
    Top = 30
    Width = 100
    Height = 80
  end
end
)";

TEST(Image, PaintsThePictureCentredTopLeftOrStretched)
{
    DescribedForm form(kImageForm);
    form.ShowOnScreen();
    auto& image = form.Get<vcl::TImage>("Image1");
    image.Picture().SetGraphic(Gradient(301, 201));

    // Centred: the middle part of the larger picture, cut at the control's edges.
    image.SetCenter(true);
    QImage shot = testkit::Snapshot(image);
    // Whole-number division: dx = 201 / 2 = 100 and dy = 121 / 2 = 60, so the odd pixel left over
    // falls to the right and bottom. The control's (0, 0) shows the picture's (100, 60), and (99,
    // 79) shows (199, 139), still below 256.
    const int dx = (301 - 100) / 2, dy = (201 - 80) / 2;
    for (const auto& [x, y] : {std::pair{0, 0}, {99, 79}, {50, 40}}) {
        SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
        EXPECT_EQ(testkit::PixelOf(shot, x, y), vcl::RGB(x + dx, y + dy, 0x40));
    }
    // Nothing is painted outside the control.
    EXPECT_EQ(testkit::Pixel(form, 19, 29), vcl::clSilver);
    // This pixel and the one before touch the control's corners diagonally from outside. The
    // centred picture would reach both if it were not cut.
    EXPECT_EQ(testkit::Pixel(form, 120, 110), vcl::clSilver);

    // Without centring there is no offset: a point of the control shows the same point of the
    // picture.
    image.SetCenter(false);
    EXPECT_EQ(testkit::Pixel(image, 10, 20), vcl::RGB(10, 20, 0x40));

    image.SetStretch(true);
    // 50 x 40 stretched to 100 x 80 doubles each side, so the control's last pixel (99, 79) shows
    // the picture's last, (49, 39).
    image.Picture().SetGraphic(Gradient(50, 40));
    shot = testkit::Snapshot(image);
    EXPECT_EQ(testkit::PixelOf(shot, 0, 0), vcl::RGB(0, 0, 0x40));
    EXPECT_EQ(testkit::PixelOf(shot, 99, 79), vcl::RGB(49, 39, 0x40));
}

TEST(Image, ASmallCentredPictureShowsTheParentAroundItAndAutoSizeFitsTheControl)
{
    DescribedForm form(kImageForm);
    form.ShowOnScreen();
    auto& image = form.Get<vcl::TImage>("Image1");
    image.SetCenter(true);
    image.Picture().SetGraphic(Gradient(20, 10));
    const QImage shot = testkit::Snapshot(image);
    // The offset is (100 - 20) / 2 = 40 across and (80 - 10) / 2 = 35 down. The picture fills
    // columns 40 to 59 and rows 35 to 44, and the next two points lie just outside it.
    EXPECT_EQ(testkit::PixelOf(shot, 40, 35), vcl::RGB(0, 0, 0x40));
    EXPECT_EQ(testkit::PixelOf(shot, 39, 35), vcl::clSilver);
    EXPECT_EQ(testkit::PixelOf(shot, 60, 45), vcl::clSilver);

    image.SetAutoSize(true);
    // Left and Top stay at 20 and 30. Right and bottom are one past the last pixel: 20 + 20 and 30
    // + 10.
    EXPECT_EQ(image.BoundsRect(), vcl::Rect(20, 30, 40, 40));
}

TEST(Image, ATransparentBitmapShowsWhatLiesBeneathWhereItHasItsBottomLeftColour)
{
    DescribedForm form(kImageForm);
    form.ShowOnScreen();
    auto& image = form.Get<vcl::TImage>("Image1");
    auto bitmap = std::make_unique<vcl::TBitmap>();
    QImage pixels(4, 4, QImage::Format_RGB32);
    // Every pixel but (1, 1) gets this colour, the bottom-left one included, which is the one that
    // decides what becomes transparent.
    pixels.fill(qRgb(0xFF, 0, 0xFF));
    pixels.setPixel(1, 1, qRgb(0, 0, 0xFF));
    bitmap->SetImage(pixels);
    image.Picture().SetGraphic(std::move(bitmap));
    EXPECT_EQ(testkit::Pixel(image, 0, 0), vcl::clFuchsia);

    image.SetTransparent(true);
    const QImage shot = testkit::Snapshot(image);
    EXPECT_EQ(testkit::PixelOf(shot, 0, 0), vcl::clSilver);
    EXPECT_EQ(testkit::PixelOf(shot, 1, 1), vcl::clBlue);
}

TEST(Image, AnIconsTransparentPartsShowTheParentBeneath)
{
    QFile file(QStringLiteral(PICTAVO_SOURCE_DIR "/resources/pictavo.ico"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    auto icon = std::make_unique<vcl::TIcon>();
    icon->LoadFromBytes({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
    // Taken before the icon is moved into the picture, because the pointer is empty afterwards.
    const QImage drawing = icon->Image().convertToFormat(QImage::Format_ARGB32);

    DescribedForm form(kImageForm);
    form.ShowOnScreen();
    auto& image = form.Get<vcl::TImage>("Image1");
    image.Picture().SetGraphic(std::move(icon));
    const QImage shot = testkit::Snapshot(image);
    int clear = 0, solid = 0;
    // The comparison is pixel for pixel, so it relies on the icon being drawn unscaled from the
    // control's top-left corner and fitting into its 100 x 80 pixels. Partly transparent pixels
    // mix with the silver and are not compared.
    for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x) {
            const QRgb p = drawing.pixel(x, y);
            if (qAlpha(p) == 0) {
                ++clear;
                EXPECT_EQ(testkit::PixelOf(shot, x, y), vcl::clSilver) << x << ", " << y;
            } else if (qAlpha(p) == 255) {
                ++solid;
                EXPECT_EQ(testkit::PixelOf(shot, x, y), vcl::FromQRgb(p)) << x << ", " << y;
            }
        }
    // Without these two checks an icon that had no clear or no solid pixels would pass with
    // nothing compared.
    EXPECT_GT(clear, 0);
    EXPECT_GT(solid, 0);
}

// A control whose paint fails, as a label's does when its off-screen bitmap cannot be made.
class FailingPaint : public vcl::TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    bool failing = true;
    int paints = 0;

protected:
    void Paint() override
    {
        // Counted before the throw, so that failed paints count too; the test below uses this to
        // know that a paint was tried.
        ++paints;
        if (failing)
            throw vcl::EOutOfResources("Out of system resources");
    }
};

TEST(PaintErrors, ReachTheErrorReportOnceNotOncePerRepaint)
{
    std::vector<std::string> reports;
    // Set before the form is shown, so that the first failing paint is caught as well. The handler
    // refers to the local reports and must be taken off Application before the test returns.
    vcl::Application->OnException = [&](const std::exception& e) { reports.push_back(e.what()); };
    DescribedForm form(kImageForm);
    // The form is the control's owner and deletes it.
    auto* control = new FailingPaint(&form);
    control->SetBounds(5, 5, 20, 20);
    control->SetParent(&form);
    form.ShowOnScreen();
    auto repaint = [&] {
        const int before = control->paints;
        form.Repaint();
        QApplication::processEvents();
        // Proves that the control was painted at all; otherwise the absence of a second report
        // would mean nothing. One repaint may lead to more than one paint.
        EXPECT_GT(control->paints, before);
    };
    repaint();
    repaint();
    EXPECT_EQ(reports, std::vector<std::string>{"Out of system resources"});

    // One good paint arms the report again. Of the two failures that follow, only the first adds
    // an entry, which makes two in all.
    control->failing = false;
    repaint();
    control->failing = true;
    repaint();
    repaint();
    EXPECT_EQ(reports.size(), 2u) << "a new failure after a good paint is reported again";
    vcl::Application->OnException = nullptr;
}

} // namespace
