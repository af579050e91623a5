#pragma once
// The command line: pictavo [FILE | DIRECTORY], --help, --version.
#include <string>

struct CommandLine {
    enum Action { Browse, ShowHelp, ShowVersion, UsageError };
    Action action = Browse;
    // The picture file or directory to open, as the shell gave it (bytes); empty for none.
    std::string path;
    // For UsageError: what is wrong, one line.
    std::string error;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// What --help and --version print.
std::string UsageText();
std::string VersionText();
