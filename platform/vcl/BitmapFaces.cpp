#include "platform/vcl/BitmapFaces.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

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

std::uint32_t BigEndian32(const QByteArray& b, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return std::uint32_t(static_cast<unsigned char>(b[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The font with the strike of that cell height listed first. The desktop's font matching reads
// only the first strike of a file, so each strike is registered as a font of its own.
QByteArray WithStrikeFirst(const QByteArray& font, int cellHeight)
{
    constexpr qsizetype kDirectory = 12, kRecord = 16, kStrike = 48, kPpemY = 45;
    if (font.size() < kDirectory)
        return {};
    const qsizetype tables = (qsizetype(static_cast<unsigned char>(font[4])) << 8) | static_cast<unsigned char>(font[5]);
    for (qsizetype t = 0; t < tables && kDirectory + (t + 1) * kRecord <= font.size(); ++t) {
        const qsizetype record = kDirectory + t * kRecord;
        if (font.mid(record, 4) != "EBLC")
            continue;
        const qsizetype table = BigEndian32(font, record + 8);
        if (table < 0 || table + 8 > font.size())
            return {};
        const qsizetype count = BigEndian32(font, table + 4);
        if (count < 0 || count > (font.size() - table - 8) / kStrike)
            return {};
        const qsizetype first = table + 8;
        for (qsizetype s = 0; s < count; ++s) {
            const qsizetype at = first + s * kStrike;
            if (static_cast<unsigned char>(font[at + kPpemY]) != cellHeight)
                continue;
            // The strike records point into the table by offsets from its start: their order
            // is free.
            QByteArray reordered = font;
            reordered.replace(first, kStrike, font.mid(at, kStrike));
            reordered.replace(first + kStrike, s * kStrike, font.mid(first, s * kStrike));
            return reordered;
        }
    }
    return {};
}

// The bytes of the face's file, read once; empty when it cannot be read.
const QByteArray& FileBytes(const Face& face)
{
    static std::map<const Face*, QByteArray> files;
    auto it = files.find(&face);
    if (it == files.end()) {
        QFile file(QString::fromLatin1(kWineFonts) + QString::fromLatin1(face.file));
        it = files.emplace(&face, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()).first;
    }
    return it->second;
}

// Registers one strike of the face with the process, once; false
// when it cannot be loaded.
bool Load(const Face& face, const Strike& strike)
{
    static std::mutex mutex;
    static std::map<const Strike*, bool> loaded;
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto it = loaded.find(&strike); it != loaded.end())
        return it->second;
    bool ok = false;
    if (QGuiApplication::instance()) {
        const QByteArray data = WithStrikeFirst(FileBytes(face), strike.cellHeight);
        ok = !data.isEmpty() && QFontDatabase::addApplicationFontFromData(data) >= 0;
    }
    loaded.emplace(&strike, ok);
    return ok;
}

} // namespace

std::optional<HostFont> BitmapFace(std::string_view lowerName, int height)
{
    // Every strike at the first font of any face: each registration makes the toolkit drop the
    // fonts it has loaded, which would then be loaded and matched all over again.
    static std::once_flag once;
    if (QGuiApplication::instance())
        std::call_once(once, [] {
            for (const Face& face : Faces())
                for (const Strike& strike : face.strikes)
                    Load(face, strike);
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
        if (!Load(face, *best))
            return std::nullopt;
        return HostFont{QString::fromLatin1(face.family), best->cellHeight};
    }
    return std::nullopt;
}

} // namespace vcl
