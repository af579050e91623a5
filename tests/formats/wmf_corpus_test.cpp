// Every metafile of the shared corpus: parsed and played without a crash or a hang, and compared
// with the Windows GDI renderings beside them. The bounds catch gross faults (a wrong size, a
// picture drawn in the wrong place or not at all); the figures printed show finer drift.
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

fs::path corpusDir()
{
    const char* env = std::getenv("PICTAVO_SOURCE_DIR");
    fs::path source = env && *env ? fs::path(env) : fs::path(PICTAVO_SOURCE_DIR);
    return source / ".." / "shared" / "corpus";
}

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

struct Difference {
    double meanAbsolute = 0;  // per channel, 0..255
    double differing = 0;     // fraction of pixels whose channels differ by more than 48 in all
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    std::uint64_t total = 0, differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            int sum = std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                      std::abs(qBlue(pa[x]) - qBlue(pb[x]));
            total += std::uint64_t(sum);
            differing += sum > 48;
        }
    }
    double pixels = double(a.width()) * a.height();
    d.meanAbsolute = double(total) / pixels / 3;
    d.differing = double(differing) / pixels;
    return d;
}

// The references are drawn at the picture's size, or shrunk to about 1024 pixels when larger.
// The size is rounded here where the reference cut it, so one pixel either way is the same size.
bool sameSize(QSize natural, QSize reference)
{
    auto near = [](double a, double b, double by) { return std::abs(a - b) <= by; };
    if (near(natural.width(), reference.width(), 1) && near(natural.height(), reference.height(), 1))
        return true;
    int largest = std::max(natural.width(), natural.height());
    int shrunk = std::max(reference.width(), reference.height());
    if (largest <= 1024 || shrunk < 1000 || shrunk > 1024)
        return false;
    double scale = double(shrunk) / largest;
    return near(natural.width() * scale, reference.width(), 2) && near(natural.height() * scale, reference.height(), 2);
}

// Files whose reference is not what Windows shows: compared and printed, not held to the bounds.
const std::map<std::string, std::string> knownDeviations = {
    {"libwmf-examples/examples/text.wmf",
     "no placeable header and no window: sized by what it draws; the reference is an empty 600 x 400 page"},
    {"rtfjs-rtf-extracted/wmf-source-pict06-mm8.wmf", "one Symbol character (pi); the reference drew a missing glyph"},
    {"rtfjs-rtf-extracted/wmf-source-pict14-mm8.wmf", "one Symbol character (Delta); the reference drew a missing glyph"},
};

} // namespace

TEST(WmfCorpus, EveryMetafilePlaysAndMatchesTheGdiRendering)
{
    fs::path root = corpusDir();
    if (!fs::is_directory(root / "wmf"))
        GTEST_SKIP() << "the shared corpus is not at " << root.string();

    // A picture further off than this is drawn wrongly, not just with other fonts or rounding.
    constexpr double maxMeanAbsolute = 25;
    constexpr double maxAverageOfMeans = 8;
    double sumOfMeans = 0;
    int compared = 0;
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
        EXPECT_TRUE(!held || sameSize(natural.size(), gdi.size()))
            << relative.string() << ": " << picture.width() << " x " << picture.height() << ", GDI drew "
            << gdi.width() << " x " << gdi.height();
        QImage ours(gdi.size(), QImage::Format_RGB32);
        ours.fill(Qt::white);
        {
            QPainter painter(&ours);
            picture.play(painter, QRectF(ours.rect()));
        }
        Difference d = compare(ours, gdi);
        std::printf("%-70s %5d x %-5d mean %6.2f  differing %5.1f%%%s%s\n", relative.string().c_str(), picture.width(),
                    picture.height(), d.meanAbsolute, 100 * d.differing, held ? "" : "  (not held: ",
                    held ? "" : (deviation->second + ")").c_str());
        if (!held)
            continue;
        EXPECT_LE(d.meanAbsolute, maxMeanAbsolute) << relative.string();
        sumOfMeans += d.meanAbsolute;
        ++compared;
    }
    ASSERT_GT(compared, 0);
    std::printf("%d metafiles compared, average mean difference %.2f\n", compared, sumOfMeans / compared);
    EXPECT_LE(sumOfMeans / compared, maxAverageOfMeans);
}
