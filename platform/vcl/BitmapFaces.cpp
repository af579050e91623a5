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

// The bytes of a file; empty when it cannot be read. Without the toolkit's file objects: the
// first object of the toolkit made on a thread makes that thread the toolkit's main thread.
QByteArray ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return file.bad() ? QByteArray() : QByteArray::fromStdString(bytes);
}

// One strike's outline font, in its regular or its bold weight; empty when it cannot be made.
struct Outline {
    const Face* face;
    const Strike* strike;
    bool bold;
    QByteArray font;
};

// The outline fonts of every strike of every face, in both weights, built once (by whichever
// thread asks first) side by side on the worker pool.
const std::vector<Outline>& Outlines()
{
    static const std::vector<Outline> outlines = [] {
        std::map<const Face*, QByteArray> files;
        std::vector<Outline> all;
        for (const Face& face : Faces()) {
            files[&face] = ReadFile(std::string(kWineFonts) + face.file);
            for (const Strike& strike : face.strikes)
                for (const bool bold : {false, true})
                    all.push_back({&face, &strike, bold, {}});
        }
        formats::WorkerPool::shared().run(static_cast<int>(all.size()), [&](int i) {
            Outline& o = all[std::size_t(i)];
            o.font = OutlinesOfStrike(files.at(o.face), o.strike->cellHeight, Family(*o.face, *o.strike), o.bold);
        });
        return all;
    }();
    return outlines;
}

// Registers every strike of every face with the process, in its regular and its bold weight, one
// after the other.
void RegisterAll()
{
    for (const Outline& o : Outlines()) {
        bool& ok = Registered()[o.strike];
        if (!o.bold)
            ok = !o.font.isEmpty() && QFontDatabase::addApplicationFontFromData(o.font) >= 0;
        else if (ok && !o.font.isEmpty())
            QFontDatabase::addApplicationFontFromData(o.font);
    }
}

} // namespace

void PrepareBitmapFaces()
{
    Outlines();
}

std::optional<HostFont> BitmapFace(std::string_view lowerName, int height)
{
    // Every strike at the first font of any face: each registration makes the toolkit drop the
    // fonts it has loaded, which would then be loaded and matched all over again.
    static std::once_flag once;
    if (!QGuiApplication::instance())
        return std::nullopt;
    std::call_once(once, RegisterAll);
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
