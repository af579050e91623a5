// The splash screen: what its description builds, the start time it records, and how it holds a
// close request while it keeps the program responsive and the main window's timer may free it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <ostream>
#include <vector>

#include "forms/Splash.h"
#include "platform/win/Clock.h"

using namespace vcl;

namespace {

long double At(int day, int hour, int minute, int second, int hundredths = 0)
{
    return win::EncodeDateTime(2026, 12, day, hour, minute, second, hundredths);
}

// The clock is the test's: it says what the test set, and counts how often it was read.
class SplashScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        win::SetClock([this] {
            ++reads_;
            return now_;
        });
    }
    void TearDown() override
    {
        if (splash_)
            splash_->Free();
        win::ResetClock();
    }

    void Create(long double when)
    {
        now_ = when;
        splash_ = new TSplashForm(nullptr);
        splash_->OnDestroy = [this](TObject*) { destroyed_ = true; };
    }

    long double Mark() const { return static_cast<long double>(StartTime) + 1.0L / 72; }

    // Asks the window to close, as the system's close command does, while a timer sets the clock
    // to the script's next time on each of its ticks and then calls onTick with the tick's number.
    // Returns how many of the script's times had been set when the request was granted.
    std::size_t RequestClose(long double requested, const std::vector<long double>& script,
                             const std::function<void(std::size_t)>& onTick = {})
    {
        splash_->Show();
        // What showing put in the queue is done with, so that the ticks are the next messages.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        now_ = requested;
        std::size_t next = 0, count = 0;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            if (next < script.size())
                now_ = script[next++];
            if (onTick)
                onTick(++count);
        });
        ticks.start(1);
        QWidget* window = splash_->Handle();
        window->close();
        return next;
    }

    long double now_ = 0;
    int reads_ = 0;
    TSplashForm* splash_ = nullptr;
    bool destroyed_ = false;
};

TEST_F(SplashScreen, DescriptionBuildsTheControlsAndCreationRecordsTheTime)
{
    const long double created = At(22, 9, 30, 15, 37);
    Create(created);
    for (TControl* c : std::initializer_list<TControl*>{splash_->Panel1, splash_->Image1, splash_->GraphicLabel1, splash_->Label2,
                                                         splash_->Label3, splash_->RzLabel1, splash_->Shape1, splash_->Image2})
        EXPECT_NE(c, nullptr);
    EXPECT_EQ(splash_->BorderStyle(), bsNone);
    EXPECT_EQ(splash_->FormStyle(), fsStayOnTop);
    EXPECT_EQ(splash_->ClientWidth(), 420);
    EXPECT_EQ(splash_->ClientHeight(), 319);
    EXPECT_EQ(splash_->RzLabel1->Alignment(), taLeftJustify) << "the maker's name starts at the label's left";

    const TGraphicLabel& label = *splash_->GraphicLabel1;
    EXPECT_EQ(label.Caption(), "Pictavo");
    EXPECT_EQ(label.Font().Height(), -61);
    EXPECT_EQ(label.Font().Color(), clRed);
    EXPECT_TRUE(label.Shadow());
    EXPECT_EQ(label.ShadowDistance(), 3);
    EXPECT_EQ(label.ShadowColor(), clBlack);
    EXPECT_FALSE(label.RealShadow());
    EXPECT_EQ(label.GFromColor(), clBlue);
    EXPECT_EQ(label.GToColor(), clBlack);
    EXPECT_FALSE(label.Gradation());

    // Held as a 6-byte real: the nearest value of the type, within its step of about 0.08 s.
    EXPECT_EQ(static_cast<long double>(StartTime), static_cast<long double>(Real48(created)));
    EXPECT_NEAR(static_cast<double>(StartTime), static_cast<double>(created), 0.05 / 86400);
}

struct HoldCase {
    const char* name;
    long double created, requested;
    std::vector<long double> script;  // the clock's times while the request is held
    std::size_t grantedAt;            // how many of them had come when it was granted
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class CloseRequest : public SplashScreen, public ::testing::WithParamInterface<HoldCase> {};

// Margins of a tenth of a second stay clear of the start time's rounding.
TEST_P(CloseRequest, IsGrantedOnlyOnceTheClockHasPassedTwentyMinutes)
{
    const HoldCase& c = GetParam();
    Create(c.created);
    EXPECT_EQ(RequestClose(c.requested, c.script), c.grantedAt);
    EXPECT_FALSE(splash_->Visible()) << "a granted close hides the splash screen";
    EXPECT_FALSE(destroyed_) << "and does not free it";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseRequest,
    ::testing::Values(
        HoldCase{"OneSecondAfterCreation", At(22, 10, 0, 0), At(22, 10, 0, 1),
                 {At(22, 10, 10, 0), At(22, 10, 19, 59, 90), At(22, 10, 20, 0, 10), At(22, 10, 30, 0)}, 3},
        HoldCase{"AcrossMidnight", At(22, 23, 55, 0), At(22, 23, 55, 1),
                 {At(22, 23, 59, 59), At(23, 0, 0, 1), At(23, 0, 14, 59, 90), At(23, 0, 15, 0, 10), At(23, 1, 0, 0)}, 4},
        HoldCase{"ClockSetBack", At(22, 12, 0, 0), At(22, 12, 0, 1),
                 {At(22, 12, 19, 0), At(22, 11, 0, 0), At(22, 12, 19, 59, 90), At(22, 12, 20, 0, 10)}, 4},
        // The interval is over already, but the request waits for a message all the same.
        HoldCase{"WaitsForAMessageEvenWhenTheTimeIsUp", At(22, 12, 0, 0), At(23, 12, 0, 0), {At(23, 12, 0, 1)}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashScreen, ReachingTheMarkExactlyKeepsWaiting)
{
    Create(At(22, 8, 0, 0));
    const long double mark = Mark();
    EXPECT_EQ(RequestClose(At(22, 8, 0, 1), {mark, mark, mark + 1.0L / 8640000}), 3u);
}

// The main window's timer keeps running during the hold: its free takes effect when the query
// returns, never under it, and the window stays on the screen until then.
TEST_F(SplashScreen, FreeDuringAHeldRequestWaitsForTheQuery)
{
    Create(At(22, 10, 0, 0));
    const long double late = At(22, 10, 30, 0);
    bool freed = false, destroyedInQuery = false, shownAfterFree = false;
    RequestClose(At(22, 10, 0, 1), {At(22, 10, 0, 2), At(22, 10, 0, 3), late}, [&](std::size_t tick) {
        if (tick != 1)
            return;
        SplashForm = splash_;
        SplashForm->Free();
        freed = true;
        destroyedInQuery = destroyed_;
        shownAfterFree = splash_->Handle()->isVisible();
    });
    ASSERT_TRUE(freed);
    EXPECT_FALSE(destroyedInQuery);
    EXPECT_TRUE(shownAfterFree) << "the splash screen shows until the query returns";
    EXPECT_EQ(now_, late) << "the hold went on after the free";
    EXPECT_TRUE(destroyed_);
    splash_ = nullptr;
    SplashForm = nullptr;
}

TEST_F(SplashScreen, FreeingNeverConsultsTheCloseQuery)
{
    Create(At(22, 10, 0, 0));
    now_ = At(22, 10, 0, 1);
    reads_ = 0;
    // Should the query run after all, this ends its hold rather than the test's run.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [this] { now_ = At(22, 11, 0, 0); });
    rescue.start(10);
    splash_->Free();
    splash_ = nullptr;
    EXPECT_TRUE(destroyed_);
    EXPECT_EQ(reads_, 0);
}

TEST_F(SplashScreen, AGrantedSplashScreenIsStillFreedLater)
{
    Create(At(22, 10, 0, 0));
    RequestClose(At(22, 10, 0, 1), {At(22, 10, 21, 0)});
    ASSERT_FALSE(splash_->Visible());
    splash_->Free();
    splash_ = nullptr;
    EXPECT_TRUE(destroyed_);
}

// The wait dispatches, so the main window's Exit can end the program during the hold; the hold
// must not keep the ending program alive for the rest of its twenty minutes. (In a child process:
// the application stays terminated once told.)
TEST_F(SplashScreen, EndingTheProgramEndsTheHold)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Create(At(22, 10, 0, 0));
            RequestClose(At(22, 10, 0, 1), {At(22, 10, 0, 2)}, [this](std::size_t tick) {
                if (tick == 2)
                    Application->Terminate();
                if (tick == 1000)  // ends a hold that went on regardless
                    now_ = At(22, 11, 0, 0);
            });
            std::_Exit(now_ == At(22, 10, 0, 2) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
