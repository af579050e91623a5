#include "platform/win/ProfileFile.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace win {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

// Other is a line with text but no "=", such as "abc". It is never found as a key, yet it counts
// as an entry when a new key is placed or a section removed.
enum class Kind { Blank, Comment, Section, Key, Other };

// One line of the text, classified. Offsets index the whole text.
struct Line {
    std::size_t begin = 0;  // first byte of the line
    std::size_t end = 0;    // end of its text, before the line end
    // Equal to end only on a last line that has no line end; Set tests for that before it adds
    // text.
    std::size_t next = 0;   // first byte after its line end
    Kind kind = Kind::Blank;
    std::string_view name;       // Section, Key: trimmed
    // The span keeps any quotes. In "k = v  " at offset 0 the "=" is at 2 and the value runs from
    // 4 to 5, so a replacement leaves the blanks on both sides.
    std::size_t valueBegin = 0;  // Key: where a replacement value goes
    std::size_t valueEnd = 0;    // Key: end of the value without its trailing blanks
};

std::string_view TrimLeft(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(kBlanks);
    return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

std::string_view Trim(std::string_view s)
{
    s = TrimLeft(s);
    // For an empty string the search gives npos, and npos + 1 wraps to 0, so the result is empty.
    return s.substr(0, s.find_last_not_of(kBlanks) + 1);
}

std::string Folded(std::string_view s)
{
    std::string folded(s);
    std::transform(folded.begin(), folded.end(), folded.begin(), base::FoldCase);
    return folded;
}

// The order of the tests matters: ";a=b" must be a comment and "[a=b]" a header before any "=" is
// looked for.
void Classify(std::string_view text, Line& line)
{
    const std::string_view whole = text.substr(line.begin, line.end - line.begin);
    const std::string_view content = TrimLeft(whole);
    // Callers reuse one Line for the whole walk, so the last name must go. The value offsets are
    // not reset and mean something only for a Key.
    line.name = {};
    if (content.empty()) {
        line.kind = Kind::Blank;
    } else if (content.front() == ';') {
        line.kind = Kind::Comment;
    } else if (content.front() == '[') {
        // An unclosed header names the section up to the end of the line.
        line.kind = Kind::Section;
        // In "[ab] x" the bracket is at 3, which leaves 2 characters, "ab"; the rest of the line
        // is ignored. With no bracket, npos - 1 is still huge and substr stops at the end of the
        // line.
        line.name = Trim(content.substr(1, content.find(']') - 1));
    } else if (const std::size_t eq = whole.find('='); eq != std::string_view::npos) {
        line.kind = Kind::Key;
        line.name = Trim(whole.substr(0, eq));
        // A replacement keeps the blanks around the old value, unless there was no value at all.
        const std::size_t afterEq = line.begin + eq + 1;
        const std::string_view rest = whole.substr(eq + 1);
        const std::size_t first = rest.find_first_not_of(kBlanks);
        // Blanks alone are replaced whole: "k=  " set to "v" becomes "k=v".
        if (first == std::string_view::npos) {
            line.valueBegin = afterEq;
            line.valueEnd = line.end;
        } else {
            line.valueBegin = afterEq + first;
            line.valueEnd = afterEq + rest.find_last_not_of(kBlanks) + 1;
        }
    } else {
        line.kind = Kind::Other;
    }
}

// Walks the lines of a text; a byte-order mark before the first line is not part of it.
class LineReader {
public:
    explicit LineReader(std::string_view text)
        : text_(text), pos_(text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0)
    {
    }

    // Returns false at the end without touching line, so the caller still holds the last line
    // read. A text that ends in a line end gives no extra empty line after it.
    bool Next(Line& line)
    {
        if (pos_ >= text_.size())
            return false;
        line.begin = pos_;
        // Lines end in CR LF, LF or a lone CR.
        const std::size_t eol = text_.find_first_of("\r\n", pos_);
        if (eol == std::string_view::npos) {
            line.end = line.next = text_.size();
        } else {
            line.end = eol;
            line.next = text_.compare(eol, 2, "\r\n") == 0 ? eol + 2 : eol + 1;
        }
        pos_ = line.next;
        Classify(text_, line);
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_;
};

// Blank lines and comments are left out, so those that follow the last entry stay behind it when a
// key is added or the section goes.
bool IsEntry(Kind kind) { return kind == Kind::Key || kind == Kind::Other; }

// Ranges in ascending order, not overlapping; one pass, however many there are.
void EraseRanges(std::string& text, const std::vector<std::pair<std::size_t, std::size_t>>& ranges)
{
    if (ranges.empty())
        return;
    std::string kept;
    kept.reserve(text.size());
    std::size_t from = 0;
    for (const auto& [begin, end] : ranges) {
        // Copies the gap before each range: "abcdef" without 1 to 3 and 4 to 5 keeps "a", "d" and
        // "f".
        kept.append(text, from, begin - from);
        from = end;
    }
    kept.append(text, from);
    text = std::move(kept);
}

// Visits the key lines of a section (every section of that name), until `visit` says stop.
template <class Visit>
void ForEachKey(std::string_view text, std::string_view section, std::string_view key, Visit visit)
{
    LineReader reader(text);
    Line line;
    // Keys above the first header belong to no section and are never visited, not even for an
    // empty section name.
    bool inSection = false;
    while (reader.Next(line)) {
        if (line.kind == Kind::Section)
            inSection = base::EqualsIgnoreCase(line.name, section);
        else if (inSection && line.kind == Kind::Key && base::EqualsIgnoreCase(line.name, key) && !visit(line))
            return;
    }
}

// A value that would not read back as given (blanks around it, or a pair of quotes around it, which
// the read removes) is written in double quotes; every other one as it is.
std::string Stored(std::string_view value)
{
    const bool blanks = !value.empty() && (kBlanks.find(value.front()) != std::string_view::npos ||
                                          kBlanks.find(value.back()) != std::string_view::npos);
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    return blanks || quoted ? "\"" + std::string(value) + "\"" : std::string(value);
}

std::vector<std::string> UniqueNames(std::string_view text, bool keys, std::string_view section)
{
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    LineReader reader(text);
    Line line;
    bool inSection = false;
    while (reader.Next(line)) {
        if (line.kind == Kind::Section)
            inSection = base::EqualsIgnoreCase(line.name, section);
        const bool wanted = keys ? inSection && line.kind == Kind::Key : line.kind == Kind::Section;
        // The set holds folded names and the list the first spelling, so "[Main]" followed by
        // "[MAIN]" gives "Main" alone.
        if (wanted && !line.name.empty() && seen.insert(Folded(line.name)).second)
            names.emplace_back(line.name);
    }
    return names;
}

} // namespace

std::string_view ProfileFile::Newline() const
{
    const std::size_t eol = text_.find_first_of("\r\n");
    if (eol == std::string::npos || text_.compare(eol, 2, "\r\n") == 0)
        return "\r\n";
    return text_[eol] == '\n' ? "\n" : "\r";
}

std::optional<std::string> ProfileFile::Value(std::string_view section, std::string_view key) const
{
    std::optional<std::string> found;
    ForEachKey(text_, Trim(section), Trim(key), [&](const Line& line) {
        // The trim matters for a value of blanks alone, whose span runs to the end of the line; it
        // reads as empty.
        std::string_view value = Trim(std::string_view(text_).substr(line.valueBegin, line.valueEnd - line.valueBegin));
        // Two characters are needed, or a lone quote would count as its own partner and vanish.
        // Blanks inside the quotes survive, and quotes that differ, as in "a', stay.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        found = std::string(value);
        return false;  // the first one counts
    });
    return found;
}

std::vector<std::string> ProfileFile::SectionNames() const { return UniqueNames(text_, false, {}); }

std::vector<std::string> ProfileFile::KeyNames(std::string_view section) const
{
    return UniqueNames(text_, true, Trim(section));
}

bool ProfileFile::CanStore(std::string_view section, std::string_view key, std::string_view value)
{
    // The length is given because a view made from the bare literal would stop at the NUL and
    // leave it out of the set.
    constexpr std::string_view kLineBreaks("\r\n\0", 3);
    section = Trim(section);
    key = Trim(key);
    for (std::string_view s : {section, key, value}) {
        if (s.find_first_of(kLineBreaks) != std::string_view::npos)
            return false;
    }
    // The key is tested after trimming, as Set writes it: " ;a" would become a comment. A value
    // may hold "=" or "]", since the first "=" on the line ends the key.
    return section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos &&
           !key.starts_with(';') && !key.starts_with('[');
}

bool ProfileFile::Set(std::string_view section, std::string_view key, std::string_view given)
{
    if (!CanStore(section, key, given))
        return false;
    section = Trim(section);
    key = Trim(key);
    const std::string stored = Stored(given);
    const std::string_view value = stored;
    const std::string_view newline = Newline();

    LineReader reader(text_);
    Line line;
    bool inSection = false;
    bool inFirstSection = false;
    std::optional<Line> lastOfFirstSection;  // the line after which a new key goes
    while (reader.Next(line)) {
        if (line.kind == Kind::Section) {
            inSection = base::EqualsIgnoreCase(line.name, section);
            inFirstSection = inSection && !lastOfFirstSection;
            if (inFirstSection)
                lastOfFirstSection = line;
        } else if (inSection && line.kind == Kind::Key && base::EqualsIgnoreCase(line.name, key)) {
            const std::size_t length = line.valueEnd - line.valueBegin;
            if (std::string_view(text_).substr(line.valueBegin, length) == value)
                return false;
            text_.replace(line.valueBegin, length, value);
            return true;
        } else if (inFirstSection && IsEntry(line.kind)) {
            lastOfFirstSection = line;
        }
    }

    std::string entry;
    if (lastOfFirstSection) {
        if (lastOfFirstSection->next == lastOfFirstSection->end)  // the file's last line, unended
            entry += newline;
        entry.append(key).append("=").append(value).append(newline);
        text_.insert(lastOfFirstSection->next, entry);
        return true;
    }
    const bool hasLines = text_.size() > (text_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0);
    if (hasLines && line.next == line.end)  // `line` is the last line here: unended
        entry += newline;
    if (hasLines && line.kind != Kind::Blank)
        entry += newline;
    entry.append("[").append(section).append("]").append(newline);
    entry.append(key).append("=").append(value).append(newline);
    text_ += entry;
    return true;
}

bool ProfileFile::RemoveKey(std::string_view section, std::string_view key)
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    ForEachKey(text_, Trim(section), Trim(key), [&](const Line& line) {
        // Takes the line end along, so no blank line is left; returning true goes on to further
        // matches.
        ranges.emplace_back(line.begin, line.next);
        return true;
    });
    EraseRanges(text_, ranges);
    return !ranges.empty();
}

bool ProfileFile::RemoveSection(std::string_view section)
{
    section = Trim(section);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    LineReader reader(text_);
    Line line;
    bool inSection = false;
    while (reader.Next(line)) {
        if (line.kind == Kind::Section) {
            inSection = base::EqualsIgnoreCase(line.name, section);
            if (inSection)
                ranges.emplace_back(line.begin, line.next);
        } else if (inSection && IsEntry(line.kind)) {
            // The range grows to each entry in turn and so takes in comments between entries. With
            // "a=1", ";x", "b=2", ";y" under the header, ";y" alone stays. A range exists here
            // because inSection turns true only where one is added.
            ranges.back().second = line.next;
        }
    }
    EraseRanges(text_, ranges);
    return !ranges.empty();
}

} // namespace win
