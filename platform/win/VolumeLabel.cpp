/*
 * Finds the label by device number: the st_dev of the file system that holds root is compared with
 * the st_rdev of the block device behind each link, and the first match gives its decoded name.
 */
#include "platform/win/VolumeLabel.h"

#include <sys/stat.h>

#include <cctype>
#include <string_view>

namespace win {
namespace {

// udev writes bytes that a link name cannot hold (or that it keeps out: blanks, '/', '\') as \xHH.
std::string Unescaped(std::string_view name)
{
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Needs all four characters of an escape, so "A\x20B" becomes "A B" while a cut "\x2" at
        // the end stays as written.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            text += static_cast<char>(std::stoi(std::string(name.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            text += name[i];
        }
    }
    return text;
}

} // namespace

std::string VolumeLabel(const std::filesystem::path& root, const std::filesystem::path& labels)
{
    struct stat volume;
    if (::stat(root.c_str(), &volume) != 0)
        return {};
    std::error_code error;
    for (std::filesystem::directory_iterator it(labels, error), end; !error && it != end; it.increment(error)) {
        struct stat device;
        // stat follows the link, so this looks at the device itself; a link that leads nowhere is
        // passed over.
        if (::stat(it->path().c_str(), &device) == 0 && S_ISBLK(device.st_mode) && device.st_rdev == volume.st_dev)
            return Unescaped(it->path().filename().string());
    }
    return {};
}

} // namespace win
