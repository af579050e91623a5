#pragma once
// The command line of pictavo-render: [--size WxH] FILE [OUT], --help, --version.
#include <optional>
#include <string>

struct RenderOptions {
    enum Action { Render, ShowHelp, ShowVersion, UsageError };
    Action action = Render;
    std::string input;
    std::string output;  // empty: print the size only
    // The box that the output fits into, keeping the picture's aspect ratio.
    std::optional<int> width;
    std::optional<int> height;
    std::string error;  // for UsageError, one line
};

RenderOptions ParseRenderOptions(int argc, const char* const* argv);

// What --help prints: the usage, the options, the output formats and the exit codes.
std::string RenderUsageText();
