#pragma once
// The help engine: opens a help window at a context number of a help file found beside the
// executable. A missing file or topic is reported by the engine itself.
#include <map>
#include <string>

namespace win {

constexpr unsigned HELP_CONTEXT = 1;
constexpr unsigned HELP_QUIT = 2;
constexpr unsigned HELP_CONTENTS = 3;

// Returns false when the file or topic cannot be found (after telling the user so).
bool WinHelp(const std::string& helpFile, unsigned command, unsigned long data);

struct HelpTopic {
    std::string title;
    std::string text;
};

// A help file: topics headed "[context] Title", each followed by its text.
std::map<unsigned long, HelpTopic> ParseHelpFile(const std::string& content);

// Where the engine looks for a bare help file name: beside the executable, any letter case.
std::string FindHelpFile(const std::string& helpFile);

// The last topic the engine opened (0 when none), for checking the help calls.
unsigned long LastHelpContext();

} // namespace win
