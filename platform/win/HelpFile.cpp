/*
 * Turns help text into topics and topics into rich text. Parsing goes line by line and leaves link
 * markup in the paragraph text; links are picked out when a page is rendered or HelpLinks lists
 * them, both through NextLink, so the two agree on what counts as a link. Escaping also waits for
 * rendering, so parsed topics hold the raw characters.
 */
#include "platform/win/HelpFile.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

namespace win {
namespace {

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// "[1001] Title": the context and the title.
std::optional<std::pair<unsigned long, std::string>> TopicHeading(const std::string& line)
{
    if (line.size() < 3 || line[0] != '[' || !std::isdigit(static_cast<unsigned char>(line[1])))
        return std::nullopt;
    std::size_t end = 1;
    unsigned long context = 0;
    for (; end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])); ++end) {
        // Tested before the next digit is added, this limits the value to 999999999, which fits a
        // 32-bit unsigned long; a larger number makes the line ordinary text.
        if (context > 99999999)
            return std::nullopt;
        context = context * 10 + static_cast<unsigned long>(line[end] - '0');
    }
    if (end >= line.size() || line[end] != ']')
        return std::nullopt;
    std::string title = line.substr(end + 1);
    title.erase(0, title.find_first_not_of(' '));
    return std::make_pair(context, title);
}

// A dash or star needs a blank after it, a number only the parenthesis: 12)x starts an item, -x
// does not.
bool StartsItem(const std::string& trimmed)
{
    if (trimmed.starts_with("- ") || trimmed.starts_with("* "))
        return true;
    std::size_t digits = 0;
    while (digits < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[digits])))
        ++digits;
    return digits > 0 && digits < trimmed.size() && trimmed[digits] == ')';
}

struct Link {
    std::size_t begin, end;  // the whole "{words|N}"
    std::string words;
    unsigned long context;
};

// The next well-formed link at or after from.
std::optional<Link> NextLink(const std::string& text, std::size_t from)
{
    for (std::size_t open = text.find('{', from); open != std::string::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        const std::size_t bar = text.find('|', open);
        if (close == std::string::npos)
            return std::nullopt;
        // Passed over are braces with no bar of their own, no words or no number. In {x}
        // {Birds|1001} the first bar is at 10, beyond the close at 2, so the search moves on and
        // finds the link from 4 to 16.
        if (bar == std::string::npos || bar > close || bar == open + 1 || close == bar + 1)
            continue;
        const std::string number = text.substr(bar + 1, close - bar - 1);
        // At most nine digits, and at least one by the test above, so stoul cannot throw.
        if (number.size() > 9 || !std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        return Link{open, close + 1, text.substr(open + 1, bar - open - 1), std::stoul(number)};
    }
    return std::nullopt;
}

std::string ParagraphHtml(const std::string& text)
{
    std::string html;
    std::size_t at = 0;
    for (auto link = NextLink(text, 0); link; link = NextLink(text, at)) {
        html += Escaped(text.substr(at, link->begin - at));
        html += "<a href=\"topic:" + std::to_string(link->context) + "\">" + Escaped(link->words) + "</a>";
        at = link->end;
    }
    return html + Escaped(text.substr(at));
}

} // namespace

std::vector<HelpTopic> ParseHelpFile(const std::string& content)
{
    std::vector<HelpTopic> topics;
    std::istringstream in(content);
    std::string line;
    bool skipping = false;  // inside a topic whose context came before
    bool open = false;      // the last paragraph takes more lines
    while (std::getline(in, line)) {
        // getline splits at the line feed only; a carriage return left over would make a blank
        // line look like text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (const auto heading = TopicHeading(line)) {
            skipping = FindHelpTopic(topics, heading->first) != nullptr;
            if (!skipping)
                topics.push_back({heading->first, heading->second, {}});
            // The new topic has no paragraphs yet, so open must be false or the next line could
            // call back() on an empty list.
            open = false;
            continue;
        }
        if (topics.empty() || skipping)
            continue;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            open = false;
            continue;
        }
        const std::string trimmed = line.substr(first);
        auto& paragraphs = topics.back().paragraphs;
        // Only an indented marker starts an item. The line "Keys:", an indented "- F1 help" and
        // then "opens it" give the paragraph "Keys:" and the item "- F1 help opens it".
        if (first > 0 && StartsItem(trimmed))
            paragraphs.push_back({true, trimmed});
        else if (open)
            paragraphs.back().text += " " + trimmed;
        else
            paragraphs.push_back({false, trimmed});
        open = true;
    }
    return topics;
}

// The pointer goes into the caller's vector and holds only until that vector changes; null means
// no such topic.
const HelpTopic* FindHelpTopic(const std::vector<HelpTopic>& topics, unsigned long context)
{
    auto it = std::find_if(topics.begin(), topics.end(), [context](const HelpTopic& t) { return t.context == context; });
    return it == topics.end() ? nullptr : &*it;
}

std::string HelpTopicHtml(const HelpTopic& topic)
{
    std::string html = "<p><a href=\"topic:contents\">Contents</a></p><h3>" + Escaped(topic.title) + "</h3>";
    for (const HelpParagraph& p : topic.paragraphs)
        html += (p.item ? "<p style=\"margin-left:24px; margin-top:2px; margin-bottom:2px\">" : "<p>") + ParagraphHtml(p.text) + "</p>";
    return html;
}

std::string HelpContentsHtml(const std::vector<HelpTopic>& topics)
{
    std::string html = "<h3>Contents</h3>";
    for (const HelpTopic& t : topics)
        html += "<p><a href=\"topic:" + std::to_string(t.context) + "\">" + Escaped(t.title) + "</a></p>";
    return html;
}

// A context linked twice is listed twice, and whether its topic exists is not checked.
std::vector<unsigned long> HelpLinks(const HelpTopic& topic)
{
    std::vector<unsigned long> contexts;
    for (const HelpParagraph& p : topic.paragraphs)
        for (auto link = NextLink(p.text, 0); link; link = NextLink(p.text, link->end))
            contexts.push_back(link->context);
    return contexts;
}

} // namespace win
