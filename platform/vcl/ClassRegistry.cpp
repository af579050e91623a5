/*
 * Keeps one table of component classes, each with its parent's name, a creator and property
 * setters, and turns parsed property values into typed ones. Classes have to be registered before
 * a lookup can find them. A setter obtained from FindProperty calls the converters below, and a
 * value of the wrong kind ends in BadValue, whose EReadError carries the line of the description.
 */
#include "platform/vcl/ClassRegistry.h"

#include "platform/vcl/Forms.h"

namespace vcl {

ClassRegistry& ClassRegistry::Instance()
{
    // Being built on first use, the registry is ready even for registrations that run during
    // static initialisation.
    static ClassRegistry registry;
    return registry;
}

ClassInfo& ClassRegistry::Register(const std::string& name, const std::string& parent,
                                   std::function<TComponent*(TComponent*)> create)
{
    // Names compare without case, and for a known name the new parent and creator are ignored. Map
    // entries do not move, so the returned reference stays valid while more classes are added.
    auto [it, inserted] = classes_.try_emplace(name);
    if (inserted) {
        it->second.name = name;
        it->second.parent = parent;
        it->second.create = std::move(create);
    }
    return it->second;
}

const ClassInfo* ClassRegistry::Find(const std::string& name) const
{
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
}

const PropertySetter* ClassRegistry::FindProperty(const std::string& className, const std::string& property) const
{
    // The nearest class wins, so a derived class can replace an inherited setter. The walk ends at
    // an empty or unregistered parent, so parent links must not form a circle.
    for (const ClassInfo* info = Find(className); info; info = info->parent.empty() ? nullptr : Find(info->parent)) {
        auto it = info->properties.find(property);
        if (it != info->properties.end())
            return &it->second;
    }
    return nullptr;
}

void BadValue(const PropertyValue& v, const std::string& what)
{
    throw EReadError(what + " (line " + std::to_string(v.line) + ")");
}

long long IntegerValue(const PropertyValue& v)
{
    if (v.kind != PropertyValue::Kind::Integer)
        BadValue(v, "Invalid integer value " + v.text);
    return v.integer;
}

bool BoolValue(const PropertyValue& v)
{
    // Only the bare words count, in any case: TRUE is accepted, while the number 1 or a quoted
    // 'True' raises.
    if (v.kind == PropertyValue::Kind::Identifier) {
        if (strcasecmp(v.text.c_str(), "true") == 0)
            return true;
        if (strcasecmp(v.text.c_str(), "false") == 0)
            return false;
    }
    BadValue(v, "Invalid boolean value " + v.text);
}

const std::string& StringValue(const PropertyValue& v)
{
    if (v.kind != PropertyValue::Kind::String)
        BadValue(v, "Invalid string value " + v.text);
    // The reference points into v, so it must not outlive the value.
    return v.text;
}

const std::string& IdentifierValue(const PropertyValue& v)
{
    if (v.kind != PropertyValue::Kind::Identifier)
        BadValue(v, "Invalid property value " + v.text);
    return v.text;
}

const std::vector<std::string>& ListValue(const PropertyValue& v)
{
    // A set fills items as well, but is still refused here because its kind differs.
    if (v.kind != PropertyValue::Kind::List)
        BadValue(v, "Invalid list value " + v.text);
    return v.items;
}

TColor ColorValue(const PropertyValue& v)
{
    static const std::map<std::string, TColor, CaseLess> names = {
        {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
        {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
        {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
        {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
        {"clScrollBar", clScrollBar}, {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
        {"clInactiveCaption", clInactiveCaption}, {"clMenu", clMenu}, {"clWindow", clWindow},
        {"clWindowFrame", clWindowFrame}, {"clMenuText", clMenuText}, {"clWindowText", clWindowText},
        {"clCaptionText", clCaptionText}, {"clActiveBorder", clActiveBorder}, {"clInactiveBorder", clInactiveBorder},
        {"clAppWorkSpace", clAppWorkSpace}, {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText},
        {"clBtnFace", clBtnFace}, {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText},
        {"clBtnText", clBtnText}, {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
    };
    // A number is taken as the colour itself; anything else has to be an identifier from the
    // table, or EnumValue raises.
    if (v.kind == PropertyValue::Kind::Integer)
        return static_cast<TColor>(v.integer);
    return EnumValue(v, names);
}

bool SetFontProperty(TFont& font, const std::string& property, const PropertyValue& v)
{
    static const std::map<std::string, TFontStyle, CaseLess> styles = {
        {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
    if (strcasecmp(property.c_str(), "Name") == 0)
        font.SetName(StringValue(v));
    else if (strcasecmp(property.c_str(), "Height") == 0)
        font.SetHeight(static_cast<int>(IntegerValue(v)));
    else if (strcasecmp(property.c_str(), "Size") == 0)
        font.SetSize(static_cast<int>(IntegerValue(v)));
    else if (strcasecmp(property.c_str(), "Color") == 0)
        font.SetColor(ColorValue(v));
    else if (strcasecmp(property.c_str(), "Style") == 0)
        font.SetStyle(SetValue(v, styles));
    else
        return false;
    // False is kept for an unknown property name; a known name with an unsuitable value raises
    // instead.
    return true;
}

const std::any* FindHandlerAny(TForm& form, const PropertyValue& v)
{
    // The handler stays wrapped in std::any because only FindEventHandler knows the event type to
    // cast it to. The result is never null, as a missing name raises.
    const std::any* handler = form.FindHandler(IdentifierValue(v));
    if (!handler)
        BadValue(v, "Invalid event handler " + v.text);
    return handler;
}

} // namespace vcl
