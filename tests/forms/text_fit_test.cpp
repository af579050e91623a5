// Captions fit the boxes the form descriptions give them, as on the original display.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QStyleOptionButton>

#include "support/ProgramFixture.h"

using namespace vcl;

namespace {

// Runs the real start-up, then measures the captions of ColorConfig's two check boxes with each
// widget's own font and style.
class TextFit : public testkit::ProgramTest {};

TEST_F(TextFit, TheConfigurationCheckBoxCaptionsFitTheirBoxes)
{
    StartProgram();
    for (TCheckBox* box : {ColorConfig->CB1, ColorConfig->CB2}) {
        auto* widget = static_cast<QCheckBox*>(box->Handle());
        EXPECT_EQ(widget->width(), 81);
        QStyleOptionButton option;
        option.initFrom(widget);
        option.text = widget->text();
        // The style takes the indicator and its gap out of the widget's 81 pixels, so the caption
        // is held against what remains, not against the full width.
        const QRect room = widget->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, widget);
        const int needed = widget->fontMetrics().horizontalAdvance(widget->text());
        EXPECT_LE(needed, room.width()) << box->Caption() << " needs " << needed << " pixels, has " << room.width();
    }
}

} // namespace
