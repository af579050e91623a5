/*
 * Assembles a metafile as bytes in memory, one record per drawing call. Each call on the builder
 * packs its arguments into 16-bit words, appends a record to one shared buffer and returns the
 * builder, so calls chain and records play back in call order. Apart from hand-made bytes, every
 * record passes through one function that works out its size and remembers the largest. The
 * placeable header lives in its own buffer, so it may be set at any point before the file is
 * built. The free functions make packed DIBs to hand to the bitmap and pattern brush records.
 */
#pragma once
// Writes metafiles in code for the tests, the fuzzer's seeds and the benchmark: records in the
// order of the GDI calls' arguments, stored the way metafiles store them (last argument first).
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace wmfbuilder {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, keeping only the low 16 bits: -2 becomes FE FF, and anything above bit 15 is
// dropped without notice.
inline void put16(Bytes& out, int v)
{
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t((v >> 8) & 0xFF));
}
// Low word first, so 0x00CC0020 is written as 20 00 CC 00.
inline void put32(Bytes& out, std::uint32_t v)
{
    put16(out, int(v & 0xFFFF));
    put16(out, int(v >> 16));
}

// 0x00bbggrr, as the records store colours.
constexpr std::uint32_t rgb(int r, int g, int b) { return std::uint32_t(r | g << 8 | b << 16); }

// A packed 24-bit DIB (info header, no colour table); pixels are 0xRRGGBB, top row first.
inline Bytes dib24(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    Bytes out;
    // Rows are padded to a multiple of four bytes: 3 pixels take 9 bytes, stored as 12.
    int rowBytes = (width * 3 + 3) / 4 * 4;
    put32(out, 40);
    put32(out, std::uint32_t(width));
    // A positive height declares the rows bottom-up, which the loop below must honour.
    put32(out, std::uint32_t(height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, std::uint32_t(rowBytes * height));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {  // bottom-up
        for (int x = 0; x < width; ++x) {
            // The source is indexed top row first, so pixels needs at least width * height
            // entries.
            std::uint32_t p = pixels[std::size_t(y * width + x)];
            // DIB pixels are stored blue, green, red: 0xFF8000 goes out as 00 80 FF.
            out.push_back(std::uint8_t(p & 0xFF));
            out.push_back(std::uint8_t((p >> 8) & 0xFF));
            out.push_back(std::uint8_t((p >> 16) & 0xFF));
        }
        for (int pad = width * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

// An 8-bit RLE DIB that claims width x height but whose bits end at once: a few dozen bytes
// that decode to a whole picture of its one colour (0xRRGGBB).
inline Bytes emptyRleDib(int width, int height, std::uint32_t color)
{
    Bytes out;
    put32(out, 40);
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height));
    put16(out, 1);
    put16(out, 8);
    put32(out, 1);  // BI_RLE8
    // The image size is just the two bytes of the end-of-bitmap code, whatever width and height
    // claim.
    put32(out, 2);
    put32(out, 0);
    put32(out, 0);
    put32(out, 1);  // one colour
    put32(out, 0);
    // A colour table entry is blue, green, red and a zero byte, so the low byte of 0xRRGGBB goes
    // first.
    out.insert(out.end(), {std::uint8_t(color), std::uint8_t(color >> 8), std::uint8_t(color >> 16), 0});
    out.insert(out.end(), {0, 1});  // end of bitmap
    return out;
}

// Holds the records without any file header. The header depends on totals known only at the end,
// so build() writes it from records_ and maxRecord_.
class WmfBuilder {
public:
    // Placeable header; a wrong checksum on request.
    WmfBuilder& placeable(int left, int top, int right, int bottom, int unitsPerInch, bool badChecksum = false)
    {
        // A second call replaces the earlier header instead of appending to it.
        placeable_.clear();
        put32(placeable_, 0x9AC6CDD7);
        put16(placeable_, 0);
        for (int v : {left, top, right, bottom, unitsPerInch})
            put16(placeable_, v);
        put32(placeable_, 0);
        int sum = 0;
        // The checksum is the XOR of the ten 16-bit words written so far (20 bytes). The step of
        // two stays in bounds because only whole words have been put in.
        for (std::size_t i = 0; i < placeable_.size(); i += 2)
            sum ^= placeable_[i] | placeable_[i + 1] << 8;
        // XOR with a nonzero 16-bit constant changes the stored word whatever the sum is, so the
        // checksum is sure to be wrong.
        put16(placeable_, badChecksum ? sum ^ 0x5A5A : sum);
        return *this;
    }

    // A record whose parameter words are given as stored.
    WmfBuilder& record(int function, std::initializer_list<int> words)
    {
        Bytes params;
        for (int w : words)
            put16(params, w);
        return raw(function, params);
    }
    // A record with raw parameter bytes (padded to a word).
    WmfBuilder& raw(int function, Bytes params)
    {
        // Record sizes count 16-bit words, so an odd byte count cannot be expressed: 5 parameter
        // bytes become 6.
        if (params.size() % 2)
            params.push_back(0);
        // The 3 is the record's own head, two words of size and one of function number. With 6
        // parameter bytes the size is 3 + 3 = 6 words.
        std::uint32_t words = std::uint32_t(3 + params.size() / 2);
        // The file header states the largest record, so it is tracked here as records are added.
        maxRecord_ = std::max(maxRecord_, words);
        put32(records_, words);
        put16(records_, function);
        records_.insert(records_.end(), params.begin(), params.end());
        return *this;
    }
    // Any bytes at all, for records with impossible sizes.
    WmfBuilder& bytes(const Bytes& b)
    {
        // These bytes count towards the file size in build() but not towards maxRecord_, as no
        // record size is read out of them.
        records_.insert(records_.end(), b.begin(), b.end());
        return *this;
    }

    WmfBuilder& setMapMode(int mode) { return record(0x0103, {mode}); }
    WmfBuilder& setWindowOrg(int x, int y) { return record(0x020B, {y, x}); }
    WmfBuilder& setWindowExt(int x, int y) { return record(0x020C, {y, x}); }
    WmfBuilder& setViewportOrg(int x, int y) { return record(0x020D, {y, x}); }
    WmfBuilder& setViewportExt(int x, int y) { return record(0x020E, {y, x}); }
    WmfBuilder& offsetWindowOrg(int x, int y) { return record(0x020F, {y, x}); }
    // scaleWindowExt(1, 2, 3, 4) stores 4, 3, 2, 1.
    WmfBuilder& scaleWindowExt(int xNum, int xDenom, int yNum, int yDenom) { return record(0x0410, {yDenom, yNum, xDenom, xNum}); }

    WmfBuilder& createPen(int style, int width, std::uint32_t color)
    {
        // The width is stored as a point whose y is unused, hence the 0. The colour is split into
        // low and high words, which gives the same bytes as put32.
        return record(0x02FA, {style, width, 0, int(color & 0xFFFF), int(color >> 16)});
    }
    WmfBuilder& createBrush(int style, std::uint32_t color, int hatch = 0)
    {
        // The parameters are a structure, not an argument list, so its fields keep their own
        // order.
        return record(0x02FC, {style, int(color & 0xFFFF), int(color >> 16), hatch});
    }
    WmfBuilder& createFont(int height, const std::string& face, int weight = 400, int escapement = 0, int charSet = 0,
                           bool underline = false, bool strikeOut = false, int width = 0)
    {
        Bytes p;
        // The escapement is written twice because the second field is the orientation, kept equal
        // to it here.
        for (int v : {height, width, escapement, escapement, weight})
            put16(p, v);
        // Eight single-byte fields, beginning with italic, which is off. With the five words
        // before them they make 18 bytes, after which the face name starts.
        for (int b : {0, int(underline), int(strikeOut), charSet, 0, 0, 0, 0})
            p.push_back(std::uint8_t(b));
        p.insert(p.end(), face.begin(), face.end());
        // The name ends with a zero byte; raw() adds another if the total is odd. "Arial" gives 18
        // + 6 = 24 bytes, a record of 15 words.
        p.push_back(0);
        return raw(0x02FB, p);
    }
    WmfBuilder& createDibPatternBrush(const Bytes& dib)
    {
        Bytes p;
        put16(p, 5);  // BS_DIBPATTERNPT
        put16(p, 0);  // DIB_RGB_COLORS
        p.insert(p.end(), dib.begin(), dib.end());
        return raw(0x0142, p);
    }
    // A region of rectangles, one scan per rectangle (so they must not share rows).
    WmfBuilder& createRegion(const std::vector<std::vector<int>>& rects)
    {
        Bytes scans;
        for (const auto& r : rects) {
            // A rectangle comes in as left, top, right, bottom. Its scan is the count of x values,
            // top, bottom, left, right, and the count again: {10, 20, 30, 40} becomes 2, 20, 40,
            // 10, 30, 2.
            for (int v : {2, r[1], r[3], r[0], r[2], 2})
                put16(scans, v);
        }
        Bytes p;
        for (int v : {0, 6})
            put16(p, v);
        put32(p, 0);
        // The region's size in bytes: 22 for the fields up to the scans, plus 12 per rectangle, so
        // 34 for one rectangle.
        put16(p, int(22 + scans.size()));
        put16(p, int(rects.size()));
        // The largest number of x values in a scan, which is 2 as each scan holds one rectangle.
        put16(p, 2);
        for (int v : {0, 0, 0, 0})
            put16(p, v);
        p.insert(p.end(), scans.begin(), scans.end());
        return raw(0x06FF, p);
    }
    // Colours are 0xRRGGBB.
    WmfBuilder& createPalette(const std::vector<std::uint32_t>& colors)
    {
        Bytes p;
        put16(p, 0x0300);
        put16(p, int(colors.size()));
        // Palette entries are red first, unlike a DIB's colour table: 0x112233 is stored as 11 22
        // 33 00, the last byte being flags.
        for (std::uint32_t c : colors)
            p.insert(p.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 0});
        return raw(0x00F7, p);
    }
    WmfBuilder& selectPalette(int index) { return record(0x0234, {index}); }
    WmfBuilder& realizePalette() { return record(0x0035, {}); }
    // Objects are named by slot: a player puts each created object into the lowest free one, so
    // the index follows from the order of the create and delete records.
    WmfBuilder& selectObject(int index) { return record(0x012D, {index}); }
    WmfBuilder& deleteObject(int index) { return record(0x01F0, {index}); }
    WmfBuilder& selectClipRegion(int index) { return record(0x012C, {index}); }

    WmfBuilder& setBkMode(int mode) { return record(0x0102, {mode}); }
    // Low word first: rgb(0x11, 0x22, 0x33) is 0x332211 and is stored as 0x2211, 0x0033.
    WmfBuilder& setBkColor(std::uint32_t c) { return record(0x0201, {int(c & 0xFFFF), int(c >> 16)}); }
    WmfBuilder& setTextColor(std::uint32_t c) { return record(0x0209, {int(c & 0xFFFF), int(c >> 16)}); }
    WmfBuilder& setTextAlign(int align) { return record(0x012E, {align}); }
    WmfBuilder& setRop2(int rop) { return record(0x0104, {rop}); }
    WmfBuilder& setPolyFillMode(int mode) { return record(0x0106, {mode}); }
    WmfBuilder& setStretchBltMode(int mode) { return record(0x0107, {mode}); }
    WmfBuilder& setTextCharacterExtra(int extra) { return record(0x0108, {extra}); }
    WmfBuilder& setTextJustification(int extra, int count) { return record(0x020A, {count, extra}); }
    WmfBuilder& saveDC() { return record(0x001E, {}); }
    // A negative number counts back from the latest save, so -1 undoes the last saveDC(); it is
    // stored as 0xFFFF.
    WmfBuilder& restoreDC(int which) { return record(0x0127, {which}); }
    WmfBuilder& intersectClipRect(int l, int t, int r, int b) { return record(0x0416, {b, r, t, l}); }
    WmfBuilder& excludeClipRect(int l, int t, int r, int b) { return record(0x0415, {b, r, t, l}); }

    WmfBuilder& moveTo(int x, int y) { return record(0x0214, {y, x}); }
    WmfBuilder& lineTo(int x, int y) { return record(0x0213, {y, x}); }
    WmfBuilder& rectangle(int l, int t, int r, int b) { return record(0x041B, {b, r, t, l}); }
    WmfBuilder& ellipse(int l, int t, int r, int b) { return record(0x0418, {b, r, t, l}); }
    // Pie, chord and arc records have the same parameters, so the other two call this with their
    // own function number.
    WmfBuilder& pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye, int function = 0x081A)
    {
        return record(function, {ye, xe, ys, xs, b, r, t, l});
    }
    WmfBuilder& chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye)
    {
        return pie(l, t, r, b, xs, ys, xe, ye, 0x0830);
    }
    WmfBuilder& arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye)
    {
        return pie(l, t, r, b, xs, ys, xe, ye, 0x0817);
    }
    WmfBuilder& roundRect(int l, int t, int r, int b, int w, int h) { return record(0x061C, {h, w, b, r, t, l}); }
    WmfBuilder& polygon(const std::vector<int>& xy, int function = 0x0324)
    {
        Bytes p;
        // The count is of points, not numbers. The points themselves stay in x, y order: {0, 0,
        // 10, 0, 10, 10} gives 3 followed by the six values.
        put16(p, int(xy.size() / 2));
        for (int v : xy)
            put16(p, v);
        return raw(function, p);
    }
    WmfBuilder& polyline(const std::vector<int>& xy) { return polygon(xy, 0x0325); }
    WmfBuilder& setPixel(int x, int y, std::uint32_t c) { return record(0x041F, {int(c & 0xFFFF), int(c >> 16), y, x}); }
    WmfBuilder& textOut(int x, int y, const std::string& text)
    {
        Bytes p;
        put16(p, int(text.size()));
        p.insert(p.end(), text.begin(), text.end());
        // The padding has to come before y and x, which must start on a word; raw() pads only the
        // end. The count stays unpadded, so "abc" is stored as 3, four bytes, y, x.
        if (p.size() % 2)
            p.push_back(0);
        put16(p, y);
        put16(p, x);
        return raw(0x0521, p);
    }
    // rect is written as given, either empty or left, top, right, bottom. It is not checked
    // against options, so the caller must keep the two in step.
    WmfBuilder& extTextOut(int x, int y, int options, std::vector<int> rect, const std::string& text,
                           const std::vector<int>& dx = {})
    {
        Bytes p;
        for (int v : {y, x, int(text.size()), options})
            put16(p, v);
        for (int v : rect)
            put16(p, v);
        p.insert(p.end(), text.begin(), text.end());
        if (p.size() % 2)
            p.push_back(0);
        // Character spacing is optional; an empty dx simply ends the record after the text.
        for (int v : dx)
            put16(p, v);
        return raw(0x0A32, p);
    }
    WmfBuilder& patBlt(int x, int y, int w, int h, std::uint32_t rop)
    {
        return record(0x061D, {int(rop & 0xFFFF), int(rop >> 16), h, w, y, x});
    }
    WmfBuilder& stretchDib(int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                           const Bytes& dib, std::uint32_t rop = 0x00CC0020, int colorUsage = 0)
    {
        Bytes p;
        // Eleven words, last argument first, then the packed DIB, which therefore starts 22 bytes
        // into the parameters.
        for (int v : {int(rop & 0xFFFF), int(rop >> 16), colorUsage, hSrc, wSrc, ySrc, xSrc, hDest, wDest, yDest, xDest})
            put16(p, v);
        p.insert(p.end(), dib.begin(), dib.end());
        return raw(0x0F43, p);
    }
    WmfBuilder& dibBitBlt(int xDest, int yDest, int w, int h, int xSrc, int ySrc, const Bytes& dib,
                          std::uint32_t rop = 0x00CC0020)
    {
        Bytes p;
        for (int v : {int(rop & 0xFFFF), int(rop >> 16), ySrc, xSrc, h, w, yDest, xDest})
            put16(p, v);
        p.insert(p.end(), dib.begin(), dib.end());
        return raw(0x0940, p);
    }
    // The oldest form: a monochrome BITMAP16, rows top first, padded to words.
    WmfBuilder& bitBltMono(int xDest, int yDest, int w, int h, const std::vector<std::uint8_t>& rows, int widthBytes,
                           std::uint32_t rop = 0x00CC0020)
    {
        Bytes p;
        // The two zeros are the source origin, so the copy starts at the bitmap's top left corner.
        for (int v : {int(rop & 0xFFFF), int(rop >> 16), 0, 0, h, w, yDest, xDest})
            put16(p, v);
        // The bitmap's type, width, height and bytes per row; rows should hold h * widthBytes
        // bytes to match.
        for (int v : {0, w, h, widthBytes})
            put16(p, v);
        // One plane and one bit per pixel, each a single byte.
        p.push_back(1);
        p.push_back(1);
        p.insert(p.end(), rows.begin(), rows.end());
        return raw(0x0922, p);
    }

    // The whole file: placeable header (if any), header, records, META_EOF.
    Bytes build(int objectCount = 16, bool withEof = true) const
    {
        // Working on a copy leaves the builder unchanged, so it can build again with other
        // arguments or take more records.
        Bytes body = records_;
        if (withEof)
            put32(body, 3), put16(body, 0);
        Bytes out = placeable_;
        put16(out, 1);
        put16(out, 9);
        put16(out, 0x0300);
        // The size is in words and covers the nine-word header and the records, not the placeable
        // header. A lone setMapMode() gives 9 + 4 + 3 = 16.
        put32(out, std::uint32_t(9 + body.size() / 2));
        // Taken from the caller, not counted from the create records.
        put16(out, objectCount);
        put32(out, maxRecord_);
        put16(out, 0);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

private:
    Bytes placeable_;
    Bytes records_;
    // Starts at the size of the smallest record, three words, which also covers the end record
    // that build() adds.
    std::uint32_t maxRecord_ = 3;
};

} // namespace wmfbuilder
