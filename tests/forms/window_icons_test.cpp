// Every window of the program shows the program's icon: the main window its own, the others,
// which name none, the application's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>

#include "support/ProgramFixture.h"

using namespace vcl;

namespace {

class WindowIcons : public testkit::ProgramTest {};

QImage IconImage(const QIcon& icon)
{
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(WindowIcons, EveryFormAndMessageBoxShowsTheProgramsIcon)
{
    StartProgram();
    ASSERT_FALSE(Form1->Icon().Empty());
    const QImage program = IconImage(QIcon(QPixmap::fromImage(Form1->Icon().Image())));
    EXPECT_EQ(IconImage(Form1->Handle()->windowIcon()), program);
    for (TForm* form : std::initializer_list<TForm*>{ViewForm, AboutBox, ColorConfig}) {
        EXPECT_TRUE(form->Icon().Empty()) << form->Name() << " names no icon of its own";
        EXPECT_EQ(IconImage(form->Handle()->windowIcon()), program) << form->Name();
    }
    QMessageBox box;
    EXPECT_EQ(IconImage(box.windowIcon()), program) << "a message box";
}

} // namespace
