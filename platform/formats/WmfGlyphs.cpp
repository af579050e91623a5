#include "platform/formats/WmfGlyphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GASP_H
#include FT_TRUETYPE_TABLES_H

namespace formats::wmf {

namespace {

// The faces opened so far, by the font's family, weight and slant (a face that could not be opened
// stays in as null), and the glyphs rendered from them: a picture's text is drawn again for every
// tile and every paint. FreeType's objects are not for two threads at once: the tiles are played
// on several, so everything here is done under one lock.
class Faces {
public:
    ~Faces()
    {
        for (auto& [key, face] : faces_)
            if (face)
                FT_Done_Face(face);
        if (library_)
            FT_Done_FreeType(library_);
    }

    std::mutex mutex;

    FT_Face faceFor(const QFont& font)
    {
        std::string family = font.family().toStdString();
        int weight = font.weight();
        bool italic = font.italic();
        auto key = std::make_tuple(family, weight, italic);
        auto found = faces_.find(key);
        if (found != faces_.end())
            return found->second;
        FT_Face face = open(family, weight, italic);
        faces_.emplace(key, face);
        return face;
    }

    // The hinted advance in whole pixels of glyph index at down pixels an em (64ths), or nothing
    // when the face cannot load it.
    std::optional<int> advance(FT_Face face, FT_F26Dot6 down, FT_UInt index)
    {
        auto key = std::make_tuple(face, down, index);
        if (auto found = advances_.find(key); found != advances_.end())
            return found->second;
        if (!setSize(face, down, down) || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
            return std::nullopt;
        if (advances_.size() >= maxAdvances)
            advances_.clear();
        int advance = int((face->glyph->advance.x + 32) >> 6);
        advances_.emplace(key, advance);
        return advance;
    }

    // The glyph's coverage and its top-left corner from its origin at the size across x down,
    // turned by escapement (tenths of a degree, counter-clockwise), or nothing when the face
    // cannot render it.
    std::optional<std::pair<QPoint, QImage>> image(FT_Face face, FT_F26Dot6 across, FT_F26Dot6 down, int escapement, FT_UInt index)
    {
        auto key = std::make_tuple(face, across, down, escapement, index);
        if (auto found = images_.find(key); found != images_.end())
            return found->second;
        if (!setSize(face, across, down))
            return std::nullopt;
        double angle = escapement * M_PI / 1800;
        auto fixed = [](double v) { return FT_Fixed(std::lround(v * 65536)); };
        FT_Matrix turn{fixed(std::cos(angle)), fixed(-std::sin(angle)), fixed(std::sin(angle)), fixed(std::cos(angle))};
        FT_Set_Transform(face, escapement == 0 ? nullptr : &turn, nullptr);
        bool rendered = FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0
                        && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
        FT_Set_Transform(face, nullptr, nullptr);
        if (!rendered)
            return std::nullopt;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < 0)
            return std::nullopt;
        std::pair<QPoint, QImage> glyph(QPoint(slot->bitmap_left, -slot->bitmap_top), QImage());
        if (bitmap.width > 0 && bitmap.rows > 0) {
            glyph.second = QImage(int(bitmap.width), int(bitmap.rows), QImage::Format_Alpha8);
            for (unsigned row = 0; row < bitmap.rows; ++row)
                std::memcpy(glyph.second.scanLine(int(row)), bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch, bitmap.width);
        }
        std::size_t bytes = std::size_t(glyph.second.sizeInBytes()) + 64;
        if (imageBytes_ + bytes > maxImageBytes) {
            images_.clear();
            imageBytes_ = 0;
        }
        imageBytes_ += bytes;
        images_.emplace(key, glyph);
        return glyph;
    }

private:
    static constexpr std::size_t maxAdvances = 1 << 16;
    static constexpr std::size_t maxImageBytes = std::size_t(32) << 20;

    // Setting a size runs the face's own program for it: only when it changes.
    bool setSize(FT_Face face, FT_F26Dot6 across, FT_F26Dot6 down)
    {
        auto size = std::make_pair(across, down);
        auto& current = sizes_[face];
        if (current == size)
            return true;
        if (FT_Set_Char_Size(face, across, down, 72, 72) != 0) {
            current = {};
            return false;
        }
        current = size;
        return true;
    }

    FT_Face open(const std::string& family, int weight, bool italic)
    {
        if (!library_ && FT_Init_FreeType(&library_) != 0)
            return nullptr;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        FT_Face face = nullptr;
        FcChar8* file = nullptr;
        FcChar8* matched = nullptr;
        int index = 0, matchedWeight = 0, matchedSlant = 0;
        // Only the face asked for, at the weight and slant asked for: any other is what the
        // painter would make up (a bolder or slanted outline), which it draws itself.
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch
            && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch
            && FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight) == FcResultMatch
            && FcPatternGetInteger(match, FC_SLANT, 0, &matchedSlant) == FcResultMatch
            && std::strcmp(reinterpret_cast<const char*>(matched), family.c_str()) == 0
            && (matchedWeight >= FC_WEIGHT_DEMIBOLD) == (FcWeightFromOpenType(weight) >= FC_WEIGHT_DEMIBOLD)
            && (matchedSlant != FC_SLANT_ROMAN) == italic) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            if (FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &face) != 0)
                face = nullptr;
        }
        if (match)
            FcPatternDestroy(match);
        return face;
    }

    FT_Library library_ = nullptr;
    std::map<std::tuple<std::string, int, bool>, FT_Face> faces_;
    std::map<FT_Face, std::pair<FT_F26Dot6, FT_F26Dot6>> sizes_;
    std::map<std::tuple<FT_Face, FT_F26Dot6, FT_UInt>, int> advances_;
    std::map<std::tuple<FT_Face, FT_F26Dot6, FT_F26Dot6, int, FT_UInt>, std::pair<QPoint, QImage>> images_;
    std::size_t imageBytes_ = 0;
};

// Larger text is left to the painter, which fills it from its outlines rather than keeping a
// glyph's whole image.
constexpr int maxPixelsPerEm = 1024;

Faces& faces()
{
    static Faces all;
    return all;
}

// The underline and the strike-out, each centred on the face's position for it rounded to a whole
// pixel (an odd thickness's extra row below), as thick as the face says and at least a pixel.
TextLines lines(FT_Face face, int pixelsPerEm)
{
    TextLines run;
    double scale = double(pixelsPerEm) / std::max<int>(face->units_per_EM, 1);
    auto rows = [&](double units) { return std::max(1, int(std::lround(units * scale))); };
    if (auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
        run.underlineRows = rows(post->underlineThickness);
        run.underlineTop = int(std::lround(-post->underlinePosition * scale)) - run.underlineRows / 2;
    }
    if (auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        run.strikeOutRows = rows(os2->yStrikeoutSize);
        run.strikeOutTop = -int(std::lround(os2->yStrikeoutPosition * scale)) - run.strikeOutRows / 2;
    }
    return run;
}

} // namespace

std::optional<TextLines> textLines(const QFont& font)
{
    Faces& all = faces();
    std::lock_guard lock(all.mutex);
    FT_Face face = all.faceFor(font);
    if (!face)
        return std::nullopt;
    return lines(face, font.pixelSize());
}

namespace {

struct SizedFace {
    FT_Face face;
    FT_F26Dot6 across, down;  // 64ths of a pixel
};

// The font's face and its size, when the face has a file and smooths text at that size.
std::optional<SizedFace> smoothedFace(Faces& all, const QFont& font, double averageWidth)
{
    if (font.pixelSize() > maxPixelsPerEm)
        return std::nullopt;
    FT_Face face = all.faceFor(font);
    if (!face)
        return std::nullopt;
    // The face's table of sizes says which are smoothed; a face without one is smoothed at all.
    FT_Int gasp = FT_Get_Gasp(face, FT_UInt(font.pixelSize()));
    if (gasp != FT_GASP_NO_TABLE && !(gasp & FT_GASP_DO_GRAY))
        return std::nullopt;
    // A font asked for at an average width is the face scaled across to make its own average
    // character width that, cut to whole pixels, at a whole number of pixels an em.
    FT_F26Dot6 down = FT_F26Dot6(font.pixelSize()) * 64, across = down;
    auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (averageWidth != 0 && os2 && os2->xAvgCharWidth > 0)
        across = 64 * FT_F26Dot6(std::clamp(std::round(std::trunc(std::abs(averageWidth)) * face->units_per_EM / os2->xAvgCharWidth), 1.0, 16384.0));
    // A face stretched across beyond the largest size kept as images is the painter's too: a
    // glyph 16,384 pixels wide and turned would be an image of a hundred megabytes.
    if (across > 64 * FT_F26Dot6(maxPixelsPerEm))
        return std::nullopt;
    return SizedFace{face, across, down};
}

} // namespace

std::optional<SmoothRun> smoothGlyphs(const QFont& font, double averageWidth, const QString& text)
{
    Faces& all = faces();
    std::lock_guard lock(all.mutex);
    auto sized = smoothedFace(all, font, averageWidth);
    if (!sized)
        return std::nullopt;
    SmoothRun run;
    run.lines = lines(sized->face, font.pixelSize());
    run.advances.resize(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSurrogate())
            return std::nullopt;
        FT_UInt index = FT_Get_Char_Index(sized->face, text[i].unicode());
        if (index == 0 && !text[i].isSpace())
            return std::nullopt;
        // Advanced by the face's own advance at its height, scaled across.
        auto advance = all.advance(sized->face, sized->down, index);
        if (!advance)
            return std::nullopt;
        run.advances[std::size_t(i)] = int(std::lround(double(*advance) * double(sized->across) / double(sized->down)));
    }
    return run;
}

std::optional<SmoothGlyph> smoothGlyph(const QFont& font, double averageWidth, int escapement, QChar c)
{
    Faces& all = faces();
    std::lock_guard lock(all.mutex);
    auto sized = smoothedFace(all, font, averageWidth);
    if (!sized)
        return std::nullopt;
    auto image = all.image(sized->face, sized->across, sized->down, escapement % 3600, FT_Get_Char_Index(sized->face, c.unicode()));
    if (!image)
        return std::nullopt;
    return SmoothGlyph{image->first, image->second};
}

} // namespace formats::wmf
