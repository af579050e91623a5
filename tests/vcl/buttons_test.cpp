// Bitmap buttons in a modal dialog (Enter, Escape, Space, clicks, access keys) and check boxes.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextDocument>

#include "platform/vcl/Buttons.h"
#include "platform/vcl/StdCtrls.h"
#include "support/FormTestKit.h"

namespace {

using testkit::DescribedForm;

// Runs a dialog built from a textual description through real modal sessions and checks which
// result each key or click leaves behind. The fixture loads the description and ties its two named
// OnClick handlers to recorders; a modal test hands RunModal a callback that acts on the dialog
// once it shows. The recorders belong to the fixture, so a test that opens the dialog twice sees
// totals over both sessions. The check box test shows the same form without a modal loop, and the
// last test builds its own form to check a memo's lines and its read-only behaviour.
constexpr const char* kDialog = R"(
object Dialog: TForm
  ClientWidth = 250
  ClientHeight = 230
  ActiveControl = CB1
  object BitBtn1: TBitBtn
    Left = 19
    Top = 190
    Width = 89
    Height = 33
    TabOrder = 0
    Kind = bkOK
    OnClick = BitBtn1Click
  end
  object BitBtn2: TBitBtn
    Left = 138
    Top = 190
    Width = 89
    Height = 33
    TabOrder = 1
    Kind = bkCancel
  end
  object GoBtn: TBitBtn
    Left = 138
    Top = 150
    Width = 89
    Height = 33
    Caption = '&Go'
    ModalResult = 6
    TabOrder = 2
  end
  object CB1: TCheckBox
    Left = 140
    Top = 24
    Width = 81
    Height = 17
    Caption = 'No Hints'
    Color = clWhite
    TabOrder = 3
    OnClick = CB1Click
  end
  object Memo1: TMemo
    Left = 10
    Top = 60
    Width = 120
    Height = 80
    TabOrder = 4
  end
end
)";

class Dialog : public ::testing::Test {
protected:
    // The names registered here must match the OnClick lines of the description, since that is how
    // the loaded form finds its handlers.
    Dialog()
        : dialog(kDialog, [this](DescribedForm& f) {
              f.RegisterHandler("BitBtn1Click", vcl::TNotifyEvent([this](vcl::TObject*) {
                  ++okClicks;
                  // Sampled inside the handler, so that a test can tell whether the button's
                  // result is stored before or after OnClick runs.
                  resultDuringClick = dialog.ModalResult();
              }));
              // Keeps the states rather than a count: this shows the order of the changes and that
              // the new state is in place when OnClick runs.
              f.RegisterHandler("CB1Click", vcl::TNotifyEvent([this](vcl::TObject*) { checkClicks.push_back(CB1().State()); }));
          })
    {
    }

    vcl::TCheckBox& CB1() { return dialog.Get<vcl::TCheckBox>("CB1"); }

    // Shows the dialog modally; `user` acts once it shows. Returns the modal result.
    int RunModal(const std::function<void()>& user)
    {
        // Differs from each result the tests expect, so a session that failed to deliver one
        // cannot pass by accident.
        int result = -1;
        // ShowModal blocks until the dialog closes, so the user's action has to be handed over
        // beforehand.
        testkit::WhenModal([&] { result = dialog.ShowModal(); }, [&](QWidget*) { user(); });
        return result;
    }

    // Focuses the control and presses a key in it.
    void KeyIn(vcl::TWinControl& control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // PressKey names no control, so the focus has to be moved first for the key to arrive in
        // the right one.
        testkit::Focus(control);
        testkit::PressKey(key, modifiers);
    }

    // Declared before the recorders, so it is constructed first; the handlers may touch them only
    // after the fixture is complete.
    DescribedForm dialog;
    int okClicks = 0;
    int resultDuringClick = -1;
    std::vector<vcl::TCheckBoxState> checkClicks;
};

TEST_F(Dialog, TheKindsGiveCaptionRoleAndResult)
{
    // The description gives these two buttons neither a caption nor a result, so the values below
    // come from Kind alone.
    auto& ok = dialog.Get<vcl::TBitBtn>("BitBtn1");
    auto& cancel = dialog.Get<vcl::TBitBtn>("BitBtn2");
    EXPECT_EQ(ok.Caption(), "OK");
    EXPECT_TRUE(ok.Default());
    EXPECT_EQ(ok.ModalResult(), vcl::mrOk);
    EXPECT_EQ(cancel.Caption(), "Cancel");
    EXPECT_TRUE(cancel.Cancel());
    EXPECT_FALSE(cancel.Default());
    EXPECT_EQ(cancel.ModalResult(), vcl::mrCancel);
}

TEST_F(Dialog, EnterPressesTheDefaultButtonAfterItsOnClickAndEscapeTheCancelButton)
{
    // The check box has no use for Enter, so the key falls to the dialog's default button.
    EXPECT_EQ(RunModal([&] { KeyIn(CB1(), Qt::Key_Return); }), vcl::mrOk);
    EXPECT_EQ(okClicks, 1);
    // The result was still unset during OnClick; the button stores it afterwards, which is what
    // then ends the modal session.
    EXPECT_EQ(resultDuringClick, vcl::mrNone);
    // The same dialog is shown again: the first session's mrOk must not carry over, and the
    // unchanged click count shows that Escape did not go through BitBtn1.
    EXPECT_EQ(RunModal([&] { KeyIn(CB1(), Qt::Key_Escape); }), vcl::mrCancel);
    EXPECT_EQ(okClicks, 1);
}

TEST_F(Dialog, AFocusedButtonTakesEnterAndSpace)
{
    auto& cancel = dialog.Get<vcl::TBitBtn>("BitBtn2");
    auto& ok = dialog.Get<vcl::TBitBtn>("BitBtn1");
    // BitBtn1 is the default button, yet Enter goes to the focused one; the click count of 0
    // proves it.
    EXPECT_EQ(RunModal([&] { KeyIn(cancel, Qt::Key_Return); }), vcl::mrCancel);
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(RunModal([&] { KeyIn(ok, Qt::Key_Space); }), vcl::mrOk);
    EXPECT_EQ(okClicks, 1);
}

TEST_F(Dialog, AMouseClickAndTheAccessKeyPressAButton)
{
    EXPECT_EQ(RunModal([&] { testkit::Click(dialog.Get<vcl::TBitBtn>("BitBtn2"), 40, 15); }), vcl::mrCancel);
    // GoBtn has no Kind: its caption '&Go' gives Alt+G, and its ModalResult of 6 comes back as
    // mrYes. The focus is in the check box, so the access key works from another control.
    EXPECT_EQ(RunModal([&] { KeyIn(CB1(), Qt::Key_G, Qt::AltModifier); }), vcl::mrYes);
}

TEST_F(Dialog, EnterInAMemoStaysInTheMemo)
{
    auto& memo = dialog.Get<vcl::TMemo>("Memo1");
    const int result = RunModal([&] {
        KeyIn(memo, Qt::Key_A);
        // Goes to the memo that KeyIn focused. Were Enter to press the default button instead, the
        // dialog would close and the B would not reach the text.
        testkit::PressKey(Qt::Key_Return);
        testkit::PressKey(Qt::Key_B);
        EXPECT_EQ(dialog.ModalResult(), vcl::mrNone);
        // Unlike Enter, Escape is not kept by the memo, and it ends the session.
        testkit::PressKey(Qt::Key_Escape);
    });
    EXPECT_EQ(result, vcl::mrCancel);
    // The text outlives the modal session: "a", the line break from Enter and "b" make two lines.
    ASSERT_EQ(memo.Lines().Count(), 2);
    EXPECT_EQ(memo.Lines().Strings(0), "a");
    EXPECT_EQ(memo.Lines().Strings(1), "b");
}

TEST_F(Dialog, ACheckBoxRaisesOnClickForTheUsersAndTheProgramsChanges)
{
    dialog.ShowOnScreen();
    auto& box = CB1();
    EXPECT_EQ(box.State(), vcl::cbUnchecked);
    testkit::Click(box, 5, 8);
    EXPECT_TRUE(box.Checked());
    KeyIn(box, Qt::Key_Space);
    EXPECT_EQ(box.State(), vcl::cbUnchecked);
    box.SetChecked(true);
    box.SetChecked(true);  // no change, no click
    box.SetState(vcl::cbGrayed);
    testkit::Click(box, 5, 8);  // a grey box becomes ticked
    // Six actions give five entries: the click ticks, Space unticks, the first SetChecked ticks,
    // SetState greys and the last click ticks. The repeated SetChecked adds none.
    const std::vector<vcl::TCheckBoxState> expected = {vcl::cbChecked, vcl::cbUnchecked, vcl::cbChecked, vcl::cbGrayed, vcl::cbChecked};
    EXPECT_EQ(checkClicks, expected);
    // Near the right edge of the 81 pixel wide box, where neither the tick nor the caption covers
    // the background.
    EXPECT_EQ(testkit::Pixel(box, 79, 8), vcl::clWhite);  // its own background colour
    dialog.Hide();
}

TEST(Memo, TheDescriptionsLinesAndReadOnly)
{
    // In the description's quoting, '' alone is an empty line, while a doubled quote inside a
    // string stands for one quote.
    DescribedForm form(R"(
object Form: TForm
  object Memo1: TMemo
    Lines.Strings = (
      'Pictavo is free.'
      ''
      'It''s small.')
    ReadOnly = True
    ScrollBars = ssVertical
  end
end
)");
    form.ShowOnScreen();
    auto& memo = form.Get<vcl::TMemo>("Memo1");
    ASSERT_EQ(memo.Lines().Count(), 3);
    EXPECT_EQ(memo.Lines().Strings(2), "It's small.");
    // Each line ends with CR LF, the last one included, so the blank line shows up as two line
    // ends in a row.
    EXPECT_EQ(memo.Lines().Text(), "Pictavo is free.\r\n\r\nIt's small.\r\n");
    testkit::Focus(memo);
    testkit::PressKey(Qt::Key_X);
    EXPECT_EQ(memo.Lines().Count(), 3);
    EXPECT_EQ(memo.Lines().Strings(0), "Pictavo is free.");
    // Valid indexes run from 0 to 2; the one just past the end throws instead of giving an empty
    // string.
    EXPECT_THROW(memo.Lines().Strings(3), vcl::Exception);

    // Read-only, it still has its caret and moves it with the keys.
    auto* editor = static_cast<QPlainTextEdit*>(memo.Handle());
    testkit::PressKey(Qt::Key_End, Qt::ControlModifier);
    // characterCount includes the separator that Qt counts after the last block, so the last caret
    // position is one less.
    EXPECT_EQ(editor->textCursor().position(), editor->document()->characterCount() - 1) << "Ctrl+End: the end";
    testkit::PressKey(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(editor->textCursor().selectedText().toStdString(), "It's small.") << "Shift+Home selects the line";
    // Back to the top, which also drops the selection. One Down then reaches block 1, the blank
    // line, as blocks count from 0.
    testkit::PressKey(Qt::Key_Home, Qt::ControlModifier);
    testkit::PressKey(Qt::Key_Down);
    EXPECT_EQ(editor->textCursor().blockNumber(), 1);
    // On the blank line Delete would join it with the next and leave two lines, if the memo took
    // edits.
    testkit::PressKey(Qt::Key_Delete);
    EXPECT_EQ(memo.Lines().Count(), 3) << "and the text stays as it is";
}

} // namespace
