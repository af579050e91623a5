#include "platform/formats/DibImage.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <sys/mman.h>

namespace formats {

namespace {

constexpr std::size_t hugePage = 2u << 20;
constexpr std::size_t hugePageThreshold = 8u << 20;

Error outOfMemory(int width, int height)
{
    return Error("out of memory for " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
}

// libpng allocates each chunk's declared length before it reads the chunk. A chunk that claims
// more than the stream holds cannot be valid, so refuse it before Qt sees it.
std::optional<Error> checkPngChunks(std::span<const std::uint8_t> bytes)
{
    auto be32 = [&](std::size_t at) {
        return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8
            | bytes[at + 3];
    };
    std::size_t at = 8;  // after the signature
    while (bytes.size() >= 12 && at <= bytes.size() - 12) {
        const std::uint32_t length = be32(at);
        if (length > bytes.size() - 12 - at)
            return Error("embedded PNG chunk of " + std::to_string(length) + " bytes runs past the end of the data");
        if (std::equal(bytes.begin() + at + 4, bytes.begin() + at + 8, "IEND"))
            break;
        at += 12 + std::size_t{length};
    }
    return std::nullopt;
}

// Qt refuses to decode a picture past its own allocation limit (128 MB unless raised), a limit
// that is not the program's: raised for each picture that the program's own limit has admitted.
void allowQtToAllocate(std::uint64_t bytes)
{
    static std::mutex mutex;
    const std::uint64_t megabytes = std::min<std::uint64_t>((bytes >> 20) + 1, std::numeric_limits<int>::max());
    const std::lock_guard lock(mutex);
    const int current = QImageReader::allocationLimit();
    if (current != 0 && std::uint64_t(current) < megabytes)
        QImageReader::setAllocationLimit(int(megabytes));
}

// A picture whose pages the system gives as they are first written: for a fuzzer's decoders,
// which fill only the first of its pixels (Limits::pixelsToFill), the rest costs address space
// alone, not a gigabyte of memory touched and, under a sanitizer, its shadow.
ErrorOr<QImage> mappedPicture(int width, int height, std::size_t lineBytes, QImage::Format format)
{
    struct Mapping {
        void* start;
        std::size_t bytes;
    };
    const std::size_t bytes = lineBytes * static_cast<std::size_t>(height);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        return outOfMemory(width, height);
    auto* mapping = new Mapping{memory, bytes};
    QImage image(static_cast<uchar*>(memory), width, height, static_cast<qsizetype>(lineBytes), format,
                 [](void* info) {
                     auto* done = static_cast<Mapping*>(info);
                     munmap(done->start, done->bytes);
                     delete done;
                 },
                 mapping);
    if (image.isNull()) {
        munmap(memory, bytes);
        delete mapping;
        return outOfMemory(width, height);
    }
    return image;
}

} // namespace

std::optional<Error> checkPictureSize(std::int64_t width, std::int64_t height, const Limits& limits)
{
    // Both sides are positive and below 2^31, so the product of the three fits in 64 unsigned bits.
    const auto bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4u;
    if (bytes <= limits.maxPixelBytes)
        return std::nullopt;
    return Error(std::to_string(width) + " x " + std::to_string(height) + " pixels exceed the memory limit of "
                 + std::to_string(limits.maxPixelBytes) + " bytes");
}

ErrorOr<QImage> allocatePicture(int width, int height, const Limits& limits, QImage::Format format)
{
    if (auto error = checkPictureSize(width, height, limits))
        return *error;
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const std::size_t lineBytes = (static_cast<std::size_t>(width) * depth + 31) / 32 * 4;
    const std::size_t bytes = lineBytes * static_cast<std::size_t>(height);
    if (limits.pixelsToFill < std::uint64_t(width) * std::uint64_t(height))
        return mappedPicture(width, height, lineBytes, format);
    if (bytes < hugePageThreshold) {
        QImage image(width, height, format);
        if (image.isNull())
            return outOfMemory(width, height);
        return image;
    }
    // A large picture is written once, front to back, right after it is allocated: in 4 KiB pages
    // the page faults cost more than the decoding. Ask for huge pages instead.
    const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    void* memory = std::aligned_alloc(hugePage, rounded);
    if (!memory)
        return outOfMemory(width, height);
#ifdef MADV_HUGEPAGE
    madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    QImage image(static_cast<uchar*>(memory), width, height, static_cast<qsizetype>(lineBytes), format,
                 [](void* block) { std::free(block); }, memory);
    if (image.isNull()) {
        std::free(memory);
        return outOfMemory(width, height);
    }
    return image;
}

ErrorOr<QImage> decodeEmbeddedImage(std::span<const std::uint8_t> bytes, EmbeddedFormat format, const Limits& limits)
{
    const char* name = format == EmbeddedFormat::Png ? "PNG" : "JPEG";
    if (format == EmbeddedFormat::Png) {
        if (auto error = checkPngChunks(bytes))
            return *error;
    }
    const auto data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format == EmbeddedFormat::Png ? "png" : "jpeg");
    const QSize size = reader.size();
    if (size.isEmpty())
        return Error("embedded " + std::string(name) + " has no readable header");
    if (auto error = checkPictureSize(size.width(), size.height(), limits))
        return *error;
    // Qt decodes into a picture of its own format (64 bits a pixel for 16-bit channels), which
    // must fit the limit too; the conversion to 32 bits then happens in place where it can.
    const int qtDepth = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    const std::uint64_t qtBytes = std::uint64_t(size.width()) * std::uint64_t(size.height()) * std::uint64_t(std::max(qtDepth, 32)) / 8;
    if (qtBytes > limits.maxPixelBytes)
        return Error("embedded " + std::string(name) + " of " + std::to_string(size.width()) + " x " + std::to_string(size.height())
                     + " pixels decodes at " + std::to_string(qtDepth) + " bits a pixel, which exceeds the memory limit of "
                     + std::to_string(limits.maxPixelBytes) + " bytes");
    allowQtToAllocate(qtBytes);
    QImage image = reader.read();
    if (image.isNull())
        return Error("embedded " + std::string(name) + " cannot be decoded: " + reader.errorString().toStdString());
    return std::move(image).convertToFormat(QImage::Format_ARGB32);
}

} // namespace formats
