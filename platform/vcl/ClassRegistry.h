#pragma once
// Published properties by class: each control class registers its properties once, with their
// setters, and the form loader finds the setter by name (up the class chain).
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <strings.h>

#include "platform/vcl/Component.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"

namespace vcl {

class TForm;
class TPicture;

struct PropertyValue {
    enum class Kind { Integer, String, Identifier, Set, List };
    Kind kind = Kind::Integer;
    long long integer = 0;
    std::string text;                // the string, or the identifier
    std::vector<std::string> items;  // a set's members, or a list's strings
    int line = 0;
};

// Applies one value; `form` is the form being loaded (for handlers and component references).
using PropertySetter = std::function<void(TComponent& target, const PropertyValue& value, TForm& form)>;

struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

struct ClassInfo {
    std::string name;
    std::string parent;
    std::function<TComponent*(TComponent* owner)> create;  // null for abstract classes
    std::map<std::string, PropertySetter, CaseLess> properties;

    ClassInfo& Property(const std::string& property, PropertySetter setter)
    {
        properties[property] = std::move(setter);
        return *this;
    }
};

class ClassRegistry {
public:
    static ClassRegistry& Instance();
    // Registers a class once; later calls return the same entry.
    ClassInfo& Register(const std::string& name, const std::string& parent,
                        std::function<TComponent*(TComponent*)> create);
    bool Registered(const std::string& name) const { return classes_.count(name) != 0; }
    const ClassInfo* Find(const std::string& name) const;
    const PropertySetter* FindProperty(const std::string& className, const std::string& property) const;

private:
    std::map<std::string, ClassInfo, CaseLess> classes_;
};

// Value conversions, raising EReadError with the line when the value has the wrong form.
long long IntegerValue(const PropertyValue& v);
bool BoolValue(const PropertyValue& v);
const std::string& StringValue(const PropertyValue& v);
TColor ColorValue(const PropertyValue& v);
const std::string& IdentifierValue(const PropertyValue& v);
const std::vector<std::string>& ListValue(const PropertyValue& v);
[[noreturn]] void BadValue(const PropertyValue& v, const std::string& what);

template <class E>
E EnumValue(const PropertyValue& v, const std::map<std::string, E, CaseLess>& names)
{
    auto it = names.find(IdentifierValue(v));
    if (it == names.end())
        BadValue(v, "Invalid property value " + v.text);
    return it->second;
}

template <class E>
std::set<E> SetValue(const PropertyValue& v, const std::map<std::string, E, CaseLess>& names)
{
    if (v.kind != PropertyValue::Kind::Set)
        BadValue(v, "Invalid property value");
    std::set<E> out;
    for (const std::string& item : v.items) {
        auto it = names.find(item);
        if (it == names.end())
            BadValue(v, "Invalid property value " + item);
        out.insert(it->second);
    }
    return out;
}

// The form's handler of that name and type; EReadError when it has none.
const std::any* FindHandlerAny(TForm& form, const PropertyValue& v);
template <class Event>
Event FindEventHandler(TForm& form, const PropertyValue& v)
{
    const std::any* handler = FindHandlerAny(form, v);
    if (const Event* e = std::any_cast<Event>(handler))
        return *e;
    BadValue(v, "Invalid event handler " + v.text);
}

// Setter makers for the common property kinds.
template <class T, class Arg>
PropertySetter Setter(void (T::*set)(Arg), std::function<std::decay_t<Arg>(const PropertyValue&)> convert)
{
    return [set, convert](TComponent& c, const PropertyValue& v, TForm&) { (dynamic_cast<T&>(c).*set)(convert(v)); };
}
template <class T>
PropertySetter IntProperty(void (T::*set)(int))
{
    return [set](TComponent& c, const PropertyValue& v, TForm&) { (dynamic_cast<T&>(c).*set)(static_cast<int>(IntegerValue(v))); };
}
template <class T>
PropertySetter BoolProperty(void (T::*set)(bool))
{
    return [set](TComponent& c, const PropertyValue& v, TForm&) { (dynamic_cast<T&>(c).*set)(BoolValue(v)); };
}
template <class T>
PropertySetter StringProperty(void (T::*set)(const std::string&))
{
    return [set](TComponent& c, const PropertyValue& v, TForm&) { (dynamic_cast<T&>(c).*set)(StringValue(v)); };
}
template <class T>
PropertySetter ColorProperty(void (T::*set)(TColor))
{
    return [set](TComponent& c, const PropertyValue& v, TForm&) { (dynamic_cast<T&>(c).*set)(ColorValue(v)); };
}
template <class T, class E>
PropertySetter EnumProperty(void (T::*set)(E), std::map<std::string, E, CaseLess> names)
{
    return [set, names](TComponent& c, const PropertyValue& v, TForm&) { (dynamic_cast<T&>(c).*set)(EnumValue(v, names)); };
}
// An event: the value names a handler that the form registered, of the event's type.
template <class T, class Event>
PropertySetter EventProperty(Event T::*member)
{
    return [member](TComponent& c, const PropertyValue& v, TForm& form) {
        dynamic_cast<T&>(c).*member = FindEventHandler<Event>(form, v);
    };
}

// A reference to another component of the form, resolved when the whole description is read.
using ComponentFixup = std::function<void(TComponent& target, TComponent* referenced)>;
PropertySetter ComponentProperty(ComponentFixup fixup);

// Assigns one of a font's properties ("Name", "Height", "Size", "Color", "Style"); false for
// a name that is none of them.
bool SetFontProperty(TFont& font, const std::string& property, const PropertyValue& value);

// Font.Name, Font.Height, Font.Color, Font.Style and Font.Size for a class with a font.
template <class T>
void FontProperties(ClassInfo& info, const std::string& prefix, TFont& (T::*font)())
{
    auto get = [font](TComponent& c) -> TFont& { return (dynamic_cast<T&>(c).*font)(); };
    for (const char* property : {"Name", "Height", "Size", "Color", "Style"})
        info.Property(prefix + "." + property, [get, property = std::string(property)](TComponent& c, const PropertyValue& v, TForm&) {
            SetFontProperty(get(c), property, v);
        });
}

} // namespace vcl
