#pragma once
// The picture kinds that Pictavo reads, chosen by a file's extension, and the one way to read a
// picture file's bytes. The program's pictures and pictavo-render both use these, so that a file
// loads the same way in both.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <QImage>

#include "platform/formats/Dib.h"
#include "platform/formats/ErrorOr.h"
#include "platform/formats/Limits.h"

namespace formats {

// Each kind is one class of the class library: TBitmap, TIcon, TMetafile.
enum class PictureKind { Bitmap, Icon, Metafile };

struct PictureFormat {
    std::string_view extension;  // with its dot, in capitals: ".BMP"
    PictureKind kind;
    // Decodes a whole file to an image at the picture's natural size; for a damaged file drawn as
    // far as it goes, the result's damage() says what it lacks.
    ErrorOr<QImage> (*decode)(std::span<const std::uint8_t> bytes, const Limits& limits, const ConsumedBytes& consumed);
    // The first bytes that a file of this kind starts with, any one of them; unused ones empty.
    std::array<std::string_view, 3> signatures;
};

// Every extension that names a picture, one row each.
std::span<const PictureFormat> pictureFormats();

// The extension of the last name in a DOS or host path, with its dot, in capitals; empty when the
// name has none.
std::string pictureExtension(std::string_view path);

// The format that the path's extension names; null when it names none.
const PictureFormat* pictureFormatOf(std::string_view path);

// The first format, in the table's order, whose signature the bytes start with; null when none
// does. Of two names for one format (.BMP and .DIB) the first is found.
const PictureFormat* pictureFormatOfContent(std::span<const std::uint8_t> bytes);

// The extensions of the table, in lower case, for a message: ".bmp, .dib, .ico, .cur or .wmf".
std::string pictureExtensionList();

// Reads the picture file at hostPath (bytes, as the file system names it) and hands its bytes to
// use, with a ConsumedBytes that lets go of the memory of parts that use is done with. Opens
// without blocking (a FIFO in the file's place cannot stall the caller), refuses anything but a
// regular file, reads at most the size the open file had and at most maxBytes, and reports a file
// that shrinks or grows while use reads it. The bytes stay valid only during use. Returns the
// error, its message naming the file as name, or nullopt when use saw the whole file; an exception
// from use passes through, unless the file changed under it, which is then the error.
using UsePictureBytes = std::function<void(std::span<const std::uint8_t> bytes, const ConsumedBytes& consumed)>;
std::optional<Error> readPictureFile(const std::string& hostPath, std::string_view name, std::uint64_t maxBytes,
                                     const UsePictureBytes& use);

// For tests: hook(hostPath) runs once a picture file is open and its size taken, before any of it
// is read. A file that changes while the program reads it is a matter of timing that a test
// cannot arrange from another thread on a busy machine; the hook changes it at that moment. An
// empty hook removes it.
void setPictureOpenedHookForTesting(std::function<void(const std::string& hostPath)> hook);

// The largest file worth reading under limits: a picture file holds its pixels and a little more
// (headers, palettes, masks).
std::uint64_t maxPictureFileBytes(const Limits& limits);

} // namespace formats
