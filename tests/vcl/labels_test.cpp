// Labels: size, background, accelerator marks, grey text, and the 3-D label's two extra passes.
#include <gtest/gtest.h>

#include <set>

#include "platform/rz/RzLabel.h"
#include "platform/vcl/StdCtrls.h"
#include "support/FormTestKit.h"

namespace {

using testkit::DescribedForm;

// Label1 and Label2 differ in their text only by the accelerator mark and have the same font;
// neither is given a size, so both are measured. RzLabel1 has a fixed 120 x 30 and the form's own
// silver as its colour, so that each pixel no text pass touches counts as silver.
constexpr const char* kLabels = R"(
object Form: TForm
  ClientWidth = 300
  ClientHeight = 200
  Color = clSilver
  object Label1: TLabel
    Left = 10
    Top = 10
    Caption = '&Save'
    Color = clYellow
    Font.Name = 'Arial'
    Font.Height = -16
    Font.Color = clBlack
  end
  object Label2: TLabel
    Left = 10
    Top = 40
    Caption = 'Save'
    Font.Name = 'Arial'
    Font.Height = -16
  end
  object RzLabel1: TRzLabel
    Left = 10
    Top = 80
    Width = 120
    Height = 30
    Caption = 'About...'
    Color = clSilver
    Font.Name = 'Arial'
    Font.Height = -20
    Font.Style = [fsBold]
    Font.Color = clBlack
    TextStyle = tsNone
  end
end
)";

// The 3-D label registers itself, as the program's forms that hold one have it do.
struct LabelsForm : DescribedForm {
    // The comma operator runs the registration before the base constructor is entered. In this
    // constructor's body it would come too late, as the base has been built from the text by then.
    LabelsForm() : DescribedForm((vcl::RegisterRzLabel(), kLabels)) {}
};

TEST(Label, SizesToItsCaptionWithoutTheAcceleratorMark)
{
    LabelsForm form;
    auto& marked = form.Get<vcl::TLabel>("Label1");
    auto& plain = form.Get<vcl::TLabel>("Label2");
    // Rules out that the widths below agree merely because nothing was measured.
    EXPECT_GT(plain.Width(), 20);
    EXPECT_EQ(marked.Width(), plain.Width());
    EXPECT_EQ(marked.Height(), plain.Height());
    // Now the mark is an ordinary character and takes up room.
    marked.SetShowAccelChar(false);
    EXPECT_GT(marked.Width(), plain.Width());

    const int before = plain.Width();
    plain.SetCaption("Save as...");
    EXPECT_GT(plain.Width(), before);
    plain.SetAutoSize(false);
    plain.SetCaption("S");
    // "S" is narrower than "Save", whose width is in before, so the label can only be wider if it
    // kept the size it had for "Save as...".
    EXPECT_GT(plain.Width(), before);
}

TEST(Label, FillsItsRectangleUnlessTransparentAndDrawsGreyWhenDisabled)
{
    LabelsForm form;
    form.ShowOnScreen();
    auto& label = form.Get<vcl::TLabel>("Label1");
    // Takes a new snapshot at each call. The sets are compared whole, so a single pixel of another
    // shade, such as a smoothed glyph edge, fails the test.
    auto colours = [&] {
        std::set<vcl::TColor> seen;
        const QImage shot = testkit::Snapshot(label);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                seen.insert(testkit::PixelOf(shot, x, y));
        return seen;
    };
    EXPECT_EQ(colours(), (std::set<vcl::TColor>{vcl::clYellow, vcl::clBlack}));
    label.SetTransparent(true);
    EXPECT_EQ(colours(), (std::set<vcl::TColor>{vcl::clSilver, vcl::clBlack}));
    label.SetEnabled(false);
    // White is not in the set either: disabled text is plain grey without a light copy beside it.
    EXPECT_EQ(colours(), (std::set<vcl::TColor>{vcl::clSilver, 0x808080}));
}

// The pixels of a snapshot that have the colour.
std::set<std::pair<int, int>> PixelsOf(const QImage& shot, vcl::TColor colour)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (testkit::PixelOf(shot, x, y) == colour)
                out.insert({x, y});
    return out;
}

std::set<std::pair<int, int>> Moved(const std::set<std::pair<int, int>>& pixels, int d)
{
    // The shift is diagonal: a positive d goes right and down, a negative one left and up. Results
    // may lie outside the snapshot, as (0, 0) moved by -1 gives (-1, -1), so callers have to clip
    // them.
    std::set<std::pair<int, int>> out;
    for (const auto& [x, y] : pixels)
        out.insert({x + d, y + d});
    return out;
}

std::set<std::pair<int, int>> Without(std::set<std::pair<int, int>> a, const std::set<std::pair<int, int>>& b)
{
    // Works on its own copy of a, so the caller's set stays as it was. Points of b that a does not
    // have make no difference.
    for (const auto& p : b)
        a.erase(p);
    return a;
}

TEST(RzLabel, RaisedAndRecessedTextAddHighlightAndShadowCopiesOnOppositeSides)
{
    LabelsForm form;
    form.ShowOnScreen();
    auto& label = form.Get<vcl::TRzLabel>("RzLabel1");
    // The form text sets tsNone, so this is the bare text, the pattern from which both copies are
    // worked out.
    const auto text = PixelsOf(testkit::Snapshot(label), vcl::clBlack);
    ASSERT_GT(text.size(), 30u);

    for (const auto style : {vcl::tsRaised, vcl::tsRecessed}) {
        SCOPED_TRACE(style == vcl::tsRaised ? "raised" : "recessed");
        label.SetTextStyle(style);
        const QImage shot = testkit::Snapshot(label);
        // Raised text has its shadow one pixel right and down and its highlight one pixel left and
        // up; recessed text has them the other way round.
        const int d = style == vcl::tsRaised ? 1 : -1;
        // Later passes cover earlier ones: highlight, then shadow, then the text itself.
        const auto shadow = Without(Moved(text, d), text);
        // With text at (5, 5) and (7, 7), raised, the shadow is (6, 6) and (8, 8). The highlight
        // would be (4, 4) and (6, 6), but only (4, 4) stays visible.
        const auto highlight = Without(Without(Moved(text, -d), text), shadow);
        const QRect inside(0, 0, label.Width(), label.Height());
        // A shifted copy can reach past the label's edge, where the snapshot has no pixels. The
        // text needs no clipping, as it was read from a snapshot.
        auto clipped = [&](std::set<std::pair<int, int>> s) {
            std::erase_if(s, [&](const auto& p) { return !inside.contains(p.first, p.second); });
            return s;
        };
        EXPECT_EQ(PixelsOf(shot, vcl::clBlack), text);
        EXPECT_EQ(PixelsOf(shot, 0x808080), clipped(shadow));
        EXPECT_EQ(PixelsOf(shot, vcl::clWhite), clipped(highlight));
        // The three sets share no pixel, so what is left of the 120 x 30 must be silver. This
        // shows that no further colour was drawn.
        EXPECT_EQ(PixelsOf(shot, vcl::clSilver).size(),
                  std::size_t(label.Width() * label.Height()) - text.size() - clipped(shadow).size() - clipped(highlight).size());
    }
}

TEST(RzLabel, IsRecessedAndFixedInSizeByDefault)
{
    // Made without a form or a form text, so the values are those the constructor sets.
    vcl::TRzLabel label(nullptr);
    EXPECT_EQ(label.TextStyle(), vcl::tsRecessed);
    EXPECT_FALSE(label.AutoSize());
    const int width = label.Width();
    label.SetCaption("A much longer caption than fits");
    EXPECT_EQ(label.Width(), width);
}

TEST(Label, ItsAccessKeyFocusesItsFocusControl)
{
    DescribedForm form(R"(
object Form: TForm
  object Label1: TLabel
    Left = 10
    Top = 10
    Caption = '&Name:'
    FocusControl = Second
  end
  object First: TCheckBox
    Left = 10
    Top = 40
    Caption = 'First'
  end
  object Second: TCheckBox
    Left = 10
    Top = 70
    Caption = 'Second'
  end
end
)");
    form.ShowOnScreen();
    auto& second = form.Get<vcl::TCheckBox>("Second");
    // The text names Second before that control appears in it, so the reference has to be resolved
    // once the later control exists.
    EXPECT_EQ(form.Get<vcl::TLabel>("Label1").FocusControl(), &second);
    // Puts the focus elsewhere first, so that only the key can bring it to Second.
    testkit::Focus(form.Get<vcl::TCheckBox>("First"));
    testkit::PressKey(Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.Focused(); }, 2000));
    // The access key moves the focus but does not toggle the box.
    EXPECT_FALSE(second.Checked());
}

} // namespace
