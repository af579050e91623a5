// Every metafile of the shared corpus: parsed and played without a crash or a hang, and compared
// with the Windows GDI renderings beside them at the figures below, file by file, so that any drift
// in how the player draws shows as a lower figure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "platform/formats/Wmf.h"

namespace fs = std::filesystem;
using formats::WmfPicture;

namespace {

fs::path corpusDir() { return PICTAVO_CORPUS_DIR; }

std::vector<fs::path> metafiles(const fs::path& root)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (entry.is_regular_file() && ext == ".wmf")
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::uint8_t> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The two figures of the comparison: "exact", the share of pixels whose channels all agree within
// 2 with the reference's; "near", the share that agree so with the reference's pixel or one of its
// eight neighbours, so that an aliased edge one pixel off still counts.
struct Agreement {
    double exact = 0;
    double near = 0;
};

Agreement compare(const QImage& ours, const QImage& gdi)
{
    auto same = [](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) <= 2 && std::abs(qGreen(p) - qGreen(q)) <= 2 && std::abs(qBlue(p) - qBlue(q)) <= 2;
    };
    std::uint64_t exact = 0, near = 0;
    for (int y = 0; y < ours.height(); ++y) {
        auto* row = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
        for (int x = 0; x < ours.width(); ++x) {
            if (same(row[x], gdi.pixel(x, y))) {
                ++exact, ++near;
                continue;
            }
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = gdi.valid(x + dx, y + dy) && same(row[x], gdi.pixel(x + dx, y + dy));
            near += found;
        }
    }
    double pixels = double(ours.width()) * ours.height();
    return {double(exact) / pixels, double(near) / pixels};
}

// Files whose reference is not what Windows shows: compared and printed, not held to the bounds.
const std::map<std::string, std::string> knownDeviations = {
    {"libwmf-examples/examples/text.wmf",
     "no placeable header and no window: sized by what it draws; the reference is an empty 600 x 400 page"},
    {"rtfjs-rtf-extracted/wmf-source-pict06-mm8.wmf", "one Symbol character (pi); the reference drew a missing glyph"},
    {"rtfjs-rtf-extracted/wmf-source-pict14-mm8.wmf", "one Symbol character (Delta); the reference drew a missing glyph"},
};

} // namespace

// Files held to lower figures than the rest, with what keeps them there; a change that lowers
// any figure below its floor fails.
struct Floor {
    double exact, near;
    const char* why;
};
const std::map<std::string, Floor> floors = {
    {"libwmf-examples/examples/Eg.wmf", {0.97, 0.98, "text: the reference smooths large glyphs"}},
    {"libwmf-examples/examples/formula1.wmf",
     {0.85, 0.91, "Symbol text, which the reference draws as missing glyphs (exact 0.880 with Debian 12's faces, 0.860 with 13's)"}},
    {"libwmf-examples/examples/formula2.wmf", {0.89, 0.96, "Symbol text, which the reference draws as missing glyphs"}},
    {"libwmf-examples/examples/formula3.wmf", {0.89, 0.92, "Symbol text, which the reference draws as missing glyphs"}},
    {"libwmf-examples/examples/formula4.wmf", {0.88, 0.92, "Symbol text, which the reference draws as missing glyphs"}},
    {"libwmf-examples/examples/fulltest.wmf",
     {0.96, 0.97, "text: advances of large bold faces; the reference draws Courier New in a proportional face "
                  "and the hatch marked Transparency opaque, though the background mode is transparent"}},
    {"libwmf-examples/examples/p0000001.wmf", {0.96, 0.97, "Symbol text, which the reference draws as missing glyphs"}},
    {"libwmf-examples/examples/p0000016.wmf", {0.97, 0.97, "Symbol text, which the reference draws as missing glyphs"}},
    {"rtfjs-rtf-extracted/wmf-source-pict00-mm8.wmf", {0.965, 0.99, "text: Helvetica's glyphs placed a pixel apart"}},
    {"rtfjs-rtf-extracted/wmf-source-pict01-mm8.wmf", {0.985, 0.99, "text"}},
};

TEST(WmfCorpus, EveryMetafilePlaysAndMatchesTheGdiRendering)
{
    fs::path root = corpusDir();
    ASSERT_TRUE(fs::is_directory(root / "wmf")) << "no metafiles in the corpus at " << root.string();

    int compared = 0, exactEnough = 0;
    for (const fs::path& file : metafiles(root / "wmf")) {
        fs::path relative = fs::relative(file, root / "wmf");
        fs::path reference = (root / "wmf-reference-windows-gdi" / relative).replace_extension(".png");
        std::vector<std::uint8_t> bytes = readFile(file);
        auto parsed = WmfPicture::parse(bytes);
        if (parsed.isError()) {
            // Only files that Windows does not draw either may fail.
            EXPECT_FALSE(fs::exists(reference)) << relative.string() << ": " << parsed.error().message();
            std::printf("%-70s %s\n", relative.string().c_str(), parsed.error().message().c_str());
            continue;
        }
        const WmfPicture& picture = parsed.value();
        QImage natural = picture.render();
        EXPECT_EQ(natural.size(), QSize(picture.width(), picture.height())) << relative.string();
        if (!fs::exists(reference))
            continue;

        QImage gdi = QImage(QString::fromStdString(reference.string())).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(gdi.isNull()) << reference.string();
        auto deviation = knownDeviations.find(relative.generic_string());
        bool held = deviation == knownDeviations.end();
        EXPECT_TRUE(!held || natural.size() == gdi.size())
            << relative.string() << ": " << picture.width() << " x " << picture.height() << ", GDI drew "
            << gdi.width() << " x " << gdi.height();
        QImage ours(gdi.size(), QImage::Format_RGB32);
        ours.fill(Qt::white);
        {
            QPainter painter(&ours);
            picture.play(painter, QRectF(ours.rect()));
        }
        Agreement a = compare(ours, gdi);
        std::printf("%-70s %5d x %-5d exact %.4f  near %.4f%s%s\n", relative.string().c_str(), picture.width(),
                    picture.height(), a.exact, a.near, held ? "" : "  (not held: ",
                    held ? "" : (deviation->second + ")").c_str());
        if (!held)
            continue;
        auto floor = floors.find(relative.generic_string());
        Floor f = floor != floors.end() ? floor->second : Floor{0.99, 0.99, ""};
        EXPECT_GE(a.exact, f.exact) << relative.string() << " " << f.why;
        EXPECT_GE(a.near, f.near) << relative.string() << " " << f.why;
        exactEnough += a.exact >= 0.99;
        ++compared;
    }
    ASSERT_GT(compared, 0);
    std::printf("%d metafiles compared, %d of them exact on 99%% of their pixels\n", compared, exactEnough);
    // Files below the common floor are the exception, not the rule.
    EXPECT_GE(exactEnough, compared * 8 / 10);
}
