/*
 * Rebuilds one embedded bitmap strike of a font file as a TrueType font whose outlines trace the
 * pixels. OutlinesOfStrike splits the file into tables, ReadStrike picks the 1-bit strike of the
 * wanted height and turns its images into pixel rectangles, and AddOutline writes those as
 * contours for Assemble to join with the other tables. Glyph numbers stay the same throughout,
 * which is what lets the old character map be reused. Rectangles and metrics are in pixels until
 * they are written, when kUnitsPerPixel scales them. Input that cannot be decoded leads to an
 * empty result.
 */
#include "platform/vcl/StrikeOutlines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vcl {
namespace {

// Font units per pixel of the strike: the em is the strike's height in pixels times this.
constexpr int kUnitsPerPixel = 4;

// Bounds-checked big-endian reads: a read outside the file gives 0 and marks the reader spoilt.
class Reader {
public:
    // Keeps a reference, so the byte array must outlive the reader.
    explicit Reader(const QByteArray& b) : b_(b) {}
    bool ok() const { return ok_; }
    // The cast to unsigned char stops a byte of 0x80 or more from being sign-extended; i8 and i16
    // put the sign back where a field has one, so 0xFE read by i8 is -2.
    std::uint32_t u8(qsizetype at) { return Has(at, 1) ? static_cast<unsigned char>(b_[at]) : 0; }
    int i8(qsizetype at) { return static_cast<std::int8_t>(u8(at)); }
    std::uint32_t u16(qsizetype at) { return Has(at, 2) ? u8(at) << 8 | u8(at + 1) : 0; }
    int i16(qsizetype at) { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(qsizetype at) { return Has(at, 4) ? u16(at) << 16 | u16(at + 2) : 0; }
    // The n bytes from at, or nothing when they are not all in the file.
    const unsigned char* span(qsizetype at, qsizetype n)
    {
        return Has(at, n) ? reinterpret_cast<const unsigned char*>(b_.constData()) + at : nullptr;
    }

private:
    bool Has(qsizetype at, qsizetype n)
    {
        // The flag never recovers: after one bad read every later one gives 0 too, so callers can
        // read a whole group of fields and test ok() once. Comparing at with size - n rather than
        // adding at and n keeps a huge offset from overflowing.
        ok_ = ok_ && at >= 0 && n <= b_.size() && at <= b_.size() - n;
        return ok_;
    }
    const QByteArray& b_;
    bool ok_ = true;
};

// The numbers are edges, not pixel indices: a single pixel at column 3 whose upper edge is at 5 is
// left 3, right 4, top 5, bottom 4.
struct Rect {
    int left, right, top, bottom;  // in pixels from the origin, y upwards
};

struct Glyph {
    int advance = 0;
    std::vector<Rect> rects;  // the set pixels, in rectangles that do not overlap
};

// The index in glyphs is the font's glyph number. The descent counts downwards, so it is positive
// for a strike that reaches below the baseline.
struct Strike {
    int ascent = 0, descent = 0;
    std::vector<Glyph> glyphs;
};

// bearingX leads from the origin to the image's left edge, bearingY from the baseline up to the
// top edge of its first row.
struct Metrics {
    int height, width, bearingX, bearingY, advance;
};

using Tables = std::map<QByteArray, QByteArray>;

Tables ReadTables(const QByteArray& font)
{
    Reader r(font);
    Tables tables;
    const int count = static_cast<int>(r.u16(4));
    for (int t = 0; t < count && r.ok(); ++t) {
        // The directory follows a 12-byte header in records of 16 bytes: tag, checksum, offset,
        // length.
        const qsizetype record = 12 + qsizetype(t) * 16;
        const QByteArray tag = font.mid(record, 4);
        const qsizetype offset = r.u32(record + 8), length = r.u32(record + 12);
        // A table that does not lie wholly in the file is left out and the rest are kept, whereas
        // a directory that is cut short gives no tables at all.
        if (r.ok() && offset <= font.size() && length <= font.size() - offset)
            tables[tag] = font.mid(offset, length);
    }
    return r.ok() ? tables : Tables();
}

// The set pixels of a 1-bit image, rows either packed bit after bit or each starting on a byte.
// Bold widens every run by a pixel to the right, as Windows draws its synthesized bold: the glyph
// over itself one pixel on, and one pixel more advance.
void AddRuns(Reader& r, qsizetype at, const Metrics& m, bool byteAligned, bool bold, Glyph& glyph)
{
    // The stride is in bits. A 10 by 3 image takes 16 bits a row when byte-aligned, 6 bytes in
    // all; packed, it takes 30 bits, rounded up to 4 bytes.
    const qsizetype stride = byteAligned ? (m.width + 7) / 8 * 8 : m.width;
    // An image that runs past the table spoils the reader, and through it ReadStrike gives up the
    // whole strike.
    const unsigned char* image = r.span(at, (m.height * stride + 7) / 8);
    if (!image)
        return;
    std::vector<Rect> row;
    for (int y = 0; y < m.height; ++y) {
        row.clear();
        const int top = m.bearingY - y;
        int start = -1;
        // The loop goes one column past the image, where set is false without a bit being read, so
        // that a run touching the right edge is closed as well.
        for (int col = 0; col <= m.width; ++col) {
            const qsizetype bit = y * stride + col;
            const bool set = col < m.width && (image[bit / 8] >> (7 - bit % 8) & 1);
            if (set && start < 0)
                start = col;
            if (!set && start >= 0) {
                const Rect run{m.bearingX + start, m.bearingX + col + (bold ? 1 : 0), top, top - 1};
                // Only bold runs can meet. Pixels 0 and 2 widen to 0..2 and 2..4 and become one
                // run 0..4; unmerged, wider neighbours could touch or overlap, and the rectangles
                // must not overlap.
                if (!row.empty() && row.back().right >= run.left)
                    row.back().right = run.right;
                else
                    row.push_back(run);
                start = -1;
            }
        }
        // A run under one of the same columns in the row above lengthens its rectangle.
        for (const Rect& run : row) {
            // Rectangles begun in this row have their bottom at top - 1, so the test on bottom
            // finds only those that ended with the row above.
            const auto above = std::find_if(glyph.rects.begin(), glyph.rects.end(), [&](const Rect& rect) {
                return rect.bottom == top && rect.left == run.left && rect.right == run.right;
            });
            if (above != glyph.rects.end())
                above->bottom = run.bottom;
            else
                glyph.rects.push_back(run);
        }
    }
    // Replaces the advance estimated from the width table, for an image without set pixels too.
    // Bold's extra pixel is added later, in ReadStrike.
    glyph.advance = m.advance;
}

Metrics SmallMetrics(Reader& r, qsizetype at)
{
    return {int(r.u8(at)), int(r.u8(at + 1)), r.i8(at + 2), r.i8(at + 3), int(r.u8(at + 4))};
}

// One image of the bitmap data table in the formats with 1-bit images: 1 and 2 carry their own
// metrics, 5 those of its index.
void ReadImage(Reader& data, qsizetype at, int format, const Metrics& indexMetrics, bool bold, Glyph& glyph)
{
    // Other formats leave the glyph blank with the advance it had. The image of formats 1 and 2
    // starts after their five metric bytes.
    if (format == 1 || format == 2)
        AddRuns(data, at + 5, SmallMetrics(data, at), format == 1, bold, glyph);
    else if (format == 5)
        AddRuns(data, at, indexMetrics, false, bold, glyph);
}

std::optional<Strike> ReadStrike(const Tables& tables, int cellHeight, bool bold)
{
    // A missing table becomes an empty array, so the first read from it spoils its reader and the
    // ok() tests cover absence as well as truncation.
    const auto table = [&](const char* tag) {
        const auto it = tables.find(tag);
        return it == tables.end() ? QByteArray() : it->second;
    };
    const QByteArray eblc = table("EBLC"), ebdt = table("EBDT"), maxp = table("maxp"), head = table("head"),
                     hhea = table("hhea"), hmtx = table("hmtx");
    Reader index(eblc), data(ebdt), other(maxp), heads(head), horizontal(hhea), widths(hmtx);
    const int glyphCount = static_cast<int>(other.u16(4));
    const int unitsPerEm = static_cast<int>(heads.u16(18));
    const int hMetrics = static_cast<int>(horizontal.u16(34));
    // Both zero tests are needed below: unitsPerEm is a divisor, and hMetrics - 1 is used as an
    // index.
    if (!other.ok() || !heads.ok() || !horizontal.ok() || unitsPerEm == 0 || hMetrics == 0)
        return std::nullopt;

    Strike strike;
    strike.glyphs.resize(glyphCount);
    // A glyph the strike lacks takes the advance of the outline font's width table.
    for (int g = 0; g < glyphCount; ++g) {
        // Glyphs beyond the last full width record share its advance, hence the min. With 2048
        // units per em and a cell height of 16, an advance of 1229 gives 9.6, rounded to 10
        // pixels.
        const int advance = static_cast<int>(widths.u16(qsizetype(std::min(g, hMetrics - 1)) * 4));
        strike.glyphs[g].advance = static_cast<int>(std::lround(double(advance) * cellHeight / unitsPerEm));
    }
    const std::uint32_t sizes = index.u32(4);
    for (std::uint32_t s = 0; s < sizes && index.ok(); ++s) {
        const qsizetype size = 8 + qsizetype(s) * 48;
        // The first strike with this vertical size and one bit per pixel is taken. The size is a
        // single byte, so a cell height above 255 finds none.
        if (index.u8(size + 45) != std::uint32_t(cellHeight) || index.u8(size + 46) != 1)
            continue;
        strike.ascent = index.i8(size + 16);
        // The file gives the descender as a signed height, negative below the baseline.
        strike.descent = -index.i8(size + 17);
        const qsizetype array = index.u32(size);
        const std::uint32_t subtables = index.u32(size + 8);
        for (std::uint32_t i = 0; i < subtables && index.ok() && data.ok(); ++i) {
            const qsizetype entry = array + qsizetype(i) * 8;
            const int first = static_cast<int>(index.u16(entry)), last = static_cast<int>(index.u16(entry + 2));
            // The offset in the entry counts from the start of the subtable array, while images
            // below counts from the start of the EBDT table.
            const qsizetype header = array + index.u32(entry + 4);
            const int indexFormat = static_cast<int>(index.u16(header));
            const int imageFormat = static_cast<int>(index.u16(header + 2));
            const qsizetype images = index.u32(header + 4);
            // The glyph range comes from the file, so it is also cut off at glyphCount to stay
            // inside the vector.
            for (int g = first; g <= last && g < glyphCount && index.ok(); ++g) {
                Glyph& glyph = strike.glyphs[g];
                if (indexFormat == 1 || indexFormat == 3) {
                    const int width = indexFormat == 1 ? 4 : 2;
                    const auto offset = [&](int k) {
                        const qsizetype at = header + 8 + qsizetype(k) * width;
                        return qsizetype(width == 4 ? index.u32(at) : index.u16(at));
                    };
                    // Each glyph's image ends where the next one's starts, so there is one offset
                    // more than glyphs. Equal offsets mean that the glyph has no image, and it
                    // keeps its advance from the width table.
                    const qsizetype from = offset(g - first), to = offset(g - first + 1);
                    if (to > from)
                        ReadImage(data, images + from, imageFormat, {}, bold, glyph);
                } else if (indexFormat == 2) {
                    const qsizetype imageSize = index.u32(header + 8);
                    const Metrics m = SmallMetrics(index, header + 12);  // the big metrics start alike
                    // In this format all images have the same size and metrics, so the position is
                    // a multiplication: the third glyph of the range starts at 2 * imageSize.
                    ReadImage(data, images + (g - first) * imageSize, imageFormat, m, bold, glyph);
                }
            }
        }
        if (!index.ok() || !data.ok())
            return std::nullopt;
        // This waits until all images are read because AddRuns overwrites the advance. It also
        // widens the glyphs that have no image.
        if (bold)
            for (Glyph& glyph : strike.glyphs)
                ++glyph.advance;
        return strike;
    }
    return std::nullopt;
}

class Writer {
public:
    // Keeping the low bits writes negative numbers in two's complement: u16(-4) gives the bytes FF
    // FC.
    void u8(int v) { out_.push_back(char(v & 0xFF)); }
    void u16(int v) { u8(v >> 8), u8(v); }
    void u32(std::uint32_t v) { u16(int(v >> 16)), u16(int(v & 0xFFFF)); }
    void append(const QByteArray& b) { out_.append(b.constData(), std::size_t(b.size())); }
    void pad() { out_.resize((out_.size() + 3) / 4 * 4, '\0'); }  // to a whole number of 32-bit words
    void append(const Writer& w) { out_ += w.out_; }
    void clear() { out_.clear(); }
    std::size_t size() const { return out_.size(); }
    QByteArray bytes() const { return QByteArray(out_.data(), qsizetype(out_.size())); }

private:
    std::string out_;
};

void Put16(QByteArray& b, qsizetype at, int v)
{
    // A field beyond the end of a short table is skipped, so the table never grows.
    if (at + 2 <= b.size()) {
        b[at] = char(v >> 8 & 0xFF);
        b[at + 1] = char(v & 0xFF);
    }
}

struct Box {
    // The zeros serve a blank glyph: AddOutline leaves its box alone, and its left side bearing
    // comes out as 0.
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// What one glyph's outline is built in, kept from glyph to glyph.
struct Scratch {
    // The format wants all flags, then all x, then all y, but they arise point by point, so each
    // is collected apart.
    Writer flags, xs, ys;
    std::vector<std::pair<int, int>> points;
};

// Appends the glyph's rectangles to out, clockwise, in font units; gives their number and their
// bounding box in pixels.
int AddOutline(const Glyph& glyph, Scratch& scratch, Writer& out, Box& box)
{
    // Writing nothing makes the glyph's two location offsets equal, which is how the format marks
    // a glyph without an outline.
    if (glyph.rects.empty())
        return 0;
    const Rect& first = glyph.rects.front();
    // Starting from the first rectangle and not from zero keeps the origin out of the box of a
    // glyph that lies wholly to one side of it.
    box = {first.left, first.bottom, first.right, first.top};
    for (const Rect& r : glyph.rects)
        box = {std::min(box.xMin, r.left), std::min(box.yMin, r.bottom), std::max(box.xMax, r.right),
               std::max(box.yMax, r.top)};
    // Four points a contour and at most 8191 contours keep the last point index at 32763, within a
    // signed 16-bit number.
    const int contours = static_cast<int>(std::min<std::size_t>(glyph.rects.size(), 0x7FFF / 4));
    scratch.points.clear();
    for (int c = 0; c < contours; ++c) {
        const Rect& r = glyph.rects[c];
        scratch.points.insert(scratch.points.end(),
                              {{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}});
    }
    // Each coordinate as a change from the point before: none, one byte with its sign in the
    // flags, or two bytes.
    scratch.flags.clear(), scratch.xs.clear(), scratch.ys.clear();
    // The position carries over from one contour to the next; only the glyph's first point is
    // measured from the origin.
    std::pair<int, int> at{0, 0};
    for (const auto& point : scratch.points) {
        int flag = 1;  // on the curve
        const auto put = [&](int from, int to, Writer& coordinates, int shortBit, int sameBit) {
            // For example, 3 pixels to the right are 12 units: the byte 12 with both bits set. To
            // the left it is the same byte with only shortBit. No move sets only sameBit and
            // writes nothing, and 64 pixels are 256 units, two bytes with neither bit.
            const int delta = (to - from) * kUnitsPerPixel;
            if (delta == 0) {
                flag |= sameBit;
            } else if (std::abs(delta) < 256) {
                flag |= shortBit | (delta > 0 ? sameBit : 0);
                coordinates.u8(std::abs(delta));
            } else {
                coordinates.u16(delta);
            }
        };
        put(at.first, point.first, scratch.xs, 0x02, 0x10);
        put(at.second, point.second, scratch.ys, 0x04, 0x20);
        scratch.flags.u8(flag);
        at = point;
    }
    out.u16(contours);
    for (const int v : {box.xMin, box.yMin, box.xMax, box.yMax})
        out.u16(v * kUnitsPerPixel);
    // Each contour is given by the index of its last point: 3, 7, 11 and so on.
    for (int c = 0; c < contours; ++c)
        out.u16(c * 4 + 3);
    out.u16(0);  // no instructions
    out.append(scratch.flags), out.append(scratch.xs), out.append(scratch.ys);
    return contours;
}

QByteArray NameTable(const QString& family, bool bold)
{
    const QString style = bold ? QStringLiteral("Bold") : QStringLiteral("Regular");
    const QString full = bold ? family + QStringLiteral(" Bold") : family;
    const QString postScript = QString(full).remove(QLatin1Char(' '));
    // The records have to be sorted by name number. The PostScript name may not hold spaces, so
    // "Ab C" in bold gives "AbCBold" there.
    const std::pair<int, QString> names[] = {{1, family}, {2, style}, {4, full}, {6, postScript}};
    Writer w;
    QByteArray strings;
    w.u16(0);
    w.u16(int(std::size(names)));
    // Where the strings begin: after the 6-byte header and the 12-byte records, at 54 for four
    // names.
    w.u16(6 + int(std::size(names)) * 12);
    for (const auto& [id, text] : names) {
        Writer s;
        for (const QChar c : text)
            s.u16(c.unicode());
        // Windows platform, Unicode, US English, which calls for big-endian UTF-16. Length and
        // offset are in bytes, and the offset is taken before this string is appended.
        for (const int v : {3, 1, 0x409, id, int(s.size()), int(strings.size())})
            w.u16(v);
        strings += s.bytes();
    }
    w.append(strings);
    return w.bytes();
}

// The sum of the table's 32-bit words, the last one padded with zeros.
std::uint32_t Checksum(const QByteArray& table)
{
    std::uint32_t sum = 0;
    // The bytes 1 2 3 4 5 count as 0x01020304 + 0x05000000 = 0x06020304. The sum wraps at 32 bits,
    // as the format expects.
    for (qsizetype i = 0; i < table.size(); ++i)
        sum += std::uint32_t(static_cast<unsigned char>(table[i])) << (24 - 8 * (i % 4));
    return sum;
}

QByteArray Assemble(const Tables& tables)
{
    Writer w;
    const int count = static_cast<int>(tables.size());
    int power = 1, log2 = 0;
    // Finds the largest power of two not above count, for the directory's binary search fields.
    // Ten tables give 8 and 3, so the header holds 10, 128, 3 and 32.
    while (power * 2 <= count)
        power *= 2, ++log2;
    w.u32(0x00010000);
    for (const int v : {count, power * 16, log2, count * 16 - power * 16})
        w.u16(v);
    std::size_t offset = 12 + std::size_t(count) * 16;
    for (const auto& [tag, table] : tables) {  // a std::map keeps the tags sorted
        w.append(tag);
        w.u32(Checksum(table));
        w.u32(std::uint32_t(offset));
        w.u32(std::uint32_t(table.size()));
        // Has to round up just as pad() does in the second loop, or the later offsets would miss
        // their tables. The recorded length stays unpadded.
        offset += (std::size_t(table.size()) + 3) / 4 * 4;
    }
    for (const auto& [tag, table] : tables) {
        w.append(table);
        w.pad();
    }
    return w.bytes();
}

} // namespace

QByteArray OutlinesOfStrike(const QByteArray& font, int cellHeight, const QString& family, bool bold)
{
    const Tables original = ReadTables(font);
    const std::optional<Strike> strike = ReadStrike(original, cellHeight, bold);
    const auto has = [&](const char* tag) { return original.count(tag) != 0; };
    if (!strike || !has("head") || !has("OS/2") || !has("post") || !has("cmap"))
        return {};
    // With this em, text set at cellHeight pixels maps each strike pixel to one screen pixel: a
    // height of 16 gives an em of 64 units, 4 to the pixel.
    const int unitsPerEm = cellHeight * kUnitsPerPixel;
    const int oldUnitsPerEm = static_cast<int>(Reader(original.at("head")).u16(18));

    Writer glyf, loca, hmtx;
    Box all;
    int maxPoints = 0, maxContours = 0, maxAdvance = 0, minLeft = 0, minRight = 0, maxExtent = 0;
    Scratch scratch;
    for (const Glyph& glyph : strike->glyphs) {
        // Taken before the outline is written, so it is the glyph's start. The entry after the
        // loop closes the last glyph, making one more than there are glyphs.
        loca.u32(std::uint32_t(glyf.size()));
        Box box;
        const int contours = AddOutline(glyph, scratch, glyf, box);
        glyf.pad();
        // Every glyph gets a full pair of advance and left bearing, so hhea below must give the
        // glyph count as its number of width records.
        hmtx.u16(glyph.advance * kUnitsPerPixel);
        hmtx.u16(box.xMin * kUnitsPerPixel);
        maxAdvance = std::max(maxAdvance, glyph.advance);
        if (contours > 0) {
            maxContours = std::max(maxContours, contours);
            maxPoints = std::max(maxPoints, contours * 4);
            all = {std::min(all.xMin, box.xMin), std::min(all.yMin, box.yMin), std::max(all.xMax, box.xMax),
                   std::max(all.yMax, box.yMax)};
            minLeft = std::min(minLeft, box.xMin);
            minRight = std::min(minRight, glyph.advance - box.xMax);
            maxExtent = std::max(maxExtent, box.xMax);
        }
    }
    loca.u32(std::uint32_t(glyf.size()));
    const auto units = [](int pixels) { return pixels * kUnitsPerPixel; };

    Tables tables;
    // Can be copied as it is because every glyph, blank or not, kept its number.
    tables["cmap"] = original.at("cmap");
    tables["glyf"] = glyf.bytes();
    tables["loca"] = loca.bytes();
    tables["hmtx"] = hmtx.bytes();
    tables["name"] = NameTable(family, bold);

    QByteArray head = original.at("head");
    Put16(head, 8, 0), Put16(head, 10, 0);  // the checksum adjustment, which nothing reads
    Put16(head, 18, unitsPerEm);
    Put16(head, 36, units(all.xMin)), Put16(head, 38, units(all.yMin));
    Put16(head, 40, units(all.xMax)), Put16(head, 42, units(all.yMax));
    Put16(head, 44, bold ? 1 : 0);  // the style
    // Must agree with the 32-bit offsets written to loca above.
    Put16(head, 50, 1);  // long offsets in the location table
    tables["head"] = head;

    Writer hhea;
    hhea.u32(0x00010000);
    // The descent is negative here, as a height below the baseline: 3 pixels become -12.
    for (const int v : {units(strike->ascent), -units(strike->descent), 0, units(maxAdvance), units(minLeft),
                        units(minRight), units(maxExtent), 1, 0, 0, 0, 0, 0, 0, 0,
                        int(strike->glyphs.size())})
        hhea.u16(v);
    tables["hhea"] = hhea.bytes();

    Writer maxp;
    maxp.u32(0x00010000);
    for (const int v : {int(strike->glyphs.size()), maxPoints, maxContours, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0})
        maxp.u16(v);
    tables["maxp"] = maxp.bytes();

    const auto rescale = [&](int v) { return oldUnitsPerEm ? int(std::lround(double(v) * unitsPerEm / oldUnitsPerEm)) : v; };
    QByteArray os2 = original.at("OS/2");
    Reader os2Reader(os2);
    // The average character width goes from the old em to the new: 1229 of 2048 becomes 38 of 64.
    // The reader looks at os2 itself, so the value is fetched before it is overwritten.
    Put16(os2, 2, rescale(os2Reader.i16(2)));
    Put16(os2, 4, bold ? 700 : 400);
    Put16(os2, 62, bold ? 0x20 : 0x40);  // the style
    // The same ascent and descent as in hhea, so that the line height does not depend on which
    // table is consulted. The last field, the Windows descent, counts downwards and is therefore
    // positive.
    Put16(os2, 68, units(strike->ascent)), Put16(os2, 70, -units(strike->descent)), Put16(os2, 72, 0);
    Put16(os2, 74, units(strike->ascent)), Put16(os2, 76, units(strike->descent));
    tables["OS/2"] = os2;

    QByteArray post = original.at("post");
    // The underline of the file's outline figures lies far below the cell; Windows underlines a
    // raster face in the row under the one below the baseline, one pixel thick.
    Put16(post, 8, -units(1)), Put16(post, 10, units(1));
    tables["post"] = post;
    return Assemble(tables);
}

} // namespace vcl
