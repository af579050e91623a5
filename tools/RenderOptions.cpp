/*
 * Turns the argument vector of pictavo-render into one RenderOptions and holds the text that
 * --help prints. A single pass from left to right sorts the arguments into file names and options,
 * and the first mistake ends it with a UsageError result. What the file names mean is settled
 * after the pass, since that depends on whether a folder was given. Nothing here opens a file or
 * checks that a folder or an image format exists.
 */
#include "tools/RenderOptions.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

// The largest side --size accepts: the decoders' own limit.
constexpr int kMaxSide = 16384;

// A number must fill the whole text: std::from_chars stops at the first character that doesn't
// fit, so "12px" leaves end short of the text's end and is refused. Empty text and a number too
// large for int come back as an error; "-5" parses and then fails the range test.
std::optional<int> Side(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxSide)
        return std::nullopt;
    return value;
}

// "WxH", or "N" for a square (a thumbnailer's %s is one number).
bool ParseSize(std::string_view text, RenderOptions& options)
{
    // "256x128" splits into 256 and 128. Without an x, find_first_of gives npos, substr takes the
    // whole text, and the height copies the width. "x128" has an empty width and "1x2x3" leaves
    // "2x3" as the height, so both are refused.
    const std::size_t x = text.find_first_of("xX");
    const auto width = Side(text.substr(0, x));
    const auto height = x == std::string_view::npos ? width : Side(text.substr(x + 1));
    if (!width || !height)
        return false;
    // Set both or neither: the code that builds the jobs reads height whenever width is there.
    options.width = width;
    options.height = height;
    return true;
}

// Starts from fresh options, so nothing parsed before the mistake reaches the caller.
RenderOptions Failure(std::string error)
{
    RenderOptions options;
    options.action = RenderOptions::UsageError;
    options.error = std::move(error);
    return options;
}

// An option that takes a value: "--name VALUE", "--name=VALUE", or for a short one "-n VALUE"
// and "-nVALUE". Sets value and returns true when arg is that option; an option with its value
// missing sets missing.
bool Valued(std::string_view arg, std::string_view name, char shortName, int argc, const char* const* argv, int& i,
            std::string_view& value, bool& missing)
{
    // The next argument is the value whatever it looks like: "-o -s" names a folder "-s". Moving
    // i, the caller's loop counter, keeps that argument from being read again as a file or an
    // option.
    if (arg == name || (shortName && arg.size() == 2 && arg[0] == '-' && arg[1] == shortName)) {
        if (i + 1 == argc)
            missing = true;
        else
            value = argv[++i];
        return true;
    }
    // The '=' must follow the name directly, so "--sizes=4" is not taken for --size. "--size="
    // yields an empty value without setting missing; callers have to refuse that themselves.
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (shortName && arg.size() > 2 && arg[0] == '-' && arg[1] == shortName) {
        value = arg.substr(2);
        return true;
    }
    return false;
}

} // namespace

RenderOptions ParseRenderOptions(int argc, const char* const* argv)
{
    RenderOptions options;
    std::vector<std::string> files;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view value;
        bool missing = false;
        // Every argument that isn't an option ends up here, including an empty one, which has no
        // '-' to start with. The branches below therefore see only arguments that begin with '-'
        // and are longer than that.
        if (optionsEnd || arg == "-" || !arg.starts_with('-')) {
            if (arg.empty())
                return Failure("an empty file name");
            files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--help" || arg == "-h") {
            options.action = RenderOptions::ShowHelp;
            return options;
        } else if (arg == "--version") {
            options.action = RenderOptions::ShowVersion;
            return options;
        } else if (arg == "--sync") {
            options.sync = true;
        } else if (Valued(arg, "--size", 's', argc, argv, i, value, missing)) {
            if (missing)
                return Failure("--size needs a size, e.g. --size 256x256");
            if (!ParseSize(value, options))
                return Failure("bad size '" + std::string(value) + "': expected WxH or N, each from 1 to " + std::to_string(kMaxSide));
        } else if (Valued(arg, "--output-dir", 'o', argc, argv, i, value, missing)) {
            // An empty folder must not pass: further down, an empty outputDir means that -o was
            // not given, and "-o '' a.bmp b.bmp" would then write the picture of a.bmp over b.bmp.
            if (missing || value.empty())
                return Failure("-o needs a folder, e.g. -o thumbnails");
            options.outputDir = value;
        } else if (Valued(arg, "--format", 'f', argc, argv, i, value, missing)) {
            if (missing || value.empty())
                return Failure("--format needs a format, e.g. --format png");
            options.format = value;
            // Only ASCII letters change, whatever the locale. "PNG" has to become "png", because
            // the encoding step compares the format with that exact spelling.
            std::transform(options.format.begin(), options.format.end(), options.format.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        } else {
            return Failure("unknown option '" + std::string(arg) + "'");
        }
    }
    if (files.empty())
        return Failure("no picture file given");
    // Waits for the end of the loop because -o may come after the file names.
    if (options.outputDir.empty()) {
        if (files.size() > 2)
            return Failure("too many file names: give -o DIR to write each of many pictures into DIR");
        options.inputs = {files[0]};
        if (files.size() == 2)
            options.output = files[1];
    } else {
        if (std::find(files.begin(), files.end(), "-") != files.end())
            return Failure("standard input (-) has no name to write under -o: pictavo-render - OUT");
        options.inputs = std::move(files);
    }
    return options;
}

std::string RenderUsageText()
{
    // One literal, joined from adjacent pieces, so each line carries its own line break. An option
    // added to the parser needs its line here too, and the exit codes listed must match what the
    // tool returns.
    return "Usage: pictavo-render [OPTIONS] FILE [OUT]\n"
           "       pictavo-render [OPTIONS] -o DIR FILE...\n"
           "Decodes Windows bitmaps (.bmp, .dib), icons (.ico, .cur) and metafiles (.wmf) the\n"
           "way Pictavo does. With one FILE, prints the size of the picture it made as \"W x H\"\n"
           "and, when OUT is given, writes the picture there. With -o, writes each FILE into\n"
           "DIR as its name with the format's extension in place of its own (DIR/bird.png for\n"
           "bird.bmp) and prints \"OUT: W x H\" for each picture written; the pictures are drawn\n"
           "at the same time, and one that fails does not stop the others.\n"
           "\n"
           "  -s, --size WxH       fit the picture into W x H, keeping its aspect ratio: a\n"
           "                       metafile is drawn at that size, a larger bitmap or icon is\n"
           "                       scaled down (a smaller one keeps its size). --size N is\n"
           "                       N x N, as a thumbnailer asks.\n"
           "  -o, --output-dir DIR write every FILE into DIR, which must exist\n"
           "  -f, --format FORMAT  the output format (png, bmp, jpg, ...): under -o, PNG when\n"
           "                       not given; otherwise OUT's extension when not given\n"
           "      --sync           return only once each output is on the disk\n"
           "  -h, --help           print this text and exit\n"
           "      --version        print the version and exit\n"
           "\n"
           "FILE's content chooses the decoder: when it is another kind of picture than its\n"
           "extension names, a warning says so; a file whose content is no known picture is\n"
           "read as its extension names. \"-\" as FILE is standard input, as OUT standard\n"
           "output (PNG unless --format says otherwise; no size is printed then). The formats\n"
           "are Qt's image writers: png, bmp, jpg or jpeg, webp (with Qt's WebP plugin) and\n"
           "the others Qt lists; an extension with no writer is an error, a name without one\n"
           "gets PNG. Formats without transparency get a white background. OUT is written in\n"
           "place, so that a program holding it open reads the picture; a failed write leaves\n"
           "no part of a picture there.\n"
           "\n"
           "Exit status: 0 done; 1 a picture could not be read or an output not written (the\n"
           "reasons go to standard error, each line starting \"pictavo-render: \"); 2 a wrong\n"
           "command line; 3 a file is damaged (cut short, or pointing outside itself) and was\n"
           "drawn as far as it goes, with a warning on standard error.\n";
}
