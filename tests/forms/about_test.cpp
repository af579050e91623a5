// The about box reports the display's colour depth as the display gave it when the box was made.
#include <gtest/gtest.h>

#include <memory>

#include "forms/Unit2.h"
#include "platform/win/DeviceCaps.h"

using namespace vcl;

namespace {

// Keeps the text of each exception that reaches Application->OnException while it lives. The
// handler captures this, so the destructor clears it before messages is destroyed; it sets nullptr
// and does not put an earlier handler back.
struct CapturedErrors {
    CapturedErrors() { Application->OnException = [this](const std::exception& e) { messages.push_back(e.what()); }; }
    ~CapturedErrors() { Application->OnException = nullptr; }
    std::vector<std::string> messages;
};

TEST(AboutBox, DepthTableFromTheDisplay)
{
    struct Row {
        int bitsPerPixel, planes;
        const char* depth;
        const char* colours;
    };
    // The depth is bits per pixel times planes: 1 x 4 gives "4 bit" and 2^4 = 16 colours. Depths 1
    // and 32 expect "#" for the colours, though the depth itself is still reported.
    const Row rows[] = {
        {1, 4, "4 bit", "16"}, {8, 1, "8 bit", "256"}, {15, 1, "15 bit", "32,768"}, {16, 1, "16 bit", "65,536"},
        {24, 1, "24 bit", "16.7 Million"}, {1, 1, "1 bit", "#"}, {32, 1, "32 bit", "#"},
    };
    for (const Row& row : rows) {
        win::SetDisplayCapsForTesting(row.bitsPerPixel, row.planes);
        auto box = std::make_unique<TAboutBox>(nullptr);
        EXPECT_EQ(box->BitDepth->Caption(), row.depth) << row.bitsPerPixel << " x " << row.planes;
        EXPECT_EQ(box->NumClrs->Caption(), row.colours) << row.bitsPerPixel << " x " << row.planes;
    }
    win::ResetDisplayCapsForTesting();
}

TEST(AboutBox, FiguresAreReadOnceWhenTheBoxIsMade)
{
    win::SetDisplayCapsForTesting(8, 1);
    auto box = std::make_unique<TAboutBox>(nullptr);
    // With the display now at 24 bit, a box that read it again in Show would say "24 bit".
    win::SetDisplayCapsForTesting(24, 1);
    box->Show();
    box->Hide();
    EXPECT_EQ(box->BitDepth->Caption(), "8 bit");
    win::ResetDisplayCapsForTesting();
}

TEST(AboutBox, NoDeviceContextIsReportedAndTheBoxIsStillMade)
{
    CapturedErrors errors;
    win::FailDeviceContextsForTesting(true);
    auto box = std::make_unique<TAboutBox>(nullptr);
    // Comes before the ASSERT, which leaves the test at once on failure and would skip a later
    // reset.
    win::ResetDisplayCapsForTesting();
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "Error creating window device context");
    EXPECT_EQ(box->BitDepth->Caption(), "#");
    EXPECT_EQ(box->NumClrs->Caption(), "#");
}

} // namespace
