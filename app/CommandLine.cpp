/*
 * Turns the arguments into a CommandLine value and supplies the texts for help and version. The
 * parser goes from left to right and returns at the first argument that settles the outcome, so
 * "--help --bogus" shows help while "--bogus --help" is an error. It prints nothing itself: the
 * caller acts on the result.
 */
#include "app/CommandLine.h"

#include <string_view>

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Only the first "--" is consumed; after it "-x", "--help" or a second "--" is taken as a
        // path.
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            return {CommandLine::ShowHelp, {}, {}};
        } else if (options && arg == "--version") {
            return {CommandLine::ShowVersion, {}, {}};
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" has size 1, so it misses this branch and becomes the path.
            return {CommandLine::UsageError, {}, "unknown option '" + std::string(arg) + "'"};
        } else if (!line.path.empty()) {
            return {CommandLine::UsageError, {}, "one file or directory at most"};
        } else if (arg.empty()) {
            // An empty path in the result means that none was given, so an empty argument must not
            // be stored.
            return {CommandLine::UsageError, {}, "an empty file name"};
        } else {
            line.path = arg;
        }
    }
    return line;
}

std::string UsageText()
{
    return "Usage: pictavo [FILE | DIRECTORY]\n"
           "Browse Windows bitmaps (*.BMP), metafiles (*.WMF) and icons (*.ICO).\n"
           "\n"
           "With a picture file, the browser opens in the file's format, drive and directory\n"
           "and shows the picture. With a directory, the browser opens there. Either way the\n"
           "remembered drive and directory give way for this run; Exit saves as usual.\n"
           "\n"
           "  --help      print this text and exit\n"
           "  --version   print the version and exit\n"
           "\n"
           "The drive letters stand for host folders: C: is your home and Z: is /, unless\n"
           "PICTAVO_DRIVES sets another table, e.g. 'C=/home/me;D=/media/usb,removable;Z=/'.\n"
           "Exit status: 0, or 2 for a wrong command line.\n";
}

std::string VersionText()
{
    return "pictavo " PICTAVO_VERSION "\n";
}
