// The panel: its client area inside border and bevels, and the bevels as the screen shows them.
#include <gtest/gtest.h>

#include "platform/vcl/ExtCtrls.h"
#include "support/FormTestKit.h"

namespace {

using testkit::DescribedForm;

std::string PreviewPanel(const std::string& panelSettings)
{
    return R"(
object Form: TForm
  ClientWidth = 300
  ClientHeight = 300
  Color = clSilver
  object Panel2: TPanel
    Left = 24
    Top = 18
    Width = 260
    Height = 260
    Color = clSilver
)" + panelSettings + R"(
    object Image1: TImage
      Left = 0
      Top = 0
      Width = 10
      Height = 10
      Align = alClient
    end
  end
end
)";
}

constexpr const char* kMainPreview = R"(
    BevelInner = bvLowered
    BevelWidth = 2
    BorderWidth = 1
    BorderStyle = bsSingle
)";

TEST(Panel, ThePreviewPanelLeavesA248By248ClientAreaToItsImage)
{
    DescribedForm form(PreviewPanel(kMainPreview));
    auto& panel = form.Get<vcl::TPanel>("Panel2");
    auto& image = form.Get<vcl::TImage>("Image1");
    EXPECT_EQ(panel.ClientWidth(), 258);
    EXPECT_EQ(panel.ClientHeight(), 258);
    EXPECT_EQ(image.BoundsRect(), vcl::Rect(5, 5, 253, 253));

    // The image follows when the panel changes size.
    panel.SetBounds(24, 18, 300, 200);
    EXPECT_EQ(image.BoundsRect(), vcl::Rect(5, 5, 293, 193));
}

TEST(Panel, AlignedChildrenKeepClearOfEachBevelAndBorder)
{
    struct Case {
        const char* settings;
        vcl::TRect expected;
    };
    const Case cases[] = {
        {"", vcl::Rect(1, 1, 259, 259)},  // the default raised outer bevel, 1 pixel wide
        {"BevelOuter = bvNone\n", vcl::Rect(0, 0, 260, 260)},
        {"BevelOuter = bvNone\nBorderStyle = bsSingle\n", vcl::Rect(0, 0, 258, 258)},
        {"BevelInner = bvRaised\nBevelWidth = 3\n", vcl::Rect(6, 6, 254, 254)},
        {"BevelOuter = bvNone\nBorderWidth = 4\n", vcl::Rect(4, 4, 256, 256)},
        {"BevelInner = bvLowered\nBevelWidth = 2\nBorderWidth = 4\nBorderStyle = bsSingle\n", vcl::Rect(8, 8, 250, 250)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        DescribedForm form(PreviewPanel(c.settings));
        EXPECT_EQ(form.Get<vcl::TImage>("Image1").BoundsRect(), c.expected);
    }
}

TEST(Panel, DrawsTheWindowBorderThenRaisedOuterBorderWidthAndLoweredInnerBevels)
{
    DescribedForm form(PreviewPanel(kMainPreview));
    form.Get<vcl::TImage>("Image1").SetVisible(false);
    form.ShowOnScreen();
    const QImage shot = testkit::Snapshot(form.Get<vcl::TPanel>("Panel2"));
    const vcl::TColor black = 0x000000, white = 0xFFFFFF, grey = 0x808080, silver = 0xC0C0C0;
    struct Probe {
        int x, y;
        vcl::TColor color;
    };
    const Probe probes[] = {
        // the window border
        {0, 0, black}, {259, 0, black}, {0, 259, black}, {259, 259, black}, {130, 259, black},
        // the raised outer bevel, two rings: light top and left, dark right and bottom and the
        // top-right and bottom-left corners
        {1, 1, white}, {2, 2, white}, {130, 1, white}, {1, 130, white}, {257, 1, white},
        {258, 1, grey}, {1, 258, grey}, {258, 258, grey}, {257, 257, grey}, {130, 258, grey}, {258, 130, grey},
        // BorderWidth in the panel's colour
        {3, 3, silver}, {256, 256, silver},
        // the lowered inner bevel
        {4, 4, grey}, {5, 5, grey}, {130, 4, grey}, {255, 255, white}, {254, 254, white}, {255, 4, white},
        // the client area
        {6, 6, silver}, {130, 130, silver}, {253, 253, silver},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
        EXPECT_EQ(testkit::PixelOf(shot, p.x, p.y), p.color);
    }
}

} // namespace
