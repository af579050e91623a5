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

// Which face file each family, weight and slant asked for is (-1: none of its own), found once
// through fontconfig for all threads.
class FaceFiles {
public:
    int idFor(const QFont& font)
    {
        auto key = std::make_tuple(font.family().toStdString(), font.weight(), font.italic());
        std::lock_guard lock(mutex_);
        if (auto found = ids_.find(key); found != ids_.end())
            return found->second;
        std::optional<std::pair<std::string, int>> file = match(std::get<0>(key), std::get<1>(key), std::get<2>(key));
        int id = -1;
        if (file) {
            id = int(files_.size());
            files_.push_back(std::move(*file));
        }
        ids_.emplace(key, id);
        return id;
    }

    std::pair<std::string, int> file(int id)
    {
        std::lock_guard lock(mutex_);
        return files_[std::size_t(id)];
    }

private:
    static std::optional<std::pair<std::string, int>> match(const std::string& family, int weight, bool italic)
    {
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
        std::optional<std::pair<std::string, int>> found;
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
            found.emplace(reinterpret_cast<const char*>(file), index);
        }
        if (match)
            FcPatternDestroy(match);
        return found;
    }

    std::mutex mutex_;
    std::map<std::tuple<std::string, int, bool>, int> ids_;
    std::vector<std::pair<std::string, int>> files_;
};

FaceFiles& faceFiles()
{
    static FaceFiles all;
    return all;
}

// FreeType's objects are not for two threads at once, and the tiles are played on several: each
// thread opens the faces it draws with in a library of its own, so that text draws on all of them
// at the same time. A face is the same file on every thread, and renders the same pixels.
class ThreadFaces {
public:
    ~ThreadFaces()
    {
        for (auto& [id, face] : faces_)
            if (face)
                FT_Done_Face(face);
        if (library_)
            FT_Done_FreeType(library_);
    }

    // The face of id (null when its file cannot be opened).
    FT_Face face(int id)
    {
        if (auto found = faces_.find(id); found != faces_.end())
            return found->second;
        FT_Face face = nullptr;
        if (library_ || FT_Init_FreeType(&library_) == 0) {
            const auto [path, index] = faceFiles().file(id);
            if (FT_New_Face(library_, path.c_str(), index, &face) != 0)
                face = nullptr;
        }
        faces_.emplace(id, face);
        return face;
    }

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

private:
    FT_Library library_ = nullptr;
    std::map<int, FT_Face> faces_;
    std::map<FT_Face, std::pair<FT_F26Dot6, FT_F26Dot6>> sizes_;
};

ThreadFaces& threadFaces()
{
    thread_local ThreadFaces mine;
    return mine;
}

// The glyphs rendered so far on this thread: a picture's text is drawn again for every tile and
// every paint, and looked up for each character of each text. A cache shared by the threads took
// them longer to lock than to look up; each keeps a few megabytes of its own instead.
class GlyphCache {
public:
    // The hinted advance in whole pixels of glyph index of face id at down pixels an em (64ths),
    // or nothing when the face cannot load it.
    std::optional<int> advance(int id, FT_Face face, FT_F26Dot6 down, FT_UInt index)
    {
        auto key = std::make_tuple(id, down, index);
        if (auto found = advances_.find(key); found != advances_.end())
            return found->second;
        if (!threadFaces().setSize(face, down, down) || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
            return std::nullopt;
        int advance = int((face->glyph->advance.x + 32) >> 6);
        if (advances_.size() >= maxAdvances)
            advances_.clear();
        advances_.emplace(key, advance);
        return advance;
    }

    // The glyph's coverage and its top-left corner from its origin at the size across x down,
    // turned by escapement (tenths of a degree, counter-clockwise), or nothing when the face
    // cannot render it.
    std::optional<std::pair<QPoint, QImage>> image(int id, FT_Face face, FT_F26Dot6 across, FT_F26Dot6 down, int escapement, FT_UInt index)
    {
        auto key = std::make_tuple(id, across, down, escapement, index);
        if (auto found = images_.find(key); found != images_.end())
            return found->second;
        auto glyph = render(face, across, down, escapement, index);
        if (!glyph)
            return std::nullopt;
        std::size_t bytes = std::size_t(glyph->second.sizeInBytes()) + 64;
        if (imageBytes_ + bytes > maxImageBytes) {
            images_.clear();
            imageBytes_ = 0;
        }
        imageBytes_ += bytes;
        images_.emplace(key, *glyph);
        return glyph;
    }

private:
    static constexpr std::size_t maxAdvances = 1 << 16;
    static constexpr std::size_t maxImageBytes = std::size_t(8) << 20;

    static std::optional<std::pair<QPoint, QImage>> render(FT_Face face, FT_F26Dot6 across, FT_F26Dot6 down, int escapement, FT_UInt index)
    {
        if (!threadFaces().setSize(face, across, down))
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
        return glyph;
    }

    std::map<std::tuple<int, FT_F26Dot6, FT_UInt>, int> advances_;
    std::map<std::tuple<int, FT_F26Dot6, FT_F26Dot6, int, FT_UInt>, std::pair<QPoint, QImage>> images_;
    std::size_t imageBytes_ = 0;
};

GlyphCache& glyphCache()
{
    thread_local GlyphCache mine;
    return mine;
}

constexpr int maxPixelsPerEm = maxSmoothedPixelsPerEm;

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

// The font's face on this thread, and its id; a null face when it has no file of its own.
std::pair<int, FT_Face> faceOf(const QFont& font)
{
    // Asked for every text: each thread keeps the ids it was told.
    thread_local std::map<std::tuple<QString, int, bool>, int> ids;
    auto key = std::make_tuple(font.family(), font.weight(), font.italic());
    auto known = ids.find(key);
    if (known == ids.end())
        known = ids.emplace(std::move(key), faceFiles().idFor(font)).first;
    const int id = known->second;
    return {id, id < 0 ? nullptr : threadFaces().face(id)};
}

std::optional<TextLines> textLines(const QFont& font)
{
    FT_Face face = faceOf(font).second;
    if (!face)
        return std::nullopt;
    return lines(face, font.pixelSize());
}

namespace {

struct SizedFace {
    int id;
    FT_Face face;
    FT_F26Dot6 across, down;  // 64ths of a pixel
};

// The font's face and its size, when the face has a file and smooths text at that size.
std::optional<SizedFace> smoothedFace(const QFont& font, double averageWidth)
{
    if (font.pixelSize() > maxPixelsPerEm)
        return std::nullopt;
    const auto [id, face] = faceOf(font);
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
    return SizedFace{id, face, across, down};
}

} // namespace

std::optional<SmoothRun> smoothGlyphs(const QFont& font, double averageWidth, const QString& text)
{
    auto sized = smoothedFace(font, averageWidth);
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
        auto advance = glyphCache().advance(sized->id, sized->face, sized->down, index);
        if (!advance)
            return std::nullopt;
        run.advances[std::size_t(i)] = int(std::lround(double(*advance) * double(sized->across) / double(sized->down)));
    }
    return run;
}

std::optional<SmoothGlyph> smoothGlyph(const QFont& font, double averageWidth, int escapement, QChar c)
{
    auto sized = smoothedFace(font, averageWidth);
    if (!sized)
        return std::nullopt;
    auto image = glyphCache().image(sized->id, sized->face, sized->across, sized->down, escapement % 3600,
                                    FT_Get_Char_Index(sized->face, c.unicode()));
    if (!image)
        return std::nullopt;
    return SmoothGlyph{image->first, image->second};
}

} // namespace formats::wmf
