/*
 * Turns the text of a form description into live components on a form. Parser first builds a
 * complete tree of ObjectNode, and LoadTree then walks it, creating components and applying
 * properties through the setters of ClassRegistry. References between components are only recorded
 * during that walk, in the list pendingReferences points to, and are joined once every component
 * exists. PrepareDescribedFonts can parse the descriptions in advance; its trees wait in
 * ParsedAhead until LoadFormDescription takes them out.
 */
#include "platform/vcl/FormLoader.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <vector>

#include <QDirIterator>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>

#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ReadListing.h"

namespace vcl {
namespace {

struct ObjectNode {
    std::string name;
    std::string className;
    int line = 0;
    // A list rather than a map, because setters run in the order written. Properties and children
    // are stored apart, so an object's own properties are all applied before its children are
    // created, even where the text mixes them.
    std::vector<std::pair<std::string, PropertyValue>> properties;
    std::vector<std::unique_ptr<ObjectNode>> children;
};

// A recursive descent parser that works directly on the characters, with pos_ as its only place in
// the text. Each reading method skips blanks first, so callers need not. The first error throws,
// and no partial tree gets out.
class Parser {
public:
    Parser(const std::string& text, std::string source) : text_(text), source_(std::move(source)) {}

    std::unique_ptr<ObjectNode> ParseRoot()
    {
        auto root = ParseObject();
        SkipBlank();
        if (pos_ < text_.size())
            Fail("Text after the form's end");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& what)
    {
        throw EReadError("Error reading " + source_ + ": " + what + " (line " + std::to_string(line_) + ")");
    }

    void SkipBlank()
    {
        // The only place that counts lines. It stays right because strings refuse a line break and
        // a comment stops in front of its own, leaving it for the next round.
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    std::string Word()
    {
        SkipBlank();
        const std::size_t start = pos_;
        // The dot belongs to a word, so "Font.Height" arrives as one property name.
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' || text_[pos_] == '.'))
            ++pos_;
        if (start == pos_)
            Fail("Identifier expected");
        return text_.substr(start, pos_ - start);
    }

    void Expect(char c)
    {
        SkipBlank();
        if (pos_ >= text_.size() || text_[pos_] != c)
            Fail(std::string("'") + c + "' expected");
        ++pos_;
    }

    bool PeekWord(const char* word)
    {
        SkipBlank();
        const std::size_t n = std::char_traits<char>::length(word);
        if (text_.compare(pos_, n, word) != 0)
            return false;
        // The word must end here: "endless" starts with "end" but is followed by a letter, so it
        // is left to be read as a property name. Only blanks are consumed, never the word.
        const std::size_t after = pos_ + n;
        return after >= text_.size() || !(std::isalnum(static_cast<unsigned char>(text_[after])) || text_[after] == '_');
    }

    std::unique_ptr<ObjectNode> ParseObject()
    {
        SkipBlank();
        auto node = std::make_unique<ObjectNode>();
        node->line = line_;
        if (Word() != "object")
            Fail("'object' expected");
        // "object Name: TClass", or "object TClass" for a component without a name.
        node->className = Word();
        SkipBlank();
        if (pos_ < text_.size() && text_[pos_] == ':') {
            ++pos_;
            // In "object Panel1: TPanel" the first word was stored as the class; the colon shows
            // that it was the name, so it moves over and TPanel takes its place.
            node->name = node->className;
            node->className = Word();
        }
        for (;;) {
            if (PeekWord("end")) {
                Word();
                return node;
            }
            if (PeekWord("object")) {
                node->children.push_back(ParseObject());
                continue;
            }
            // Tested before Word, so that a text cut short is reported as a missing 'end' rather
            // than a missing identifier.
            if (pos_ >= text_.size())
                Fail("'end' expected");
            std::string property = Word();
            Expect('=');
            node->properties.emplace_back(std::move(property), Value());
        }
    }

    PropertyValue Value()
    {
        SkipBlank();
        PropertyValue v;
        // Taken after the blanks are skipped, so errors point at the line where the value itself
        // starts.
        v.line = line_;
        if (pos_ >= text_.size())
            Fail("Value expected");
        const char c = text_[pos_];
        if (c == '\'') {
            v.kind = PropertyValue::Kind::String;
            ++pos_;
            for (;;) {
                if (pos_ >= text_.size() || text_[pos_] == '\n')
                    Fail("Unterminated string");
                if (text_[pos_] == '\'') {
                    // A doubled quote stands for one and the string goes on: 'it''s' gives it's. A
                    // single quote ends it.
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                        v.text += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                v.text += text_[pos_++];
            }
        } else if (c == '(') {
            // A list of strings, as a memo's lines.
            v.kind = PropertyValue::Kind::List;
            ++pos_;
            for (;;) {
                SkipBlank();
                if (pos_ < text_.size() && text_[pos_] == ')') {
                    ++pos_;
                    break;
                }
                if (pos_ >= text_.size() || text_[pos_] != '\'')
                    Fail("String expected in the list");
                // The check above guarantees a quote here, so the nested call can only return a
                // string. Items are separated by blanks alone, without commas.
                v.items.push_back(Value().text);
            }
        } else if (c == '[') {
            v.kind = PropertyValue::Kind::Set;
            ++pos_;
            SkipBlank();
            // The empty set is handled apart, since Word would fail on the closing bracket.
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return v;
            }
            for (;;) {
                v.items.push_back(Word());
                SkipBlank();
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                Expect(']');
                break;
            }
        } else if (c == '-' || c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
            v.kind = PropertyValue::Kind::Integer;
            const bool negative = c == '-';
            if (negative)
                ++pos_;
            const bool hex = pos_ < text_.size() && text_[pos_] == '$';
            if (hex)
                ++pos_;
            const std::size_t start = pos_;
            while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
            v.text = text_.substr(start, pos_ - start);
            // The text holds neither sign nor '$': -13 gives text "13" and integer -13. Sixteen
            // hex digits can still exceed a signed 64-bit number, as $FFFFFFFFFFFFFFFF does; stoll
            // then throws and the number is refused.
            if (v.text.empty() || v.text.size() > 16)
                Fail("Invalid number");
            try {
                v.integer = std::stoll(v.text, nullptr, hex ? 16 : 10);
            } catch (const std::exception&) {
                Fail("Invalid number " + v.text);
            }
            if (negative)
                v.integer = -v.integer;
        } else {
            v.kind = PropertyValue::Kind::Identifier;
            v.text = Word();
        }
        return v;
    }

    // A reference, not a copy: the text must outlive the parser. Both uses parse within a single
    // expression, so even a temporary string lasts long enough.
    const std::string& text_;
    std::string source_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

struct PendingReference {
    TComponent* target;
    std::string name;
    ComponentFixup fixup;
    int line;
};

// The load in progress, for component references that wait for the whole description.
std::vector<PendingReference>* pendingReferences = nullptr;

TComponent* FindByName(TComponent& root, const std::string& name)
{
    // The form itself is tried first, so a property can refer to the form as well as to a
    // component on it.
    if (strcasecmp(root.Name().c_str(), name.c_str()) == 0)
        return &root;
    return root.FindComponent(name);
}

void ApplyProperties(TComponent& target, const std::string& className, const ObjectNode& node, TForm& form)
{
    for (const auto& [property, value] : node.properties) {
        const PropertySetter* setter = ClassRegistry::Instance().FindProperty(className, property);
        if (!setter)
            throw EReadError("Error reading " + node.name + "." + property + ": Property " + property +
                             " does not exist (line " + std::to_string(value.line) + ")");
        (*setter)(target, value, form);
    }
}

// Walks the tree depth first. Every component is owned by the form however deep it sits, while its
// parent follows the nesting. Name, field and parent are set before the properties, so setters
// work on a component already in its place.
void CreateChildren(const ObjectNode& node, TComponent& parentComponent, TForm& form, std::vector<TComponent*>& created)
{
    for (const auto& child : node.children) {
        const ClassInfo* info = ClassRegistry::Instance().Find(child->className);
        if (!info || !info->create)
            throw EReadError("Class " + child->className + " not found (line " + std::to_string(child->line) + ")");
        TComponent* component = info->create(&form);
        component->SetLoading(true);
        component->SetName(child->name);
        // BindField also answers true for a name the form has not registered; false means that the
        // registered field refused this component.
        if (!child->name.empty() && !form.BindField(child->name, component))
            throw EReadError("Field " + child->name + " is not a " + child->className);
        if (auto* control = dynamic_cast<TControl*>(component))
            if (auto* parent = dynamic_cast<TWinControl*>(&parentComponent))
                control->SetParent(parent);
        ApplyProperties(*component, child->className, *child, form);
        // Added before its children, so Loaded later reaches a parent before what it contains.
        created.push_back(component);
        CreateChildren(*child, *component, form, created);
    }
}

} // namespace

PropertySetter ComponentProperty(ComponentFixup fixup)
{
    // The setter only notes the request, because the named component may stand further down in the
    // text. LoadTree runs the fixup later; with no load in progress there is no list to note it
    // in.
    return [fixup](TComponent& target, const PropertyValue& v, TForm&) {
        if (!pendingReferences)
            BadValue(v, "Component references are read only with a form");
        pendingReferences->push_back({&target, IdentifierValue(v), fixup, v.line});
    };
}

namespace {

void LoadTree(TForm& form, const ObjectNode& root)
{
    RegisterPlatformClasses();
    const ListingSnapshot oneLook;
    std::vector<PendingReference> references;
    // A load can start inside another one, for instance when a setter makes a further form. Each
    // has its own list, and Restore puts the outer one back even when an exception ends this load.
    std::vector<PendingReference>* outer = pendingReferences;
    pendingReferences = &references;
    struct Restore {
        std::vector<PendingReference>* outer;
        ~Restore() { pendingReferences = outer; }
    } restore{outer};

    form.SetName(root.name);
    // The root's properties belong to the form, whose own class is the program's.
    ApplyProperties(form, "TForm", root, form);
    std::vector<TComponent*> created;
    CreateChildren(root, form, form, created);
    // A field the description does not fill would stay null until the program met it.
    for (const std::string& field : form.FieldNames())
        if (!form.FindComponent(field))
            throw EReadError("Field " + field + " has no component in the form description");
    // Runs after all components exist and before any Loaded call, so Loaded finds the references
    // already joined.
    for (const PendingReference& ref : references) {
        TComponent* referenced = FindByName(form, ref.name);
        if (!referenced)
            throw EReadError("Invalid property value " + ref.name + " (line " + std::to_string(ref.line) + ")");
        ref.fixup(*ref.target, referenced);
    }
    for (TComponent* c : created) {
        c->SetLoading(false);
        c->Loaded();
    }
    form.Loaded();
}

// The descriptions that PrepareDescribedFonts read, by resource path, until their forms are made.
std::map<std::string, std::unique_ptr<ObjectNode>>& ParsedAhead()
{
    static std::map<std::string, std::unique_ptr<ObjectNode>> parsed;
    return parsed;
}

} // namespace

void LoadFormDescriptionText(TForm& form, const std::string& text, const std::string& sourceName)
{
    // The whole text is parsed before LoadTree starts, so a syntax error leaves the form
    // untouched.
    LoadTree(form, *Parser(text, sourceName).ParseRoot());
}

namespace {

// The fonts an object and its children name: a child's own font properties change its parent's.
void CollectFonts(const ObjectNode& node, TFont font, std::vector<TFont>& fonts)
{
    bool named = false;
    // "Font.Height" is passed on as "Height". SetFontProperty stands left of the || so that it
    // still runs once named is true; the other way round, later font properties would be skipped.
    // The font is this call's own copy, so siblings do not affect each other.
    for (const auto& [property, value] : node.properties)
        if (property.size() > 5 && strncasecmp(property.c_str(), "Font.", 5) == 0)
            named = SetFontProperty(font, property.substr(5), value) || named;
    if (named)
        fonts.push_back(font);
    for (const auto& child : node.children)
        CollectFonts(*child, font, fonts);
}

} // namespace

void PrepareDescribedFonts()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    std::vector<TFont> fonts;
    QDirIterator files(QStringLiteral(":/forms"), {QStringLiteral("*.form")}, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        try {
            auto root = Parser(file.readAll().toStdString(), file.fileName().toStdString()).ParseRoot();
            CollectFonts(*root, TFont(), fonts);
            // Stored last: if parsing or collecting throws, no entry remains and
            // LoadFormDescription reads the text itself.
            ParsedAhead()[file.fileName().toStdString()] = std::move(root);
        } catch (const Exception&) {
        }
    }
    // Each font is compared with those before it, so of equal ones only the first is made. Asking
    // for the height makes Qt actually load the font.
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (std::none_of(fonts.begin(), fonts.begin() + std::ptrdiff_t(i), [&](const TFont& f) { return f.SameAs(fonts[i]); }))
            (void)QFontMetrics(fonts[i].ToQFont()).height();
    // The toolkit's own font, which widgets that draw their text themselves start from.
    (void)QFontMetrics(QGuiApplication::font()).height();
}

void LoadFormDescription(TForm& form, const std::string& resource)
{
    if (const auto ahead = ParsedAhead().find(resource); ahead != ParsedAhead().end()) {
        // The tree leaves the map before the load starts, so it serves one form only; a second
        // form from the same description parses the text again. The local pointer keeps it alive
        // after the entry is erased.
        const std::unique_ptr<ObjectNode> root = std::move(ahead->second);
        ParsedAhead().erase(ahead);
        LoadTree(form, *root);
        return;
    }
    QFile file(QString::fromStdString(resource));
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError("Cannot read the form description " + resource);
    const QByteArray bytes = file.readAll();
    LoadFormDescriptionText(form, bytes.toStdString(), resource);
}

} // namespace vcl
