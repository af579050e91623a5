#pragma once
// The help engine: opens a help window at a context number of a help file found beside the
// executable (its format: HelpFile.h). The window follows the topics' links, has a contents page,
// goes back and forward through them, finds words and closes on Escape (HelpViewer.h). A missing
// file or topic is reported by the engine itself.
#include <functional>
#include <memory>
#include <string>

class QMessageBox;

namespace win {

constexpr unsigned HELP_CONTEXT = 1;
constexpr unsigned HELP_QUIT = 2;
constexpr unsigned HELP_CONTENTS = 3;

// HELP_CONTEXT opens topic `data`, HELP_CONTENTS the contents, HELP_QUIT closes the window.
// Returns false when the file or topic cannot be found (after telling the user so).
bool WinHelp(const std::string& helpFile, unsigned command, unsigned long data);

// Where the engine looks for a bare help file name: beside the executable, any letter case.
std::string FindHelpFile(const std::string& helpFile);

// Makes the message boxes of the engine's reports (a missing file or topic); the class library
// sets one that makes its own, placed as its forms are. Unset: Qt's plain message box.
using HelpReportBoxes = std::function<std::unique_ptr<QMessageBox>()>;
void SetHelpReportBoxes(HelpReportBoxes make);

// The last topic the engine opened (0 when none), for checking the help calls.
unsigned long LastHelpContext();

} // namespace win
