#include "platform/vcl/BitmapFaces.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <map>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fcfreetype.h>

#include "platform/formats/WorkerPool.h"
#include "platform/vcl/StrikeOutlines.h"

namespace vcl {
namespace {

constexpr const char* kWineFonts = "/usr/share/wine/fonts/";

struct Strike {
    int characterHeight;
    int cellHeight;
};

struct Face {
    std::string_view name;  // as the forms name it, in lower case
    const char* family;
    const char* file;
    std::vector<Strike> strikes;  // character heights from the .fon headers of the same face
};

const std::array<Face, 2>& Faces()
{
    static const std::array<Face, 2> faces = {{
        {"ms sans serif", "MS Sans Serif", "ms_sans_serif.ttf", {{11, 13}, {13, 16}, {16, 20}}},
        {"system", "System", "system.ttf", {{13, 16}}},
    }};
    return faces;
}

// Each strike is a font of its own, told apart by its family: the outlines drawn from a strike
// are scalable and so match a font of any size.
QString Family(const Face& face, const Strike& strike)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(face.family)).arg(strike.cellHeight);
}

// Whether each strike is registered, in its regular weight at least; written once, before any
// font is made, and only read after.
std::map<const Strike*, bool>& Registered()
{
    static std::map<const Strike*, bool> registered;
    return registered;
}

bool& LeftToFontDatabase()
{
    static bool left = false;
    return left;
}

// The bytes of a file; empty when it cannot be read. Without the toolkit's file objects: the
// first object of the toolkit made on a thread makes that thread the toolkit's main thread.
QByteArray ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return file.bad() ? QByteArray() : QByteArray::fromStdString(bytes);
}

// A language of each of the toolkit's writing systems, in the order of QFontDatabase's
// enumeration from Latin on; a font covers the writing system when fontconfig finds the
// language's characters in it.
constexpr const char* kWritingSystemLanguages[] = {
    "en", "el", "ru", "hy", "he", "ar", "syr", "dv", "hi", "bn", "pa", "gu", "or", "ta", "te", "kn", "ml",
    "si", "th", "lo", "bo", "my", "ka", "km", "zh-cn", "zh-tw", "ja", "ko", "vi", nullptr /* symbol */,
    "sga", "non", "nqo"};

// What fontconfig reads from the font: its pitch, foundry and the writing systems its characters
// cover, as it would tell them for the font registered with it.
void Describe(FT_Library library, StrikeFont& font)
{
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.font.constData()), FT_Long(font.font.size()),
                           0, &face) != 0)
        return;
    if (FcPattern* pattern = FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8*>(""), 0, nullptr)) {
        int spacing = FC_PROPORTIONAL;
        font.fixedPitch = FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO;
        FcChar8* foundry = nullptr;
        if (FcPatternGetString(pattern, FC_FOUNDRY, 0, &foundry) == FcResultMatch)
            font.foundry = QString::fromLatin1(reinterpret_cast<const char*>(foundry));
        FcLangSet* languages = nullptr;
        if (FcPatternGetLangSet(pattern, FC_LANG, 0, &languages) == FcResultMatch) {
            for (std::size_t i = 0; i < std::size(kWritingSystemLanguages); ++i) {
                const char* language = kWritingSystemLanguages[i];
                if (language && FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) != FcLangDifferentLang)
                    font.writingSystems.push_back(int(QFontDatabase::Latin) + int(i));
            }
        }
        FcPatternDestroy(pattern);
    }
    if (font.writingSystems.empty())
        font.writingSystems.push_back(QFontDatabase::Other);
    FT_Done_Face(face);
}

// The outline fonts of every strike of every face, in both weights, built once (by whichever
// thread asks first) side by side on the worker pool.
struct Outlines {
    std::vector<StrikeFont> fonts;
    std::vector<const Strike*> strikes;  // of each font
};

const Outlines& AllOutlines()
{
    static const Outlines outlines = [] {
        std::map<const Face*, QByteArray> files;
        std::vector<const Face*> faces;
        Outlines all;
        for (const Face& face : Faces()) {
            files[&face] = ReadFile(std::string(kWineFonts) + face.file);
            for (const Strike& strike : face.strikes)
                for (const bool bold : {false, true}) {
                    all.fonts.push_back({Family(face, strike), strike.cellHeight, bold, {}, false, {}, {}});
                    all.strikes.push_back(&strike);
                    faces.push_back(&face);
                }
        }
        formats::WorkerPool::shared().run(static_cast<int>(all.fonts.size()), [&](int i) {
            StrikeFont& font = all.fonts[std::size_t(i)];
            font.font = OutlinesOfStrike(files.at(faces[std::size_t(i)]), all.strikes[std::size_t(i)]->cellHeight,
                                         font.family, font.bold);
            FT_Library library = nullptr;
            if (!font.font.isEmpty() && FT_Init_FreeType(&library) == 0) {
                Describe(library, font);
                FT_Done_FreeType(library);
            }
        });
        // A strike counts when its regular weight could be drawn; its bold weight only with it.
        for (std::size_t i = 0; i < all.fonts.size(); ++i)
            if (!all.fonts[i].bold)
                Registered()[all.strikes[i]] = !all.fonts[i].font.isEmpty();
            else if (!Registered()[all.strikes[i]])
                all.fonts[i].font.clear();
        return all;
    }();
    return outlines;
}

// Registers every strike of every face with the process, in its regular and its bold weight, one
// after the other.
void RegisterAll()
{
    const Outlines& all = AllOutlines();
    for (std::size_t i = 0; i < all.fonts.size(); ++i) {
        bool& ok = Registered()[all.strikes[i]];
        if (ok && QFontDatabase::addApplicationFontFromData(all.fonts[i].font) < 0 && !all.fonts[i].bold)
            ok = false;
    }
}

} // namespace

void PrepareBitmapFaces()
{
    AllOutlines();
}

const std::vector<StrikeFont>& StrikeFonts()
{
    return AllOutlines().fonts;
}

void LeaveStrikesToFontDatabase()
{
    LeftToFontDatabase() = true;
}

std::optional<HostFont> BitmapFace(std::string_view lowerName, int height)
{
    // Every strike at the first font of any face: each registration makes the toolkit drop the
    // fonts it has loaded, which would then be loaded and matched all over again.
    static std::once_flag once;
    if (!QGuiApplication::instance())
        return std::nullopt;
    std::call_once(once, [] {
        if (LeftToFontDatabase())
            AllOutlines();
        else
            RegisterAll();
    });
    for (const Face& face : Faces()) {
        if (face.name != lowerName)
            continue;
        // The nearest strike; between two, the smaller, as the Windows font mapper prefers a
        // font that is not taller than asked.
        const Strike* best = &face.strikes.front();
        for (const Strike& s : face.strikes) {
            const int have = height < 0 ? s.characterHeight : s.cellHeight;
            const int had = height < 0 ? best->characterHeight : best->cellHeight;
            if (std::abs(have - std::abs(height)) < std::abs(had - std::abs(height)))
                best = &s;
        }
        if (const auto it = Registered().find(best); it == Registered().end() || !it->second)
            return std::nullopt;
        return HostFont{Family(face, *best), best->cellHeight};
    }
    return std::nullopt;
}

} // namespace vcl
