/*
 * Turns the command line into a RenderOptions value without printing or exiting, so the caller
 * decides what to do with the resulting action. ParseRenderOptions walks the arguments once, left
 * to right, and the first help, version or error it meets ends the walk. Sizes go through
 * ParseSize, which has Side check each number; errors come back through Failure.
 */
#include "tools/RenderOptions.h"

#include <charconv>
#include <string_view>

namespace {

// The largest side --size accepts: the decoders' own limit.
constexpr int kMaxSide = 16384;

// from_chars takes no leading blanks or plus sign and reports overflow as an error. The end check
// refuses trailing characters, so "12a" fails although 12 was read.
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
    const std::size_t x = text.find_first_of("xX");
    // Without an x, find_first_of gives npos and substr(0, npos) is the whole text, so "256"
    // becomes 256 x 256. "256x" fails on its empty height, and "64x32x16" on the height "32x16".
    const auto width = Side(text.substr(0, x));
    const auto height = x == std::string_view::npos ? width : Side(text.substr(x + 1));
    if (!width || !height)
        return false;
    // Set only once both sides are valid, so width and height are either both present or both
    // absent.
    options.width = width;
    options.height = height;
    return true;
}

// Starts from fresh options, so nothing parsed before the error reaches the caller.
RenderOptions Failure(std::string error)
{
    RenderOptions options;
    options.action = RenderOptions::UsageError;
    options.error = std::move(error);
    return options;
}

} // namespace

RenderOptions ParseRenderOptions(int argc, const char* const* argv)
{
    RenderOptions options;
    int files = 0;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            options.action = RenderOptions::ShowHelp;
            return options;
        } else if (!optionsEnd && arg == "--version") {
            options.action = RenderOptions::ShowVersion;
            return options;
        } else if (!optionsEnd && (arg == "--size" || arg.starts_with("--size="))) {
            std::string_view value;
            if (arg == "--size") {
                if (i + 1 == argc)
                    return Failure("--size needs a size, e.g. --size 256x256");
                // Takes the next argument whatever it looks like, even "--", and steps past it so
                // that it isn't read as a file name.
                value = argv[++i];
            } else {
                value = arg.substr(7);
            }
            if (!ParseSize(value, options))
                return Failure("bad size '" + std::string(value) + "': expected WxH or N, each from 1 to " + std::to_string(kMaxSide));
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to get here and counts as a file name, as does anything
            // after "--".
            return Failure("unknown option '" + std::string(arg) + "'");
        } else if (arg.empty()) {
            // An empty output means that only the size is printed, so an empty OUT must not pass
            // for one left out.
            return Failure("an empty file name");
        } else if (files == 0) {
            options.input = arg;
            ++files;
        } else if (files == 1) {
            options.output = arg;
            ++files;
        } else {
            return Failure("too many file names");
        }
    }
    if (files == 0)
        return Failure("no picture file given");
    return options;
}

// The exit codes told here are those main and Render return in pictavo_render.cpp; change them
// together.
std::string RenderUsageText()
{
    return "Usage: pictavo-render [--size WxH] FILE [OUT]\n"
           "Decodes a Windows bitmap (.bmp, .dib), icon (.ico, .cur) or metafile (.wmf) the way\n"
           "Pictavo does, prints the size of the picture it made as \"W x H\" and, when OUT is\n"
           "given, writes the picture there.\n"
           "\n"
           "  --size WxH  fit the picture into W x H, keeping its aspect ratio: a metafile is\n"
           "              drawn at that size, a larger bitmap or icon is scaled down (a smaller\n"
           "              one keeps its size). --size N is N x N, as a thumbnailer asks.\n"
           "  --help      print this text and exit\n"
           "  --version   print the version and exit\n"
           "\n"
           "FILE's extension chooses the decoder; a file whose extension names no picture is\n"
           "taken by its first bytes. OUT's extension chooses the output format, through Qt's\n"
           "image writers: .png, .bmp, .jpg or .jpeg, .webp (with Qt's WebP plugin) and the\n"
           "others Qt lists; an extension with no writer is an error, a name without one gets\n"
           "PNG. Formats without transparency get a white background.\n"
           "\n"
           "Exit status: 0 done; 1 the picture could not be read or the output not written\n"
           "(the reason goes to standard error); 2 a wrong command line.\n";
}
