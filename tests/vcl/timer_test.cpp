// The timer fires in whatever event loop runs, the loop of a modal form included.
#include <gtest/gtest.h>

#include "platform/vcl/ExtCtrls.h"
#include "support/FormTestKit.h"

namespace {

using testkit::DescribedForm;

// The timer starts disabled so that it cannot tick before the test has stored the form's address,
// which the tick handler dereferences.
constexpr const char* kTimedDialog = R"(
object Dialog: TForm
  ClientWidth = 100
  ClientHeight = 50
  object Timer1: TTimer
    Interval = 30
    Enabled = False
    OnTimer = Timer1Timer
  end
end
)";

TEST(Timer, FiresInsideAModalLoopAndItsHandlerEndsTheModalForm)
{
    int ticks = 0;
    // The handler is registered while the form is still being constructed, so it reaches the form
    // through this pointer, filled in once the constructor has returned.
    DescribedForm* modal = nullptr;
    DescribedForm dialog(kTimedDialog, [&](DescribedForm& f) {
        f.RegisterHandler("Timer1Timer", vcl::TNotifyEvent([&](vcl::TObject*) {
            ++ticks;
            modal->SetModalResult(vcl::mrOk);
        }));
    });
    modal = &dialog;
    auto& timer = dialog.Get<vcl::TTimer>("Timer1");
    EXPECT_EQ(timer.Interval(), 30);
    timer.SetEnabled(true);

    int result = vcl::mrNone;
    // The deadline closes the form (as Cancel) should the timer never fire.
    testkit::WhenModal([&] { result = dialog.ShowModal(); }, [](QWidget*) {}, 3000);
    EXPECT_EQ(result, vcl::mrOk);
    // At least one tick is asked for, not exactly one, since another may arrive before the modal
    // loop ends.
    EXPECT_GE(ticks, 1);
}

TEST(Timer, ADisabledTimerDoesNotFireAndADefaultOneRunsEverySecond)
{
    vcl::TTimer timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    int ticks = 0;
    timer.OnTimer = [&](vcl::TObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
    };
    timer.SetInterval(20);
    timer.SetEnabled(false);
    // Five intervals of 20 ms pass with the event loop running, so a timer still active would have
    // ticked.
    QTest::qWait(100);
    EXPECT_EQ(ticks, 0);
    timer.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));
}

} // namespace
