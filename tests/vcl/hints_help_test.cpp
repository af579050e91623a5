// Hints (which text, whether it shows) and F1 (the nearest help context outwards).
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QToolTip>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/HelpEngine.h"
#include "support/FormTestKit.h"

namespace {

using testkit::DescribedForm;

constexpr const char* kNested = R"(
object Form: TForm
  ClientWidth = 300
  ClientHeight = 200
  HelpContext = 77
  ShowHint = True
  object Outer: TPanel
    Left = 0
    Top = 0
    Width = 300
    Height = 150
    Hint = 'Panel hint'
    object Bare: TShape
      Left = 10
      Top = 10
      Width = 40
      Height = 40
    end
    object Own: TShape
      Left = 60
      Top = 10
      Width = 40
      Height = 40
      Hint = 'Own hint'
      ParentShowHint = False
      ShowHint = False
    end
    object Plain: TCheckBox
      Left = 10
      Top = 60
      Width = 80
      Height = 17
      Caption = 'Plain'
    end
    object Helped: TCheckBox
      Left = 10
      Top = 90
      Width = 80
      Height = 17
      Caption = 'Helped'
      HelpContext = 55
    end
  end
end
)";

// The tool tip that the platform shows for the control's point (x, y), or "" for none.
std::string ToolTipAt(vcl::TControl& control, int x, int y)
{
    QToolTip::hideText();  // it goes after a short delay
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    const auto [widget, point] = testkit::Showing(control, x, y);
    QHelpEvent event(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

TEST(Hints, AControlWithoutAHintShowsItsParentsAndTheSwitchFollowsTheParent)
{
    DescribedForm form(kNested);
    form.ShowOnScreen();
    auto& bare = form.Get<vcl::TShape>("Bare");
    auto& own = form.Get<vcl::TShape>("Own");
    EXPECT_EQ(bare.EffectiveHint(), "Panel hint");
    EXPECT_EQ(own.EffectiveHint(), "Own hint");
    EXPECT_TRUE(bare.ShowHint());  // taken from the form through the panel
    EXPECT_FALSE(own.ShowHint());
    EXPECT_EQ(ToolTipAt(bare, 5, 5), "Panel hint");
    EXPECT_EQ(ToolTipAt(own, 5, 5), "");

    form.SetShowHint(false);
    EXPECT_FALSE(form.Get<vcl::TPanel>("Outer").ShowHint());
    EXPECT_FALSE(bare.ShowHint());
    EXPECT_EQ(ToolTipAt(bare, 5, 5), "");

    own.SetShowHint(true);
    EXPECT_EQ(ToolTipAt(own, 5, 5), "Own hint");
    form.SetShowHint(true);
    own.SetParentShowHint(true);
    EXPECT_TRUE(own.ShowHint());
    QToolTip::hideText();
}

// Presses F1 in the focused control; returns the help context the engine was asked for, answering
// the engine's report that the help file is missing.
unsigned long F1In(vcl::TWinControl& control)
{
    testkit::Focus(control);
    const auto report = testkit::AnswerMessageBox([] { testkit::PressKey(Qt::Key_F1); });
    EXPECT_TRUE(report.shown);
    EXPECT_EQ(report.objectName, "HelpReport");
    return win::LastHelpContext();
}

TEST(Help, F1OpensTheNearestHelpContextFromTheFocusedControlOutwards)
{
    vcl::Application->SetHelpFile("no-such-help-file.hlp");
    DescribedForm form(kNested);
    form.ShowOnScreen();
    EXPECT_EQ(F1In(form.Get<vcl::TCheckBox>("Helped")), 55u);
    EXPECT_EQ(F1In(form.Get<vcl::TCheckBox>("Plain")), 77u);  // through the panel to the form
}

TEST(Help, F1WhereNoControlOutwardsHasAContextOpensNothing)
{
    DescribedForm form(R"(
object Form: TForm
  object Box: TCheckBox
    Caption = 'Box'
  end
end
)");
    form.ShowOnScreen();
    auto& box = form.Get<vcl::TCheckBox>("Box");
    testkit::Focus(box);
    const bool opened = testkit::WhenModal([] { testkit::PressKey(Qt::Key_F1); }, [](QWidget* modal) { modal->close(); }, 1000);
    EXPECT_FALSE(opened);
}

} // namespace
