// The command line: one file or directory, --help and --version, and what is a usage error.
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

// In the table, path is filled only for Browse and error only for UsageError; the other rows
// expect them empty.
struct Case {
    std::vector<const char*> args;  // after the program's name
    CommandLine::Action action;
    const char* path;
    const char* error;
};

TEST(CommandLine, ActionsPathsAndErrors)
{
    // The rows fix the less obvious rules: "--" turns what follows into a path even if it starts
    // with a dash, a lone "-" is a path, help wins over a file named before it, and bytes that are
    // not UTF-8 come through unchanged.
    const Case cases[] = {
        {{}, CommandLine::Browse, "", ""},
        {{"bird.bmp"}, CommandLine::Browse, "bird.bmp", ""},
        {{"/home/ann/My Pictures"}, CommandLine::Browse, "/home/ann/My Pictures", ""},
        {{"-"}, CommandLine::Browse, "-", ""},
        {{"--", "--help"}, CommandLine::Browse, "--help", ""},
        {{"--", "-x.bmp"}, CommandLine::Browse, "-x.bmp", ""},
        {{"\xE9t\xE9.bmp"}, CommandLine::Browse, "\xE9t\xE9.bmp", ""},
        {{"--help"}, CommandLine::ShowHelp, "", ""},
        {{"-h"}, CommandLine::ShowHelp, "", ""},
        {{"bird.bmp", "--help"}, CommandLine::ShowHelp, "", ""},
        {{"--version"}, CommandLine::ShowVersion, "", ""},
        {{"--verbose"}, CommandLine::UsageError, "", "unknown option '--verbose'"},
        {{"-platform", "offscreen"}, CommandLine::UsageError, "", "unknown option '-platform'"},
        {{"a.bmp", "b.bmp"}, CommandLine::UsageError, "", "one file or directory at most"},
        {{""}, CommandLine::UsageError, "", "an empty file name"},
    };
    for (const Case& c : cases) {
        // The program's name comes first, as main receives it, so the row without arguments passes
        // a count of 1.
        std::vector<const char*> argv = {"pictavo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        // Names the failing row by its first argument only.
        const std::string shown = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.path, c.path) << shown;
        EXPECT_EQ(line.error, c.error) << shown;
    }
}

TEST(CommandLine, HelpNamesTheUsageAndTheOptions)
{
    const std::string help = UsageText();
    // Searching backwards from position 0 can match only there, so this checks how the text
    // begins.
    EXPECT_EQ(help.rfind("Usage: pictavo [FILE | DIRECTORY]\n", 0), 0u);
    for (const char* word : {"--help", "--version", "PICTAVO_DRIVES"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    EXPECT_EQ(VersionText().rfind("pictavo 1.", 0), 0u);
}

} // namespace
