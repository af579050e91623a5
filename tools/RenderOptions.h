#pragma once
// The command line of pictavo-render: [OPTIONS] FILE [OUT], [OPTIONS] -o DIR FILE..., --help,
// --version. RenderUsageText() tells the whole of it.
#include <optional>
#include <string>
#include <vector>

struct RenderOptions {
    enum Action { Render, ShowHelp, ShowVersion, UsageError };
    Action action = Render;
    // The pictures, as given (bytes); "-" is standard input.
    std::vector<std::string> inputs;
    // With one input: the file to write, "-" for standard output; empty to print the size only.
    std::string output;
    // With -o: the folder that every input is written into, as <name>.<format>.
    std::string outputDir;
    // --format: the output format, lower case; empty for OUT's extension (PNG under -o).
    std::string format;
    // The box that the output fits into, keeping the picture's aspect ratio.
    std::optional<int> width;
    std::optional<int> height;
    bool sync = false;  // --sync: each output on the disk before the tool goes on
    std::string error;  // for UsageError, one line
};

RenderOptions ParseRenderOptions(int argc, const char* const* argv);

// What --help prints: the usage, the options, the output formats and the exit codes.
std::string RenderUsageText();
