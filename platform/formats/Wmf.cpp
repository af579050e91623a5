#include "platform/formats/Wmf.h"

#include <cmath>
#include <string>

#include "platform/formats/WmfData.h"
#include "platform/formats/WmfPlayer.h"
#include "platform/formats/WmfRecords.h"

namespace formats {

namespace {

using namespace wmf;

constexpr std::uint32_t placeableKey = 0x9AC6CDD7;
constexpr std::size_t placeableSize = 22;
constexpr std::size_t headerSize = 18;
constexpr double pixelsPerInch = 96;

struct Placeable {
    QRectF box;  // in the file's own units
    int unitsPerInch = 0;
};

// The placeable header. Its checksum is not checked: GDI itself never reads this header, and the
// programs that do accept files whose checksum is wrong, which is common.
std::optional<Placeable> readPlaceable(std::span<const std::uint8_t> bytes)
{
    Params p(bytes.first(std::min(bytes.size(), placeableSize)));
    if (!p.has(placeableSize / 2) || p.u32(0) != placeableKey)
        return std::nullopt;
    double left = p.i16(3), top = p.i16(4), right = p.i16(5), bottom = p.i16(6);
    return Placeable{QRectF(left, top, right - left, bottom - top), p.u16(7)};
}

// The window that the first SetWindowOrg and SetWindowExt records set, for files without a
// placeable header.
std::optional<QRectF> recordedWindow(const WmfPicture::Data& data)
{
    std::optional<QPointF> org, ext;
    for (const Record& record : data.records) {
        if (!record.wellFormed)
            continue;
        Params p = data.params(record);
        if (record.function == META_SETWINDOWORG && !org)
            org = QPointF(p.i16(1), p.i16(0));
        else if (record.function == META_SETWINDOWEXT && !ext && p.i16(0) != 0 && p.i16(1) != 0)
            ext = QPointF(p.i16(1), p.i16(0));
        if (org && ext)
            break;
    }
    if (!ext)
        return std::nullopt;
    QPointF origin = org.value_or(QPointF());
    return QRectF(origin, QSizeF(ext->x(), ext->y()));
}

Error tooLarge(const MemoryBudget& budget)
{
    return Error("Metafile is too large: its records need more than " + sizeText(budget.limit()));
}

int pixels(double units) { return int(std::lround(std::abs(units))); }

// How the list of records ends: with META_EOF, as it should; at the end of the file, without it;
// with a record cut short by the end of the file (which GDI plays with what is there), or cut
// inside its own header (which GDI refuses); or with a record of an impossible size, where GDI
// stops.
struct RecordsEnd {
    enum Kind { Eof, FileEnd, CutRecord, CutHeader, BadSize } kind = Eof;
    std::size_t records = 0;  // the records before the end, a cut record included
    std::uint64_t words = 0;  // the size that the cut or impossible record gives itself
    std::size_t left = 0;     // CutHeader: the bytes of the header that are there
};

// Calls visit(function, offset, words) for each record from offset on, up to META_EOF or the end
// of the list; offset is the record's first parameter byte, words the number of parameter words,
// which for a record cut short are those in the file.
template <class Visit>
RecordsEnd walkRecords(std::span<const std::uint8_t> bytes, std::size_t offset, Visit visit)
{
    RecordsEnd end;
    for (;; ++end.records) {
        const std::size_t left = bytes.size() - offset;
        if (left == 0)
            return {RecordsEnd::FileEnd, end.records};
        if (left < 6)
            return {RecordsEnd::CutHeader, end.records, 0, left};
        Params at(bytes.subspan(offset, 6));
        const std::uint64_t words = at.u32(0);
        const std::uint16_t function = at.u16(2);
        if (words < 3)
            return {RecordsEnd::BadSize, end.records, words};
        if (function == META_EOF)
            return {RecordsEnd::Eof, end.records};
        if (words * 2 > left) {
            visit(function, offset + 6, std::uint32_t(left / 2 - 3));
            return {RecordsEnd::CutRecord, end.records + 1, words};
        }
        visit(function, offset + 6, std::uint32_t(words - 3));
        offset += std::size_t(words) * 2;
    }
}

// What a list that does not end with META_EOF lacks, for the picture's damage.
std::string damageOf(const RecordsEnd& end)
{
    const std::string record = "record " + std::to_string(end.records);
    switch (end.kind) {
    case RecordsEnd::Eof:
    case RecordsEnd::CutHeader: return {};
    case RecordsEnd::FileEnd:
        return "Metafile is cut short: it ends after " + record + " without its end-of-file record";
    case RecordsEnd::CutRecord:
        return "Metafile is cut short: " + record + " of " + std::to_string(end.words) + " words runs past the end of the file";
    case RecordsEnd::BadSize:
        return "Metafile record " + std::to_string(end.records + 1) + " has an impossible size of " + std::to_string(end.words)
            + " words; the records from there on are left out";
    }
    return {};
}

// Whether a record's raster operation takes what is beneath into its result. A binary operation's
// truth table has bit (x << 1 | d), a ternary one's bit (p << 2 | s << 1 | d): the result
// depends on d when some pair of bits that differ only in d differ.
bool combinesWithDestination(const wmf::Record& record, const wmf::Params& at)
{
    switch (record.function) {
    case META_SETROP2: {
        const int table = (at.u16(0) - 1) & 0xF;
        return ((table >> 1) & 0x5) != (table & 0x5);
    }
    case META_PATBLT:
    case META_BITBLT:
    case META_DIBBITBLT:
    case META_STRETCHBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB: {
        const unsigned table = (at.u32(0) >> 16) & 0xFF;
        return ((table >> 1) & 0x55) != (table & 0x55);
    }
    default: return false;
    }
}

} // namespace

ErrorOr<WmfPicture> WmfPicture::parse(std::span<const std::uint8_t> bytes, const Limits& limits)
{
    std::optional<Placeable> placeable = readPlaceable(bytes);
    std::size_t offset = placeable ? placeableSize : 0;
    if (bytes.size() < offset + headerSize)
        return Error("Metafile is too short for its header");
    Params header(bytes.subspan(offset, headerSize));
    if (header.u16(0) != 1 && header.u16(0) != 2)
        return Error("Metafile has an invalid header type");
    if (header.u16(1) != headerSize / 2)
        return Error("Metafile has an invalid header size");
    if (header.u16(2) != 0x0100 && header.u16(2) != 0x0300)
        return Error("Metafile has an unsupported version");

    // Everything the picture holds draws from one budget: its bytes and records, the picture's
    // pixels, the bitmaps inside it and the objects its records create.
    MemoryBudget budget(limits.maxPixelBytes);
    if (!budget.take(bytes.size()))
        return tooLarge(budget);
    auto data = std::make_shared<Data>();
    data->pixelsToFill = limits.pixelsToFill;
    data->bytes.assign(bytes.begin(), bytes.end());
    offset += headerSize;
    // Counted first, so that the list takes its memory once, and the budget sees it before.
    std::size_t count = 0;
    const RecordsEnd end = walkRecords(bytes, offset, [&](std::uint16_t, std::size_t, std::uint32_t) { ++count; });
    if (end.kind == RecordsEnd::CutHeader)
        return Error("Metafile is cut short inside the header of record " + std::to_string(end.records + 1) + " ("
                     + std::to_string(end.left) + " of its 6 bytes)");
    if (!budget.take(std::uint64_t(count) * sizeof(Record)))
        return tooLarge(budget);
    data->records.reserve(count);
    walkRecords(bytes, offset, [&](std::uint16_t function, std::size_t at, std::uint32_t words) {
        Record record{.function = function, .words = words, .offset = at};
        record.wellFormed = paramsFit(function, data->params(record));
        data->readsDestination = data->readsDestination || (record.wellFormed && combinesWithDestination(record, data->params(record)));
        data->records.push_back(record);
    });
    if (data->records.empty() && end.kind != RecordsEnd::Eof)
        return Error("Metafile has no records");
    // The list's end comes first: it is what cut the records short.
    data->noteDamage(damageOf(end));
    for (const Record& record : data->records)
        if (!record.wellFormed) {
            data->noteDamage("Metafile record " + std::to_string(&record - data->records.data() + 1)
                             + " is too short for its parameters and is left out");
            break;
        }

    double width = 0, height = 0;
    if (placeable) {
        if (placeable->unitsPerInch == 0)
            return Error("Metafile has no units per inch");
        data->frame = placeable->box;
        width = placeable->box.width() * pixelsPerInch / placeable->unitsPerInch;
        height = placeable->box.height() * pixelsPerInch / placeable->unitsPerInch;
    } else if (auto window = recordedWindow(*data)) {
        data->frame = *window;
        width = window->width();
        height = window->height();
    } else {
        auto measured = Player(*data, budget).measure();
        if (measured.isError())
            return measured.error();
        QRectF drawn = measured.value();
        data->frame = QRectF(QPointF(std::floor(drawn.left()), std::floor(drawn.top())),
                             QPointF(std::ceil(drawn.right()), std::ceil(drawn.bottom())));
        width = data->frame.width();
        height = data->frame.height();
    }
    int w = pixels(width), h = pixels(height);
    if (w == 0 || h == 0)
        return Error("Metafile has an empty frame");
    if (!budget.take(std::uint64_t(w) * std::uint64_t(h) * 4))
        return Error("Metafile is too large: " + std::to_string(w) + " x " + std::to_string(h));
    // The check plays every record at the natural size anyway: it notes where each one draws.
    std::optional<RecordIndex::Builder> indexing;
    if (RecordIndex::worthIndexing(QSize(w, h), data->records.size()))
        indexing.emplace(QSize(w, h), data->records.size());
    if (auto failure = Player(*data, budget).check(QSize(w, h), indexing ? &*indexing : nullptr))
        return *failure;
    // Without the memory for it, the picture is drawn in parts all the same, each playing every
    // record.
    if (indexing) {
        auto index = std::make_shared<RecordIndex>(indexing->finish());
        if (budget.take(index->bytes()))
            data->index = std::move(index);
    }

    WmfPicture picture;
    picture.data_ = std::move(data);
    picture.width_ = w;
    picture.height_ = h;
    return picture;
}

bool WmfPicture::needsFonts(std::span<const std::uint8_t> bytes)
{
    const std::size_t offset = (readPlaceable(bytes) ? placeableSize : 0) + headerSize;
    if (bytes.size() < offset)
        return false;
    bool fonts = false;
    walkRecords(bytes, offset, [&](std::uint16_t function, std::size_t, std::uint32_t) {
        fonts = fonts || function == META_TEXTOUT || function == META_EXTTEXTOUT || function == META_DRAWTEXT;
    });
    return fonts;
}

std::uint64_t WmfPicture::memory() const
{
    if (!data_)
        return 0;
    std::uint64_t bytes = data_->bytes.capacity() + data_->records.capacity() * sizeof(Record);
    for (const QImage& bitmap : data_->bitmaps)
        bytes += std::uint64_t(bitmap.sizeInBytes());
    if (data_->index)
        bytes += data_->index->bytes();
    return bytes;
}

void WmfPicture::play(QPainter& painter, const QRectF& target) const
{
    if (!data_ || target.isEmpty())
        return;
    painter.save();
    Player(*data_).play(painter, target.normalized(), QSize(width_, height_));
    painter.restore();
}

bool WmfPicture::play(QPainter& painter, const QRectF& target, const RecordIndex* index, const CancelToken* cancel) const
{
    if (!data_ || target.isEmpty())
        return true;
    painter.save();
    const bool whole = Player(*data_).play(painter, target.normalized(), QSize(width_, height_), index, cancel);
    painter.restore();
    return whole;
}

std::shared_ptr<const RecordIndex> WmfPicture::index(QSize size) const
{
    if (!data_ || size.isEmpty())
        return nullptr;
    if (size == QSize(width_, height_))
        return data_->index;
    if (!RecordIndex::worthIndexing(size, data_->records.size()))
        return nullptr;
    return std::make_shared<RecordIndex>(Player(*data_).index(size, QSize(width_, height_)));
}

const std::string& WmfPicture::damage() const
{
    static const std::string whole;
    return data_ ? data_->damage : whole;
}

bool WmfPicture::readsDestination() const
{
    return data_ && data_->readsDestination;
}

QImage WmfPicture::render(QSize size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(readsDestination() ? Qt::white : Qt::transparent);
    QPainter painter(&image);
    play(painter, QRectF(image.rect()));
    return image;
}

} // namespace formats
