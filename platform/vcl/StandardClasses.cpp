// The properties every control and form publishes, and the list of the platform's control
// classes that a form description may name.
#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Picture.h"
#include "platform/vcl/Registrations.h"

namespace vcl {
namespace {

const std::map<std::string, TAlign, CaseLess> kAligns = {
    {"alNone", alNone}, {"alTop", alTop}, {"alBottom", alBottom}, {"alLeft", alLeft}, {"alRight", alRight}, {"alClient", alClient}};

// TControl names no base class and so is the root here; TGraphicControl and TWinControl name it,
// and TForm names TWinControl. A property that controls have in common is listed once, at the
// highest class that has it.
void RegisterControl()
{
    // The last use of c comes before the next Register call, so nothing here depends on the
    // reference staying valid while the registry grows.
    ClassInfo& c = ClassRegistry::Instance().Register("TControl", "", nullptr);
    // Event entries point at the event itself, the others at a setter, so a loaded value takes the
    // same path as one set in code.
    c.Property("Left", IntProperty(&TControl::SetLeft))
        .Property("Top", IntProperty(&TControl::SetTop))
        .Property("Width", IntProperty<TControl>(&TControl::SetWidth))
        .Property("Height", IntProperty<TControl>(&TControl::SetHeight))
        .Property("ClientWidth", IntProperty<TControl>(&TControl::SetClientWidth))
        .Property("ClientHeight", IntProperty<TControl>(&TControl::SetClientHeight))
        .Property("Caption", StringProperty(&TControl::SetCaption))
        .Property("Visible", BoolProperty<TControl>(&TControl::SetVisible))
        .Property("Enabled", BoolProperty<TControl>(&TControl::SetEnabled))
        .Property("Color", ColorProperty(&TControl::SetColor))
        .Property("ParentColor", BoolProperty(&TControl::SetParentColor))
        .Property("ParentFont", BoolProperty(&TControl::SetParentFont))
        .Property("Hint", StringProperty(&TControl::SetHint))
        .Property("ShowHint", BoolProperty(&TControl::SetShowHint))
        .Property("ParentShowHint", BoolProperty(&TControl::SetParentShowHint))
        .Property("HelpContext", IntProperty(&TControl::SetHelpContext))
        .Property("Align", EnumProperty(&TControl::SetAlign, kAligns))
        .Property("Tag", IntProperty<TComponent>(&TComponent::SetTag))
        .Property("OnClick", EventProperty(&TControl::OnClick))
        .Property("OnDblClick", EventProperty(&TControl::OnDblClick))
        .Property("OnMouseDown", EventProperty(&TControl::OnMouseDown))
        .Property("OnMouseUp", EventProperty(&TControl::OnMouseUp))
        .Property("OnMouseMove", EventProperty(&TControl::OnMouseMove));
    // Font is an object reached through its accessor, not a single value, so a helper adds its
    // properties under this name.
    FontProperties<TControl>(c, "Font", &TControl::Font);
    // Adds no properties of its own; the entry only places the class beneath TControl.
    ClassRegistry::Instance().Register("TGraphicControl", "TControl", nullptr);
    ClassRegistry::Instance()
        .Register("TWinControl", "TControl", nullptr)
        .Property("TabOrder", IntProperty(&TWinControl::SetTabOrder))
        .Property("TabStop", BoolProperty(&TWinControl::SetTabStop))
        .Property("OnKeyDown", EventProperty(&TWinControl::OnKeyDown))
        .Property("OnKeyPress", EventProperty(&TWinControl::OnKeyPress))
        .Property("OnEnter", EventProperty(&TWinControl::OnEnter))
        .Property("OnExit", EventProperty(&TWinControl::OnExit));
}

void RegisterForm()
{
    static const std::map<std::string, TFormBorderStyle, CaseLess> borders = {
        {"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsSizeable", bsSizeable}, {"bsDialog", bsDialog}};
    // Static storage lets the captureless BorderIcons lambda name this map, and keeps it alive for
    // when that lambda runs, after this function has returned.
    static const std::map<std::string, TBorderIcon, CaseLess> icons = {
        {"biSystemMenu", biSystemMenu}, {"biMinimize", biMinimize}, {"biMaximize", biMaximize}};
    static const std::map<std::string, TFormStyle, CaseLess> styles = {{"fsNormal", fsNormal}, {"fsStayOnTop", fsStayOnTop}};
    static const std::map<std::string, TPosition, CaseLess> positions = {
        {"poDesigned", poDesigned}, {"poDefault", poDefault}, {"poScreenCenter", poScreenCenter}};
    // Makes a property known without effect: a description may give PixelsPerInch or TextHeight,
    // and the form stays as it was whatever the value.
    auto ignore = [](TComponent&, const PropertyValue&, TForm&) {};
    // The setters written out below cast the component to TForm by reference, so one handed
    // another class raises std::bad_cast. A dotted name such as HorzScrollBar.Range is registered
    // whole, and its setter reaches the scroll bar itself.
    ClassRegistry::Instance()
        .Register("TForm", "TWinControl", nullptr)
        .Property("BorderStyle", EnumProperty(&TForm::SetBorderStyle, borders))
        .Property("BorderIcons", [](TComponent& c, const PropertyValue& v, TForm&) { dynamic_cast<TForm&>(c).SetBorderIcons(SetValue(v, icons)); })
        .Property("FormStyle", EnumProperty(&TForm::SetFormStyle, styles))
        .Property("Position", EnumProperty(&TForm::SetPosition, positions))
        .Property("KeyPreview", [](TComponent& c, const PropertyValue& v, TForm&) { dynamic_cast<TForm&>(c).SetKeyPreview(BoolValue(v)); })
        .Property("Icon", [](TComponent& c, const PropertyValue& v, TForm&) {
            auto& form = dynamic_cast<TForm&>(c);
            LoadGraphicResource(form.Icon(), StringValue(v));
            // A TGraphic has no change event, unlike TPicture, so the form is told here. If the
            // load throws, this call is skipped.
            form.IconChanged();
        })
        .Property("ActiveControl", ComponentProperty([](TComponent& c, TComponent* ref) {
            // The pointer cast gives null for a component that is no TWinControl, so
            // SetActiveControl then receives null and nothing is thrown by the cast.
            dynamic_cast<TForm&>(c).SetActiveControl(dynamic_cast<TWinControl*>(ref));
        }))
        .Property("HorzScrollBar.Range", [](TComponent& c, const PropertyValue& v, TForm&) { dynamic_cast<TForm&>(c).HorzScrollBar().SetRange(static_cast<int>(IntegerValue(v))); })
        .Property("VertScrollBar.Range", [](TComponent& c, const PropertyValue& v, TForm&) { dynamic_cast<TForm&>(c).VertScrollBar().SetRange(static_cast<int>(IntegerValue(v))); })
        .Property("PixelsPerInch", ignore)
        .Property("TextHeight", ignore)
        .Property("OnCreate", EventProperty(&TForm::OnCreate))
        .Property("OnShow", EventProperty(&TForm::OnShow))
        .Property("OnHide", EventProperty(&TForm::OnHide))
        .Property("OnDestroy", EventProperty(&TForm::OnDestroy))
        .Property("OnCloseQuery", EventProperty(&TForm::OnCloseQuery))
        .Property("OnDropFiles", EventProperty(&TForm::OnDropFiles));
}

} // namespace

void RegisterPlatformClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a call made from within a registration returns at once
    // instead of registering everything again.
    done = true;
    // Bases go first: RegisterForm names TWinControl, which this call adds.
    RegisterControl();
    RegisterForm();
    // Follows the table's order; a further group of platform controls joins by an entry there,
    // with no change here.
    for (void (*registration)() : kControlRegistrations)
        registration();
}

} // namespace vcl
