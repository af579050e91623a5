#include "tools/PngEncoder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>

#include <zlib.h>

#include "platform/formats/WorkerPool.h"

namespace {

// zlib's level 4 with the filter each row chooses, as Qt's writer was asked for before (quality
// 50): a drawing's flat areas compress nearly as well as at the default 6, in half the time.
constexpr int kLevel = 4;
// Each band holds about this much filtered data; a picture smaller than one band is compressed
// on the caller's thread alone.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
// Deflate's window: each band starts with the end of the band before it as its dictionary, so
// that cutting the picture into bands costs next to nothing in size.
constexpr std::size_t kWindow = 32768;

enum ColourType : std::uint8_t { Grey = 0, Palette = 3, Rgb = 2, Rgba = 6 };

// Whether every pixel of an image with an alpha channel is opaque: such a picture is written
// without the channel (smaller, and faster to compress). Looked at in bands on the pool.
bool Opaque(const QImage& image)
{
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        return Opaque(image.convertToFormat(QImage::Format_ARGB32));
    constexpr int rowsPerBand = 64;
    const int bands = (image.height() + rowsPerBand - 1) / rowsPerBand;
    std::atomic<bool> opaque = true;
    formats::WorkerPool::shared().run(bands, [&](int band) {
        for (int y = band * rowsPerBand; y < std::min(image.height(), (band + 1) * rowsPerBand) && opaque; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            QRgb all = 0xFFFFFFFFu;  // the row's pixels and-ed, which the compiler vectorises
            for (int x = 0; x < image.width(); ++x)
                all &= line[x];
            if (qAlpha(all) != 255)
                opaque = false;
        }
    });
    return opaque;
}

// What the file's rows hold, and how each row of the image becomes one.
class Scanlines {
public:
    explicit Scanlines(const QImage& image)
    {
        if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
            image_ = image.convertToFormat(QImage::Format_Mono);
            setPalette(1);
        } else if (image.format() == QImage::Format_Indexed8 && image.colorCount() > 0) {
            image_ = image;
            setPalette(8);
        } else {
            const bool alpha = image.hasAlphaChannel() && !Opaque(image);
            // Read as they are where each pixel's colour can be taken as it is: an opaque pixel's
            // premultiplied colour is its colour.
            const QImage::Format format = image.format();
            const bool direct = format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_ARGB32 ||
                                (format == QImage::Format_RGB32 && !alpha);
            image_ = direct ? image : image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            colourType_ = alpha ? Rgba : Rgb;
            bitDepth_ = 8;
            pixelBytes_ = alpha ? 4 : 3;
            rowBytes_ = std::size_t(image_.width()) * pixelBytes_;
        }
    }

    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    ColourType colourType() const { return colourType_; }
    int bitDepth() const { return bitDepth_; }
    // Bytes of a row without its filter byte, and of a pixel as the filters count them.
    std::size_t rowBytes() const { return rowBytes_; }
    std::size_t pixelBytes() const { return pixelBytes_; }
    const std::vector<QRgb>& palette() const { return palette_; }

    // Row y as the file holds it before filtering.
    void row(int y, std::uint8_t* out) const
    {
        const std::uint8_t* in = image_.constScanLine(y);
        if (colourType_ == Grey) {
            for (int x = 0; x < image_.width(); ++x)
                out[x] = std::uint8_t(qRed(palette_[in[x]]));
            return;
        }
        if (colourType_ == Palette) {
            if (bitDepth_ == 8 || image_.format() == QImage::Format_Mono) {
                std::memcpy(out, in, rowBytes_);
                return;
            }
            // Indexed8 packed to fewer bits, the leftmost pixel in the high bits.
            std::memset(out, 0, rowBytes_);
            const int perByte = 8 / bitDepth_, width = image_.width();
            for (int x = 0; x < width; ++x)
                out[x / perByte] |= std::uint8_t(in[x] << (8 - bitDepth_ * (x % perByte + 1)));
            return;
        }
        const auto* pixels = reinterpret_cast<const QRgb*>(in);
        const int width = image_.width();
        if (colourType_ == Rgb) {
            for (int x = 0; x < width; ++x, out += 3) {
                out[0] = std::uint8_t(qRed(pixels[x]));
                out[1] = std::uint8_t(qGreen(pixels[x]));
                out[2] = std::uint8_t(qBlue(pixels[x]));
            }
            return;
        }
        const bool premultiplied = image_.format() == QImage::Format_ARGB32_Premultiplied;
        for (int x = 0; x < width; ++x, out += 4) {
            const QRgb p = premultiplied ? qUnpremultiply(pixels[x]) : pixels[x];
            out[0] = std::uint8_t(qRed(p));
            out[1] = std::uint8_t(qGreen(p));
            out[2] = std::uint8_t(qBlue(p));
            out[3] = std::uint8_t(qAlpha(p));
        }
    }

private:
    // A palette as large as the colours the pixels use, at the fewest bits a pixel that holds
    // them (an index past the image's own table gets black, so that the file stays valid).
    void setPalette(int bits)
    {
        colourType_ = Palette;
        const QList<QRgb> table = image_.colorTable();
        palette_.assign(table.begin(), table.end());
        if (bits == 8) {
            int highest = 0;
            for (int y = 0; y < image_.height(); ++y) {
                const std::uint8_t* line = image_.constScanLine(y);
                highest = std::max<int>(highest, *std::max_element(line, line + image_.width()));
            }
            const std::size_t used = std::max<std::size_t>(palette_.size(), std::size_t(highest) + 1);
            palette_.resize(used, qRgb(0, 0, 0));
            bits = used <= 2 ? 1 : used <= 4 ? 2 : used <= 16 ? 4 : 8;
            // More greys than 4 bits hold: grey samples, which the row filters work on (as Qt's
            // writer wrote a grey palette), compress better than indices.
            if (bits == 8 && std::all_of(palette_.begin(), palette_.end(), [](QRgb c) { return qIsGray(c) && qAlpha(c) == 255; }))
                colourType_ = Grey;
        } else {
            palette_.resize(2, qRgb(0, 0, 0));
        }
        bitDepth_ = bits;
        pixelBytes_ = 1;
        rowBytes_ = (std::size_t(image_.width()) * bits + 7) / 8;
    }

    QImage image_;
    ColourType colourType_ = Rgb;
    int bitDepth_ = 8;
    std::size_t pixelBytes_ = 3;
    std::size_t rowBytes_ = 0;
    std::vector<QRgb> palette_;
};

int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

int Predicted(int type, int a, int b, int c)
{
    switch (type) {
    case 1: return a;
    case 2: return b;
    case 3: return (a + b) / 2;
    case 4: return Paeth(a, b, c);
    default: return 0;
    }
}

// The row filtered by type into out, and the sum of out's bytes read as signed; stops early, with
// a sum above limit, once the sum passes limit (that filter has lost).
template <int type>
std::size_t Filtered(const std::uint8_t* __restrict row, const std::uint8_t* __restrict above, std::size_t length, std::size_t bpp,
                     std::uint8_t* __restrict out, std::size_t limit)
{
    unsigned sum = 0;
    // The first pixel has nothing on its left.
    const std::size_t first = std::min(bpp, length);
    for (std::size_t i = 0; i < first; ++i) {
        out[i] = std::uint8_t(row[i] - Predicted(type, 0, above[i], 0));
        sum += unsigned(std::abs(int(std::int8_t(out[i]))));
    }
    // In blocks that the compiler can vectorise, checked against limit between them.
    constexpr std::size_t block = 256;
    for (std::size_t start = first; start < length; start += block) {
        const std::size_t end = std::min(length, start + block);
        unsigned part = 0;
        for (std::size_t i = start; i < end; ++i) {
            const int a = row[i - bpp], b = above[i], c = above[i - bpp];
            const std::uint8_t value = std::uint8_t(row[i] - Predicted(type, a, b, c));
            out[i] = value;
            const int v = std::int8_t(value);
            part += unsigned(v < 0 ? -v : v);
        }
        sum += part;
        if (sum > limit)
            return std::size_t(sum);
    }
    return std::size_t(sum);
}

// Writes row filtered (its filter byte first) into out. A truecolour row takes the filter whose
// bytes, read as signed, sum to the least: the rule libpng uses, which Qt's writer followed. A
// palette row is left unfiltered, as libpng leaves it.
void FilterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t length, std::size_t bpp, bool choose,
               std::uint8_t* out, std::array<std::vector<std::uint8_t>, 5>& trial)
{
    if (!choose) {
        out[0] = 0;
        std::memcpy(out + 1, row, length);
        return;
    }
    std::size_t sums[5];
    std::size_t least = SIZE_MAX;
    const auto tryFilter = [&](auto filter, int type) {
        sums[type] = filter(row, above, length, bpp, trial[std::size_t(type)].data(), least);
        least = std::min(least, sums[type]);
    };
    // The filters that win most often in drawings first, so that the others stop early.
    tryFilter(Filtered<1>, 1);
    tryFilter(Filtered<2>, 2);
    tryFilter(Filtered<0>, 0);
    tryFilter(Filtered<4>, 4);
    tryFilter(Filtered<3>, 3);
    const auto best = std::size_t(std::min_element(sums, sums + 5) - sums);
    out[0] = std::uint8_t(best);
    std::memcpy(out + 1, trial[best].data(), length);
}

struct Band {
    std::vector<std::uint8_t> deflated;  // raw deflate, ending on a byte boundary
    uLong adler = 1;                // of the band's filtered rows
    std::size_t length = 0;              // their bytes
    bool failed = false;
};

// What a thread needs to compress a band, kept from band to band: the buffers and zlib's state,
// whose memory would otherwise be mapped, and faulted in, afresh for every band.
struct Workspace {
    std::vector<std::uint8_t> data, above, current, deflated;
    std::array<std::vector<std::uint8_t>, 5> trial;
    z_stream stream{};
    int strategy = -1;  // of the stream, -1 before it is made

    Workspace() = default;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace()
    {
        if (strategy >= 0)
            deflateEnd(&stream);
    }

    // The stream ready for a new band.
    bool start(int wanted)
    {
        if (strategy < 0) {
            if (deflateInit2(&stream, kLevel, Z_DEFLATED, -15, 8, wanted) != Z_OK)
                return false;
            strategy = wanted;
            return true;
        }
        if (deflateReset(&stream) != Z_OK)
            return false;
        if (strategy != wanted && deflateParams(&stream, kLevel, wanted) != Z_OK)
            return false;
        strategy = wanted;
        return true;
    }
};

// Filters and compresses rows [first, last); the rows just before first, filtered again, are
// the dictionary. The last band finishes the stream, the others end in a flush to a byte
// boundary, so that the bands' streams joined are one.
void CompressBand(const Scanlines& lines, int first, int last, bool final, Band& band)
{
    thread_local Workspace work;
    const std::size_t rowBytes = lines.rowBytes(), filtered = rowBytes + 1;
    const int lead = std::min<int>(first, int((kWindow + filtered - 1) / filtered));
    const bool choose = lines.colourType() != Palette;  // grey and truecolour rows are filtered
    work.data.resize(std::size_t(last - first + lead) * filtered);
    work.above.assign(rowBytes, 0);
    work.current.resize(rowBytes);
    if (choose)
        for (auto& t : work.trial)
            t.resize(rowBytes);
    if (first - lead > 0)
        lines.row(first - lead - 1, work.above.data());
    for (int y = first - lead; y < last; ++y) {
        lines.row(y, work.current.data());
        FilterRow(work.current.data(), work.above.data(), rowBytes, lines.pixelBytes(), choose,
                  work.data.data() + std::size_t(y - first + lead) * filtered, work.trial);
        std::swap(work.above, work.current);
    }
    const std::size_t dictionary = std::min(kWindow, std::size_t(lead) * filtered);
    const std::span<std::uint8_t> own(work.data.data() + std::size_t(lead) * filtered, std::size_t(last - first) * filtered);
    band.length = own.size();
    band.adler = adler32_z(1, own.data(), own.size());

    z_stream& stream = work.stream;
    if (!work.start(choose ? Z_FILTERED : Z_DEFAULT_STRATEGY)) {
        band.failed = true;
        return;
    }
    if (dictionary > 0)
        deflateSetDictionary(&stream, own.data() - dictionary, uInt(dictionary));
    work.deflated.resize(std::max(work.deflated.size(), std::size_t(deflateBound(&stream, own.size())) + 64));
    stream.next_in = own.data();
    stream.avail_in = uInt(own.size());
    std::size_t done = 0;
    int status = Z_OK;
    for (;;) {
        if (done == work.deflated.size())
            work.deflated.resize(work.deflated.size() * 2);
        stream.next_out = work.deflated.data() + done;
        stream.avail_out = uInt(work.deflated.size() - done);
        status = deflate(&stream, final ? Z_FINISH : Z_SYNC_FLUSH);
        done = std::size_t(stream.next_out - work.deflated.data());
        if (status != Z_OK || (!final && stream.avail_out != 0))
            break;
    }
    band.deflated.assign(work.deflated.begin(), work.deflated.begin() + std::ptrdiff_t(done));
    band.failed = final ? status != Z_STREAM_END : !(status == Z_OK || (status == Z_BUF_ERROR && stream.avail_in == 0));
}

class PngFile {
public:
    void signature() { bytes_.insert(bytes_.end(), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}); }

    // A chunk whose data is the parts one after the other.
    void chunk(const char (&type)[5], std::initializer_list<std::span<const std::uint8_t>> parts)
    {
        std::size_t length = 0;
        for (auto part : parts)
            length += part.size();
        be32(std::uint32_t(length));
        const std::size_t start = bytes_.size();
        bytes_.insert(bytes_.end(), type, type + 4);
        for (auto part : parts)
            bytes_.insert(bytes_.end(), part.begin(), part.end());
        be32(std::uint32_t(crc32_z(0, bytes_.data() + start, bytes_.size() - start)));
    }

    std::vector<std::uint8_t> take() { return std::move(bytes_); }

    static void be32(std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        out.insert(out.end(), {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)});
    }

private:
    void be32(std::uint32_t value) { be32(bytes_, value); }
    std::vector<std::uint8_t> bytes_;
};

std::vector<std::uint8_t> Header(const Scanlines& lines)
{
    std::vector<std::uint8_t> ihdr;
    PngFile::be32(ihdr, std::uint32_t(lines.width()));
    PngFile::be32(ihdr, std::uint32_t(lines.height()));
    ihdr.insert(ihdr.end(), {std::uint8_t(lines.bitDepth()), lines.colourType(), 0, 0, 0});
    return ihdr;
}

// zlib's two header bytes for deflate with a 32 KiB window at kLevel (levels 2 to 5 are "fast").
std::array<std::uint8_t, 2> ZlibHeader()
{
    const unsigned header = (0x78u << 8) | (1u << 6);
    const unsigned checked = header + 31 - header % 31;
    return {std::uint8_t(checked >> 8), std::uint8_t(checked)};
}

std::vector<std::uint8_t> Encode(const Scanlines& lines, const QImage& image)
{
    const int rowsPerBand = int(std::clamp<std::size_t>(kBandBytes / (lines.rowBytes() + 1), 1, std::size_t(lines.height())));
    const int bandCount = (lines.height() + rowsPerBand - 1) / rowsPerBand;
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
    formats::WorkerPool::shared().run(bandCount, [&](int i) {
        try {
            CompressBand(lines, i * rowsPerBand, std::min(lines.height(), (i + 1) * rowsPerBand), i + 1 == bandCount, bands[std::size_t(i)]);
        } catch (const std::bad_alloc&) {
            bands[std::size_t(i)].failed = true;
        }
    });
    if (std::any_of(bands.begin(), bands.end(), [](const Band& band) { return band.failed; }))
        return {};

    PngFile file;
    file.signature();
    file.chunk("IHDR", {Header(lines)});
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        std::vector<std::uint8_t> phys;
        PngFile::be32(phys, std::uint32_t(image.dotsPerMeterX()));
        PngFile::be32(phys, std::uint32_t(image.dotsPerMeterY()));
        phys.push_back(1);  // the unit is the metre
        file.chunk("pHYs", {phys});
    }
    if (lines.colourType() == Palette) {
        std::vector<std::uint8_t> plte, trns;
        for (QRgb colour : lines.palette()) {
            plte.insert(plte.end(), {std::uint8_t(qRed(colour)), std::uint8_t(qGreen(colour)), std::uint8_t(qBlue(colour))});
            trns.push_back(std::uint8_t(qAlpha(colour)));
        }
        file.chunk("PLTE", {plte});
        // Only up to the last entry that is not opaque.
        while (!trns.empty() && trns.back() == 255)
            trns.pop_back();
        if (!trns.empty())
            file.chunk("tRNS", {trns});
    }
    // The zlib stream: its header, the bands' deflate streams, the checksum of all they hold.
    uLong adler = 1;
    for (const Band& band : bands)
        adler = adler32_combine(adler, band.adler, z_off_t(band.length));
    std::vector<std::uint8_t> checksum;
    PngFile::be32(checksum, std::uint32_t(adler));
    const auto zlib = ZlibHeader();
    for (std::size_t i = 0; i < bands.size(); ++i)
        file.chunk("IDAT", {i == 0 ? std::span<const std::uint8_t>(zlib) : std::span<const std::uint8_t>(), bands[i].deflated,
                            i + 1 == bands.size() ? std::span<const std::uint8_t>(checksum) : std::span<const std::uint8_t>()});
    file.chunk("IEND", {});
    return file.take();
}

} // namespace

std::vector<std::uint8_t> EncodePng(const QImage& image)
{
    try {
        const Scanlines lines(image);
        if (lines.isNull() || lines.width() == 0 || lines.height() == 0)
            return {};
        return Encode(lines, image);
    } catch (const std::bad_alloc&) {
        return {};
    }
}
