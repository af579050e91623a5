#pragma once
// The program's help file, a plain text file:
//   [1001] Title          starts the topic of context 1001
//   text lines            make paragraphs: lines are joined, a blank line ends a paragraph
//     - item, 1) item     an indented line that begins with "-", "*" or "N)" starts a list item;
//                         the indented lines after it continue it
//   {words|1000}          a link to topic 1000
// Lines before the first topic are comments.
#include <string>
#include <vector>

namespace win {

struct HelpParagraph {
    bool item = false;  // a list item, shown indented, its marker kept
    std::string text;   // lines joined with one blank, links still written {words|context}
};

struct HelpTopic {
    unsigned long context = 0;
    std::string title;
    std::vector<HelpParagraph> paragraphs;
};

// The topics in the order of the file; a context given twice keeps its first topic.
std::vector<HelpTopic> ParseHelpFile(const std::string& content);

const HelpTopic* FindHelpTopic(const std::vector<HelpTopic>& topics, unsigned long context);

// The page of a topic as rich text: a link to the contents, the title, the paragraphs; links are
// "topic:N" addresses.
std::string HelpTopicHtml(const HelpTopic& topic);
// The contents: every topic's title as a link, in the file's order.
std::string HelpContentsHtml(const std::vector<HelpTopic>& topics);

// The contexts that the topic's links lead to, in order.
std::vector<unsigned long> HelpLinks(const HelpTopic& topic);

} // namespace win
