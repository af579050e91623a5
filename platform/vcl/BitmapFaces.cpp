#include "platform/vcl/BitmapFaces.h"

#include <array>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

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

// Each strike is a font of its own, told apart by its family: the outlines drawn from a strike
// are scalable and so match a font of any size.
QString Family(const Face& face, const Strike& strike)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(face.family)).arg(strike.cellHeight);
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
        const QByteArray data = OutlinesOfStrike(FileBytes(face), strike.cellHeight, Family(face, strike));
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
        return HostFont{Family(face, *best), best->cellHeight};
    }
    return std::nullopt;
}

} // namespace vcl
