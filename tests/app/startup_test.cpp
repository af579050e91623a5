// The start-up builds the splash screen first and then the four forms in their order, the first
// of them the main form.
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "forms/Clrcnfg.h"
#include "forms/Splash.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/ViewWin.h"

using namespace vcl;

namespace {

TEST(StartUp, SplashThenTheFourFormsInOrder)
{
    StartUp();
    ASSERT_NE(SplashForm, nullptr);
    EXPECT_EQ(SplashForm->Owner(), nullptr);
    EXPECT_TRUE(SplashForm->Visible());
    ASSERT_EQ(Application->ComponentCount(), 4u);
    EXPECT_EQ(Application->Components(0), Form1);
    EXPECT_EQ(Application->Components(1), ViewForm);
    EXPECT_EQ(Application->Components(2), AboutBox);
    EXPECT_EQ(Application->Components(3), ColorConfig);
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_NE(Application->MainForm(), static_cast<TForm*>(SplashForm));
    EXPECT_EQ(Application->Title(), "Pictavo {BMP, WMF, ICO}");
    EXPECT_EQ(Application->HelpFile(), "PICTAVO.HLP");
    EXPECT_FALSE(Form1->Visible()) << "the message loop shows the main window";

    Application->DestroyComponents();
    // Nothing owns the splash screen: the application's end leaves it alone.
    ASSERT_NE(SplashForm, nullptr);
    EXPECT_TRUE(SplashForm->Visible());
    SplashForm->Free();
    SplashForm = nullptr;
}

} // namespace
