/*
 * Turns absolute host paths into a text/uri-list and back. Writing escapes path bytes one at a
 * time. Reading cuts the text into trimmed lines and passes each URI to LocalFile, which strips
 * scheme and host and decodes the path; a refusal at any step is an empty optional, and the line
 * then lands among the others instead of failing the list.
 */
#include "platform/vcl/UriList.h"

#include <unistd.h>

#include <climits>
#include <optional>

namespace vcl {

namespace {

bool Unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a percent-encoded path; none for a broken escape or a NUL, which no name holds.
std::optional<std::string> Decoded(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0')
            return std::nullopt;
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must lie inside the text, so "%4" at the end is refused, and the second is
        // not read unless the first is valid. "%20" gives 2 * 16 + 0 = 32, a space.
        const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

bool ThisHost(std::string_view host)
{
    if (host.empty() || host == "localhost")
        return true;
    // The last byte is withheld from gethostname, so the zeroed array stays terminated even if the
    // name is cut short.
    char name[HOST_NAME_MAX + 1] = {};
    return ::gethostname(name, sizeof name - 1) == 0 && host == name;
}

// The host path of a file: URI of this computer ("file:///p", "file://localhost/p", "file:/p").
std::optional<std::string> LocalFile(std::string_view uri)
{
    constexpr std::string_view scheme = "file:";
    if (uri.size() < scheme.size())
        return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if ((uri[i] | 0x20) != scheme[i])  // the scheme in any case; ':' | 0x20 is ':'
            return std::nullopt;
    std::string_view rest = uri.substr(scheme.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos || !ThisHost(rest.substr(0, slash)))
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    // A bare "?" or "#" begins a query or fragment. The test precedes decoding, so a file name
    // holding one passes as %3F or %23.
    if (!rest.starts_with('/') || rest.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    return Decoded(rest);
}

} // namespace

std::string FileUriList(const std::vector<std::string>& hostPaths)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string list;
    for (const std::string& path : hostPaths) {
        // The path's own leading slash ends the empty host; a relative path would have its first
        // part read as a host.
        list += "file://";
        for (const char c : path) {
            // char may be signed, and a negative value would index outside hex; byte 0xE9 gives
            // "%E9".
            const auto byte = static_cast<unsigned char>(c);
            if (Unreserved(byte)) {
                list += c;
            } else {
                list += '%';
                list += hex[byte >> 4];
                list += hex[byte & 15];
            }
        }
        list += "\r\n";
    }
    return list;
}

TUriListItems ReadUriList(std::string_view list)
{
    TUriListItems items;
    while (!list.empty()) {
        // A last line without a break runs to the end of the text.
        const std::size_t end = std::min(list.find('\n'), list.size());
        std::string_view line = list.substr(0, end);
        list.remove_prefix(std::min(end + 1, list.size()));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (std::optional<std::string> file = LocalFile(line))
            items.files.push_back(std::move(*file));
        else
            items.others.emplace_back(line);
    }
    return items;
}

} // namespace vcl
