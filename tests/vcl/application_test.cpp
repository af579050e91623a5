// The application object: its default error report and the rules of CreateForm.
#include <gtest/gtest.h>

#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormLoader.h"
#include "support/FormTestKit.h"

namespace {

using testkit::DescribedForm;

// Checks how the application object reports an exception that leaves a handler, and how CreateForm
// sets the form reference, chooses the main form and cleans up after a failure. The first two
// tests provoke a throw and read the message box that the test kit answers. The CreateForm tests
// use small form classes whose constructors either succeed or throw, then look at the global
// references, the application's component count and the number of live shapes. The application
// outlives a single test, so the fixture empties it before and after each of these.
constexpr const char* kTwoShapes = R"(
object Form: TForm
  ClientWidth = 200
  ClientHeight = 100
  object Thrower: TShape
    Left = 0
    Top = 0
    Width = 50
    Height = 50
    OnMouseDown = ThrowerMouseDown
  end
  object Counter: TShape
    Left = 100
    Top = 0
    Width = 50
    Height = 50
    OnMouseDown = CounterMouseDown
  end
end
)";

TEST(ErrorReport, AnEscapingExceptionIsShownWithTheTitleAndTheProgramGoesOn)
{
    vcl::Application->SetTitle("Pictavo {BMP, WMF, ICO}");
    int counted = 0;
    DescribedForm form(kTwoShapes, [&](DescribedForm& f) {
        f.RegisterHandler("ThrowerMouseDown", vcl::TMouseEvent([&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
            // The message has no full stop, so the box is expected to add one: "Boom" is shown as
            // "Boom.".
            throw vcl::Exception("Boom");
        }));
        f.RegisterHandler("CounterMouseDown", vcl::TMouseEvent([&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { ++counted; }));
    });
    form.ShowOnScreen();

    const auto box = testkit::AnswerMessageBox([&] { testkit::Click(form.Get<vcl::TShape>("Thrower"), 10, 10); });
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.title, "Pictavo {BMP, WMF, ICO}");
    EXPECT_EQ(box.text, "Boom.");
    EXPECT_EQ(box.icon, QMessageBox::Critical);

    // A click on another shape after the box has closed shows that events are still delivered.
    testkit::Click(form.Get<vcl::TShape>("Counter"), 10, 10);
    EXPECT_EQ(counted, 1);
}

TEST(ErrorReport, AMessageThatEndsWithAFullStopGetsNoSecondOne)
{
    const auto box = testkit::AnswerMessageBox([] {
        // Throwing inside Dispatch reaches the error report without a form or an event.
        vcl::Application->Dispatch([] { throw vcl::EInvalidGraphic("Bitmap image is not valid."); });
    });
    EXPECT_EQ(box.text, "Bitmap image is not valid.");
}

// ---------------------------------------------------------------- CreateForm

class TProbeForm;
TProbeForm* ProbeForm = nullptr;
TProbeForm* SecondProbe = nullptr;

class TProbeForm : public vcl::TForm {
public:
    explicit TProbeForm(vcl::TComponent* owner) : TForm(owner)
    {
        // True only if CreateForm stored the new pointer before the constructor body ran. Either
        // global may be the one passed in, so both are compared.
        referenceSetInside = ProbeForm == this || SecondProbe == this;
    }
    bool referenceSetInside = false;
};

// Counts its live instances, to see that a failed creation frees what it built.
class TCountedShape : public vcl::TShape {
public:
    explicit TCountedShape(vcl::TComponent* owner) : TShape(owner) { ++live; }
    ~TCountedShape() override { --live; }
    // Nothing resets the counter, so a check for 0 also relies on earlier tests having destroyed
    // their shapes.
    static inline int live = 0;
};

class TBrokenForm : public vcl::TForm {
public:
    explicit TBrokenForm(vcl::TComponent* owner) : TForm(owner)
    {
        // Shape1 loads without trouble and Shape2 then fails on its property, so a finished child
        // already exists when the exception leaves the constructor. The destructor of TBrokenForm
        // does not run in that case; only the completed TForm base is destroyed, and the children
        // have to go with it.
        vcl::LoadFormDescriptionText(*this, R"(
object Broken: TBrokenForm
  object Shape1: TCountedShape
    Width = 10
  end
  object Shape2: TCountedShape
    NoSuchProperty = 1
  end
end
)");
    }
};
TBrokenForm* BrokenForm = nullptr;

// Names a field that its description has no component for.
class TFieldlessForm : public vcl::TForm {
public:
    explicit TFieldlessForm(vcl::TComponent* owner) : TForm(owner)
    {
        // Shape1 has a component in the description and Shape2 has none, so the error must name
        // Shape2.
        Field("Shape1", Shape1);
        Field("Shape2", Shape2);
        vcl::LoadFormDescriptionText(*this, R"(
object Fieldless: TFieldlessForm
  object Shape1: TCountedShape
  end
end
)");
    }
    vcl::TShape* Shape1 = nullptr;
    vcl::TShape* Shape2 = nullptr;
};
TFieldlessForm* FieldlessForm = nullptr;

class CreateForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        vcl::RegisterPlatformClasses();
        vcl::ClassRegistry::Instance().Register("TCountedShape", "TShape", [](vcl::TComponent* o) { return new TCountedShape(o); });
        // Clears what earlier tests left with the application, so that MainForm starts out null.
        vcl::Application->DestroyComponents();
    }
    void TearDown() override
    {
        vcl::Application->DestroyComponents();
        // The application owned these forms and has just destroyed them, so the globals would
        // otherwise dangle into the next test.
        ProbeForm = SecondProbe = nullptr;
    }
};

TEST_F(CreateForm, SetsTheReferenceBeforeTheConstructorAndMakesTheFirstFormTheMainForm)
{
    ASSERT_EQ(vcl::Application->MainForm(), nullptr);
    vcl::Application->CreateForm(ProbeForm);
    vcl::Application->CreateForm(SecondProbe);
    ASSERT_NE(ProbeForm, nullptr);
    EXPECT_TRUE(ProbeForm->referenceSetInside);
    EXPECT_TRUE(SecondProbe->referenceSetInside);
    EXPECT_EQ(vcl::Application->MainForm(), ProbeForm);
    EXPECT_EQ(ProbeForm->Owner(), vcl::Application);
    EXPECT_EQ(SecondProbe->Owner(), vcl::Application);
}

TEST_F(CreateForm, ABrokenDescriptionLeavesTheReferenceNullAndPassesTheErrorOn)
{
    // Taken before the attempt, so the later comparison holds whatever the application already
    // owns.
    const std::size_t owned = vcl::Application->ComponentCount();
    EXPECT_THROW(vcl::Application->CreateForm(BrokenForm), vcl::EReadError);
    EXPECT_EQ(BrokenForm, nullptr);
    EXPECT_EQ(TCountedShape::live, 0);
    EXPECT_EQ(vcl::Application->ComponentCount(), owned);
    EXPECT_EQ(vcl::Application->MainForm(), nullptr);
}

TEST_F(CreateForm, AFieldWithoutItsComponentInTheDescriptionIsAnError)
{
    try {
        vcl::Application->CreateForm(FieldlessForm);
        // FAIL returns from the test, so the checks after the try block run only once an exception
        // was caught.
        FAIL() << "the form was created with a null field";
    } catch (const vcl::EReadError& e) {
        EXPECT_EQ(e.Message(), "Field Shape2 has no component in the form description");
    }
    EXPECT_EQ(FieldlessForm, nullptr);
    EXPECT_EQ(TCountedShape::live, 0);
}

} // namespace
