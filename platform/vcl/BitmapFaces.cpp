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

// Whether each strike is registered, in its regular weight at least; written once, before any
// font is made, and only read after.
std::map<const Strike*, bool>& Registered()
{
    static std::map<const Strike*, bool> registered;
    return registered;
}

// Registers every strike of every face with the process, in its regular and its bold weight: the
// outlines are built side by side on the worker pool, then registered one after the other.
void RegisterAll()
{
    struct Job {
        const Face* face;
        const Strike* strike;
        bool bold;
        QByteArray font;
    };
    std::vector<Job> jobs;
    for (const Face& face : Faces()) {
        FileBytes(face);  // read here: the workers only read what is cached
        for (const Strike& strike : face.strikes)
            for (const bool bold : {false, true})
                jobs.push_back({&face, &strike, bold, {}});
    }
    formats::WorkerPool::shared().run(static_cast<int>(jobs.size()), [&jobs](int i) {
        Job& job = jobs[std::size_t(i)];
        job.font = OutlinesOfStrike(FileBytes(*job.face), job.strike->cellHeight, Family(*job.face, *job.strike), job.bold);
    });
    for (const Job& job : jobs) {
        bool& ok = Registered()[job.strike];
        if (!job.bold)
            ok = !job.font.isEmpty() && QFontDatabase::addApplicationFontFromData(job.font) >= 0;
        else if (ok && !job.font.isEmpty())
            QFontDatabase::addApplicationFontFromData(job.font);
    }
}

} // namespace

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
