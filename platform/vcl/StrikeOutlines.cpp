#include "platform/vcl/StrikeOutlines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vcl {
namespace {

// Font units per pixel of the strike: the em is the strike's height in pixels times this.
constexpr int kUnitsPerPixel = 64;

// Bounds-checked big-endian reads: a read outside the file gives 0 and marks the reader spoilt.
class Reader {
public:
    explicit Reader(const QByteArray& b) : b_(b) {}
    bool ok() const { return ok_; }
    std::uint32_t u8(qsizetype at) { return Has(at, 1) ? static_cast<unsigned char>(b_[at]) : 0; }
    int i8(qsizetype at) { return static_cast<std::int8_t>(u8(at)); }
    std::uint32_t u16(qsizetype at) { return Has(at, 2) ? u8(at) << 8 | u8(at + 1) : 0; }
    int i16(qsizetype at) { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(qsizetype at) { return Has(at, 4) ? u16(at) << 16 | u16(at + 2) : 0; }

private:
    bool Has(qsizetype at, qsizetype n)
    {
        ok_ = ok_ && at >= 0 && n <= b_.size() && at <= b_.size() - n;
        return ok_;
    }
    const QByteArray& b_;
    bool ok_ = true;
};

struct Run {
    int left, right, top;  // pixels [left, right) of the row whose upper edge is at top
};

struct Glyph {
    int advance = 0;
    std::vector<Run> runs;
};

struct Strike {
    int ascent = 0, descent = 0;
    std::vector<Glyph> glyphs;
};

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
        const qsizetype record = 12 + qsizetype(t) * 16;
        const QByteArray tag = font.mid(record, 4);
        const qsizetype offset = r.u32(record + 8), length = r.u32(record + 12);
        if (r.ok() && offset <= font.size() && length <= font.size() - offset)
            tables[tag] = font.mid(offset, length);
    }
    return r.ok() ? tables : Tables();
}

// The set pixels of a 1-bit image, rows either packed bit after bit or each starting on a byte.
void AddRuns(Reader& r, qsizetype at, const Metrics& m, bool byteAligned, Glyph& glyph)
{
    const qsizetype stride = byteAligned ? (m.width + 7) / 8 * 8 : m.width;
    for (int row = 0; row < m.height; ++row) {
        int start = -1;
        for (int col = 0; col <= m.width; ++col) {
            const qsizetype bit = row * stride + col;
            const bool set = col < m.width && (r.u8(at + bit / 8) >> (7 - bit % 8) & 1);
            if (set && start < 0)
                start = col;
            if (!set && start >= 0) {
                glyph.runs.push_back({m.bearingX + start, m.bearingX + col, m.bearingY - row});
                start = -1;
            }
        }
    }
    glyph.advance = m.advance;
}

Metrics SmallMetrics(Reader& r, qsizetype at)
{
    return {int(r.u8(at)), int(r.u8(at + 1)), r.i8(at + 2), r.i8(at + 3), int(r.u8(at + 4))};
}

// One image of the bitmap data table in the formats with 1-bit images: 1 and 2 carry their own
// metrics, 5 those of its index.
void ReadImage(Reader& data, qsizetype at, int format, const Metrics& indexMetrics, Glyph& glyph)
{
    if (format == 1 || format == 2)
        AddRuns(data, at + 5, SmallMetrics(data, at), format == 1, glyph);
    else if (format == 5)
        AddRuns(data, at, indexMetrics, false, glyph);
}

std::optional<Strike> ReadStrike(const Tables& tables, int cellHeight)
{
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
    if (!other.ok() || !heads.ok() || !horizontal.ok() || unitsPerEm == 0 || hMetrics == 0)
        return std::nullopt;

    Strike strike;
    strike.glyphs.resize(glyphCount);
    // A glyph the strike lacks takes the advance of the outline font's width table.
    for (int g = 0; g < glyphCount; ++g) {
        const int advance = static_cast<int>(widths.u16(qsizetype(std::min(g, hMetrics - 1)) * 4));
        strike.glyphs[g].advance = static_cast<int>(std::lround(double(advance) * cellHeight / unitsPerEm));
    }
    const std::uint32_t sizes = index.u32(4);
    for (std::uint32_t s = 0; s < sizes && index.ok(); ++s) {
        const qsizetype size = 8 + qsizetype(s) * 48;
        if (index.u8(size + 45) != std::uint32_t(cellHeight) || index.u8(size + 46) != 1)
            continue;
        strike.ascent = index.i8(size + 16);
        strike.descent = -index.i8(size + 17);
        const qsizetype array = index.u32(size);
        const std::uint32_t subtables = index.u32(size + 8);
        for (std::uint32_t i = 0; i < subtables && index.ok() && data.ok(); ++i) {
            const qsizetype entry = array + qsizetype(i) * 8;
            const int first = static_cast<int>(index.u16(entry)), last = static_cast<int>(index.u16(entry + 2));
            const qsizetype header = array + index.u32(entry + 4);
            const int indexFormat = static_cast<int>(index.u16(header));
            const int imageFormat = static_cast<int>(index.u16(header + 2));
            const qsizetype images = index.u32(header + 4);
            for (int g = first; g <= last && g < glyphCount && index.ok(); ++g) {
                Glyph& glyph = strike.glyphs[g];
                if (indexFormat == 1 || indexFormat == 3) {
                    const int width = indexFormat == 1 ? 4 : 2;
                    const auto offset = [&](int k) {
                        const qsizetype at = header + 8 + qsizetype(k) * width;
                        return qsizetype(width == 4 ? index.u32(at) : index.u16(at));
                    };
                    const qsizetype from = offset(g - first), to = offset(g - first + 1);
                    if (to > from)
                        ReadImage(data, images + from, imageFormat, {}, glyph);
                } else if (indexFormat == 2) {
                    const qsizetype imageSize = index.u32(header + 8);
                    const Metrics m = SmallMetrics(index, header + 12);  // the big metrics start alike
                    ReadImage(data, images + (g - first) * imageSize, imageFormat, m, glyph);
                }
            }
        }
        if (!index.ok() || !data.ok())
            return std::nullopt;
        return strike;
    }
    return std::nullopt;
}

class Writer {
public:
    void u16(int v) { out_.append(char(v >> 8 & 0xFF)).append(char(v & 0xFF)); }
    void u32(std::uint32_t v) { u16(int(v >> 16)), u16(int(v & 0xFFFF)); }
    QByteArray& bytes() { return out_; }

private:
    QByteArray out_;
};

void Put16(QByteArray& b, qsizetype at, int v)
{
    if (at + 2 <= b.size()) {
        b[at] = char(v >> 8 & 0xFF);
        b[at + 1] = char(v & 0xFF);
    }
}

struct Box {
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The glyph's rectangles, clockwise, in font units; its bounding box in pixels.
QByteArray GlyphOutline(const Glyph& glyph, Box& box)
{
    if (glyph.runs.empty())
        return {};
    box = {glyph.runs[0].left, glyph.runs[0].top - 1, glyph.runs[0].right, glyph.runs[0].top};
    for (const Run& run : glyph.runs)
        box = {std::min(box.xMin, run.left), std::min(box.yMin, run.top - 1), std::max(box.xMax, run.right),
               std::max(box.yMax, run.top)};
    Writer w;
    const int contours = static_cast<int>(std::min<std::size_t>(glyph.runs.size(), 0x7FFF / 4));
    w.u16(contours);
    for (const int v : {box.xMin, box.yMin, box.xMax, box.yMax})
        w.u16(v * kUnitsPerPixel);
    for (int c = 0; c < contours; ++c)
        w.u16(c * 4 + 3);
    w.u16(0);  // no instructions
    w.bytes().append(QByteArray(contours * 4, char(1)));  // every point on the curve
    std::vector<std::pair<int, int>> points;
    for (int c = 0; c < contours; ++c) {
        const Run& run = glyph.runs[c];
        points.insert(points.end(), {{run.left, run.top - 1}, {run.left, run.top}, {run.right, run.top},
                                     {run.right, run.top - 1}});
    }
    for (const bool x : {true, false}) {
        int at = 0;
        for (const auto& [px, py] : points) {
            const int v = (x ? px : py) * kUnitsPerPixel;
            w.u16(v - at);
            at = v;
        }
    }
    return w.bytes();
}

QByteArray NameTable(const QString& family)
{
    const QString postScript = QString(family).remove(QLatin1Char(' '));
    const std::pair<int, QString> names[] = {
        {1, family}, {2, QStringLiteral("Regular")}, {4, family}, {6, postScript}};
    Writer w;
    QByteArray strings;
    w.u16(0);
    w.u16(int(std::size(names)));
    w.u16(6 + int(std::size(names)) * 12);
    for (const auto& [id, text] : names) {
        Writer s;
        for (const QChar c : text)
            s.u16(c.unicode());
        for (const int v : {3, 1, 0x409, id, int(s.bytes().size()), int(strings.size())})
            w.u16(v);
        strings += s.bytes();
    }
    return w.bytes() + strings;
}

std::uint32_t Checksum(const QByteArray& table)
{
    QByteArray padded = table;
    padded.append(QByteArray((4 - padded.size() % 4) % 4, '\0'));
    Reader r(padded);
    std::uint32_t sum = 0;
    for (qsizetype at = 0; at < padded.size(); at += 4)
        sum += r.u32(at);
    return sum;
}

QByteArray Assemble(const Tables& tables)
{
    Writer w;
    const int count = static_cast<int>(tables.size());
    int power = 1, log2 = 0;
    while (power * 2 <= count)
        power *= 2, ++log2;
    w.u32(0x00010000);
    for (const int v : {count, power * 16, log2, count * 16 - power * 16})
        w.u16(v);
    QByteArray body;
    qsizetype offset = 12 + qsizetype(count) * 16;
    for (const auto& [tag, table] : tables) {  // a std::map keeps the tags sorted
        w.bytes() += tag;
        w.u32(Checksum(table));
        w.u32(std::uint32_t(offset + body.size()));
        w.u32(std::uint32_t(table.size()));
        body += table;
        body.append(QByteArray((4 - body.size() % 4) % 4, '\0'));
    }
    return w.bytes() + body;
}

} // namespace

QByteArray OutlinesOfStrike(const QByteArray& font, int cellHeight, const QString& family)
{
    const Tables original = ReadTables(font);
    const std::optional<Strike> strike = ReadStrike(original, cellHeight);
    const auto has = [&](const char* tag) { return original.count(tag) != 0; };
    if (!strike || !has("head") || !has("OS/2") || !has("post") || !has("cmap"))
        return {};
    const int unitsPerEm = cellHeight * kUnitsPerPixel;
    const int oldUnitsPerEm = static_cast<int>(Reader(original.at("head")).u16(18));

    Writer glyf, loca, hmtx;
    Box all;
    int maxPoints = 0, maxContours = 0, maxAdvance = 0, minLeft = 0, minRight = 0, maxExtent = 0;
    for (const Glyph& glyph : strike->glyphs) {
        loca.u32(std::uint32_t(glyf.bytes().size()));
        Box box;
        const QByteArray outline = GlyphOutline(glyph, box);
        glyf.bytes() += outline;
        glyf.bytes().append(QByteArray((4 - glyf.bytes().size() % 4) % 4, '\0'));
        hmtx.u16(glyph.advance * kUnitsPerPixel);
        hmtx.u16(box.xMin * kUnitsPerPixel);
        maxAdvance = std::max(maxAdvance, glyph.advance);
        if (!outline.isEmpty()) {
            const int contours = static_cast<int>(Reader(outline).u16(0));
            maxContours = std::max(maxContours, contours);
            maxPoints = std::max(maxPoints, contours * 4);
            all = {std::min(all.xMin, box.xMin), std::min(all.yMin, box.yMin), std::max(all.xMax, box.xMax),
                   std::max(all.yMax, box.yMax)};
            minLeft = std::min(minLeft, box.xMin);
            minRight = std::min(minRight, glyph.advance - box.xMax);
            maxExtent = std::max(maxExtent, box.xMax);
        }
    }
    loca.u32(std::uint32_t(glyf.bytes().size()));
    const auto units = [](int pixels) { return pixels * kUnitsPerPixel; };

    Tables tables;
    tables["cmap"] = original.at("cmap");
    tables["glyf"] = glyf.bytes();
    tables["loca"] = loca.bytes();
    tables["hmtx"] = hmtx.bytes();
    tables["name"] = NameTable(family);

    QByteArray head = original.at("head");
    Put16(head, 8, 0), Put16(head, 10, 0);  // the checksum adjustment, which nothing reads
    Put16(head, 18, unitsPerEm);
    Put16(head, 36, units(all.xMin)), Put16(head, 38, units(all.yMin));
    Put16(head, 40, units(all.xMax)), Put16(head, 42, units(all.yMax));
    Put16(head, 50, 1);  // long offsets in the location table
    tables["head"] = head;

    Writer hhea;
    hhea.u32(0x00010000);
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
    Put16(os2, 2, rescale(os2Reader.i16(2)));
    Put16(os2, 68, units(strike->ascent)), Put16(os2, 70, -units(strike->descent)), Put16(os2, 72, 0);
    Put16(os2, 74, units(strike->ascent)), Put16(os2, 76, units(strike->descent));
    tables["OS/2"] = os2;

    QByteArray post = original.at("post");
    Reader postReader(post);
    Put16(post, 8, rescale(postReader.i16(8))), Put16(post, 10, rescale(postReader.i16(10)));
    tables["post"] = post;
    return Assemble(tables);
}

} // namespace vcl
