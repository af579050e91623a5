// The names a screen reader gives controls: caption, naming label (above, left, across panels,
// its FocusControl), hint; and labels that name nothing.
#include <gtest/gtest.h>

#include "platform/vcl/Accessibility.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/StdCtrls.h"
#include "support/FormTestKit.h"

namespace {

using testkit::DescribedForm;

constexpr const char* kNamed = R"(
object Form: TForm
  ClientWidth = 400
  ClientHeight = 300
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 200
    Height = 300
    BorderStyle = bsSingle
    object FilesLabel: TLabel
      Left = 10
      Top = 10
      Width = 40
      Height = 16
      Caption = '&Files:'
    end
    object Files: TMemo
      Left = 5
      Top = 28
      Width = 100
      Height = 50
    end
    object Plain: TLabel
      Left = 10
      Top = 90
      Width = 40
      Height = 16
      Caption = 'Plain'
    end
    object UnderPlain: TMemo
      Left = 10
      Top = 108
      Width = 100
      Height = 50
      Hint = '  Notes about it '
    end
    object DriveLabel: TLabel
      Left = 150
      Top = 200
      Width = 40
      Height = 16
      Caption = 'Drive:'
    end
  end
  object Drive: TMemo
    Left = 198
    Top = 198
    Width = 100
    Height = 24
  end
  object Far: TMemo
    Left = 300
    Top = 10
    Width = 80
    Height = 50
  end
  object FarLabel: TLabel
    Left = 300
    Top = 62
    Width = 40
    Height = 16
    Caption = 'Below:'
  end
  object Open: TBitBtn
    Left = 300
    Top = 100
    Width = 80
    Height = 26
    Caption = '&Open'
  end
end
)";

TEST(AccessibleName, ComesFromCaptionNamingLabelOrHint)
{
    DescribedForm form(kNamed);
    const struct {
        const char* control;
        const char* name;
    } cases[] = {
        {"Files", "Files"},               // the label just above, its access mark dropped
        {"Drive", "Drive"},               // the label just left, in another parent
        {"UnderPlain", "Notes about it"}, // a label without a colon names nothing: the hint
        {"Far", ""},                      // a label below names nothing
        {"Open", "Open"},                 // its own caption
        {"Plain", "Plain"},               // a label is its caption
    };
    for (const auto& c : cases)
        EXPECT_EQ(vcl::AccessibleName(*dynamic_cast<vcl::TControl*>(form.FindComponent(c.control))), c.name) << c.control;

    // The label made for a control names it wherever it lies.
    form.Get<vcl::TLabel>("FarLabel").SetFocusControl(&form.Get<vcl::TMemo>("Far"));
    EXPECT_EQ(vcl::AccessibleName(form.Get<vcl::TMemo>("Far")), "Below");
}

} // namespace
