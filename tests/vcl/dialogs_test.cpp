// The message dialog: title and icon by kind, its buttons, and the result of the one pressed.
#include <gtest/gtest.h>

#include "platform/vcl/Dialogs.h"
#include "support/FormTestKit.h"

namespace {

TEST(MessageDlg, TheKindChoosesTitleAndIcon)
{
    // Each case pairs a kind with the caption and icon the box must show, and every case asks for
    // OK alone, so the result is the same in each.
    struct Case {
        vcl::TMsgDlgType type;
        const char* title;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {vcl::mtInformation, "Information", QMessageBox::Information},
        {vcl::mtError, "Error", QMessageBox::Critical},
        {vcl::mtWarning, "Warning", QMessageBox::Warning},
        {vcl::mtConfirmation, "Confirm", QMessageBox::Question},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        int result = -1;
        // MessageDlg returns only once its box is answered, so the call is handed over as a lambda
        // and "OK" is pressed for it. What the box showed comes back in box and is checked after
        // it has gone.
        const auto box = testkit::AnswerMessageBox([&] {
            result = vcl::MessageDlg("Image does not need to be ENLARGED", c.type, {vcl::mbOK}, 0);
        }, "OK");
        EXPECT_EQ(box.objectName, "MessageDlg");
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.text, "Image does not need to be ENLARGED");
        EXPECT_EQ(result, vcl::mrOk);
    }
}

TEST(MessageDlg, ReturnsTheResultOfThePressedButtonAndEscapeGivesCancel)
{
    // Buttons are picked by caption and results compared by constant.
    const std::pair<std::string, int> presses[] = {{"Yes", vcl::mrYes}, {"No", vcl::mrNo}, {"Cancel", vcl::mrCancel}};
    for (const auto& [button, expected] : presses) {
        SCOPED_TRACE(button);
        int result = -1;
        testkit::AnswerMessageBox([&] { result = vcl::MessageDlg("Save?", vcl::mtConfirmation, vcl::mbYesNoCancel, 0); }, button);
        EXPECT_EQ(result, expected);
    }
    int result = -1;
    // Escape has no caption to press, so the key is sent straight to the open box.
    testkit::WhenModal([&] { result = vcl::MessageDlg("Save?", vcl::mtConfirmation, vcl::mbYesNoCancel, 0); },
                       [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(result, vcl::mrCancel);
}

} // namespace
