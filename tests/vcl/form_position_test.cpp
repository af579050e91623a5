// A form's position after the window has been moved from outside the program (the user dragging
// its caption bar): the form's Left and Top follow the window, so that a later change of size
// leaves it where the user put it, while a move the program makes still moves it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "support/FormTestKit.h"

namespace {

using testkit::DescribedForm;

// Without a frame, whose extents the test platform reports late, the window is the form.
constexpr const char* kForm = R"(
object Form: TForm
  Left = 40
  Top = 30
  BorderStyle = bsNone
  ClientWidth = 200
  ClientHeight = 100
end
)";

TEST(FormPosition, AWindowMovedFromOutsideKeepsItsPlaceWhenTheProgramChangesItsSize)
{
    DescribedForm form(kForm);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Handle()));
    QWidget* window = form.Handle();

    window->move(window->pos() + QPoint(90, 60));  // as a window manager moves it
    QApplication::processEvents();
    EXPECT_EQ(form.Left(), 130);
    EXPECT_EQ(form.Top(), 90);

    form.SetWidth(form.Width() + 20);
    QApplication::processEvents();
    EXPECT_EQ(window->geometry().topLeft(), QPoint(130, 90));
    EXPECT_EQ(window->width(), 220);

    form.SetBounds(10, 20, form.Width(), form.Height());
    QApplication::processEvents();
    EXPECT_EQ(window->geometry().topLeft(), QPoint(10, 20));
}

} // namespace
