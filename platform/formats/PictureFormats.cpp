/*
 * Ties file names and file contents to decoders through one constant table, whose rows pair an
 * extension with a kind, a decode function and leading signatures. The adapters at the top give
 * decoders one shape, so a caller runs whichever row it found in the same way. The lookups return
 * pointers into the table, which lasts as long as the program, so nobody frees them.
 */
#include "platform/formats/PictureFormats.h"

#include <algorithm>
#include <array>

#include "platform/formats/Bmp.h"
#include "platform/formats/Ico.h"
#include "platform/formats/Wmf.h"

namespace formats {
namespace {

ErrorOr<QImage> decodeBitmap(std::span<const std::uint8_t> bytes, const Limits& limits, const ConsumedBytes& consumed)
{
    return decodeBmpFile(bytes, limits, consumed);
}

ErrorOr<QImage> decodeIcon(std::span<const std::uint8_t> bytes, const Limits& limits, const ConsumedBytes& consumed)
{
    return decodeIcoFile(bytes, limits, consumed);
}

// The consumed callback is left out because parse copies the bytes into the picture before it
// draws.
ErrorOr<QImage> decodeMetafile(std::span<const std::uint8_t> bytes, const Limits& limits, const ConsumedBytes&)
{
    auto picture = WmfPicture::parse(bytes, limits);
    if (picture.isError())
        return picture.error();
    ErrorOr<QImage> image = picture.value().render();
    // The picture is local to this call, so its damage text has to move to the image to reach the
    // caller.
    image.noteDamage(picture.value().damage());
    return image;
}

using namespace std::string_view_literals;

// A bitmap file's type "BM"; an icon directory's reserved 0 and type 1 (icon) or 2 (cursor);
// a metafile's placeable key, or the plain header's type (1 in memory, 2 on disk) and size in
// words (9). All little-endian.
constexpr std::array kBitmapSignatures{"BM"sv, ""sv, ""sv};
// The sv suffix takes the length from the literal; built from a plain char pointer, the view would
// end at the leading zero.
constexpr std::array kIconSignatures{"\0\0\1\0"sv, ""sv, ""sv};
constexpr std::array kCursorSignatures{"\0\0\2\0"sv, ""sv, ""sv};
constexpr std::array kMetafileSignatures{"\xD7\xCD\xC6\x9A"sv, "\1\0\x09\0"sv, "\2\0\x09\0"sv};

// .DIB is the other name Windows gives a bitmap file; a cursor file is an icon file of type 2,
// which the icon decoder reads.
constexpr std::array kFormats{
    PictureFormat{".BMP", PictureKind::Bitmap, decodeBitmap, kBitmapSignatures},
    PictureFormat{".DIB", PictureKind::Bitmap, decodeBitmap, kBitmapSignatures},
    PictureFormat{".ICO", PictureKind::Icon, decodeIcon, kIconSignatures},
    PictureFormat{".CUR", PictureKind::Icon, decodeIcon, kCursorSignatures},
    PictureFormat{".WMF", PictureKind::Metafile, decodeMetafile, kMetafileSignatures},
};

// ASCII only and independent of the locale, so the bytes of accented letters pass unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::span<const PictureFormat> pictureFormats() { return kFormats; }

std::string pictureExtension(std::string_view path)
{
    // Separators are searched along with the dot, so "a.b/pic" stops at the slash and has no
    // extension, while "a.b/pic.ico" gives ".ICO".
    const auto cut = path.find_last_of(".:\\/");
    if (cut == std::string_view::npos || path[cut] != '.')
        return {};
    std::string ext(path.substr(cut));
    std::transform(ext.begin(), ext.end(), ext.begin(), upper);
    return ext;
}

const PictureFormat* pictureFormatOf(std::string_view path)
{
    const std::string ext = pictureExtension(path);
    const auto found = std::find_if(kFormats.begin(), kFormats.end(),
                                    [&](const PictureFormat& format) { return format.extension == ext; });
    return found == kFormats.end() ? nullptr : &*found;
}

const PictureFormat* pictureFormatOfContent(std::span<const std::uint8_t> bytes)
{
    const std::string_view start(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Unused signatures must be skipped: starts_with is true for an empty one, and its row would
    // claim any file.
    for (const PictureFormat& format : kFormats)
        for (std::string_view signature : format.signatures)
            if (!signature.empty() && start.starts_with(signature))
                return &format;
    return nullptr;
}

std::string pictureExtensionList()
{
    std::string list;
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        if (i > 0)
            list += i + 1 == kFormats.size() ? " or " : ", ";
        std::string ext(kFormats[i].extension);
        std::transform(ext.begin(), ext.end(), ext.begin(), lower);
        list += ext;
    }
    return list;
}

std::uint64_t maxPictureFileBytes(const Limits& limits)
{
    // With the default limits this is 1 GiB plus 16 MiB, or 1090519040 bytes.
    return limits.maxPixelBytes + (std::uint64_t{16} << 20);
}

} // namespace formats
