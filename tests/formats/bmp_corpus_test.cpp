// The shared corpus of real files: BMP Suite's pictures against its reference decodes, and every
// other bitmap and icon for robustness. Reference decodes are other programs' output; where one
// disagrees with what Windows does, Windows wins and the allow-list below says why.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "formats/DibBuilder.h"
#include "platform/formats/Bmp.h"
#include "platform/formats/Dib.h"
#include "platform/formats/Ico.h"

namespace {

namespace fs = std::filesystem;
using dibtest::pictureDifference;

// The path is fixed at compile time by a macro that the build must define.
fs::path corpusDir() { return PICTAVO_CORPUS_DIR; }

// A file that cannot be opened gives an empty vector, not an error, so callers learn of it from
// the decoder's result.
std::vector<std::uint8_t> readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// BMP Suite's page lists each picture with its acceptable renderings, the preferred one first.
struct SuiteEntry {
    // The path as the page writes it, relative to the suite's root. Its first letter is the group:
    // g, q, b or x.
    std::string file;  // "g/pal8.bmp"
    // In page order and relative to the html directory; empty if no image follows the file's cell.
    std::vector<std::string> references;  // "pal8.png"
};

// Walks the page's table cells and images in document order. A cell naming a bitmap opens an
// entry, and the images after it belong to that entry until the next such cell.
std::vector<SuiteEntry> suiteEntries(const fs::path& html)
{
    // The page and the pattern are named locals because the regex iterators keep pointing into
    // both.
    std::ifstream in(html);
    const std::string page((std::istreambuf_iterator<char>(in)), {});
    // Group 1 is a bitmap path at the start of a cell, group 2 an image's source; a match sets
    // just one of them.
    const std::regex token(R"re(<td[^>]*>([gqbx]/[^<\s]+\.bmp)|<img[^>]*src="([^"]+)")re");
    std::vector<SuiteEntry> entries;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), token); it != std::sregex_iterator(); ++it) {
        // Images before the first entry have no owner and are dropped, as are sources starting
        // with "../", which lie outside the html directory.
        if ((*it)[1].matched)
            entries.push_back({(*it)[1].str(), {}});
        else if (!entries.empty() && (*it)[2].str().rfind("../", 0) != 0)
            entries.back().references.push_back((*it)[2].str());
    }
    return entries;
}

// Files whose expected rendering is not the page's first, with the reason.
const std::string skippedAreIndexZero = "pixels that RLE codes skip keep palette index 0: Windows decodes into "
                                        "zeroed bits";
// Keyed by the path on the page. The tests use only the reference name; the reason is there for
// the reader.
const std::map<std::string, std::pair<std::string, std::string>> suiteReferenceChoices = {
    {"g/pal8nonsquare.bmp",
     {"pal8nonsquare-e.png", "the first reference is stretched to the pixel aspect ratio for viewers; a bitmap "
                             "draws its pixels as stored"}},
    {"q/pal4rletrns.bmp", {"pal4rletrns-0.png", skippedAreIndexZero}},
    {"q/pal4rlecut.bmp", {"pal4rlecut-0.png", skippedAreIndexZero}},
    {"q/pal8rletrns.bmp", {"pal8rletrns-0.png", skippedAreIndexZero}},
    {"q/pal8rlecut.bmp", {"pal8rlecut-0.png", skippedAreIndexZero}},
};

// Questionable files that decode to none of their references (or not at all), with the reason.
const std::map<std::string, std::string> suiteDeviations = {
    {"q/pal1huffmsb.bmp", "OS/2 Huffman 1D compression: Windows does not draw it"},
    {"q/rgb24rle24.bmp", "OS/2 RLE24 compression: Windows does not draw it"},
    {"q/rgba64.bmp", "64 bits per pixel: GDI has no such bitmaps"},
    {"q/rgb24prof2.bmp", "its colour profile swaps red and green back; GDI draws the stored colours unless colour "
                         "management is asked for, and a picture browser does not ask"},
    {"q/rgb32-111110.bmp", "11-bit channels: we scale to the nearest 8-bit value, the reference truncates, so a few "
                           "pixels are one level apart"},
};

// Reads the suite's page afresh for each test and turns each decode into a short text, so that one
// string comparison shows both what matched and what went wrong.
class BmpSuite : public testing::Test {
protected:
    void SetUp() override
    {
        suite_ = corpusDir() / "bmp" / "bmpsuite";
        // A fatal failure here keeps the test body from running, so a missing corpus is reported
        // once.
        ASSERT_TRUE(fs::exists(suite_ / "html" / "bmpsuite.html")) << "no BMP Suite in the corpus at " << suite_;
        entries_ = suiteEntries(suite_ / "html" / "bmpsuite.html");
        // Without this, a page that no longer fits the pattern would give an empty list, and the
        // loops over it would pass having checked nothing.
        ASSERT_GT(entries_.size(), 50u);
    }

    // Which reference the decode matches, or why it matches none.
    std::string outcome(const SuiteEntry& entry) const
    {
        // The result is a reference name, or text starting with "error: " or "no match: ". The
        // test of questionable files relies on these prefixes.
        auto result = formats::decodeBmpFile(readAll(suite_ / entry.file));
        if (result.isError())
            return "error: " + result.error().message();
        std::string misses;
        for (const std::string& ref : entry.references) {
            QImage expected(QString::fromStdString((suite_ / "html" / ref).string()));
            // A reference that Qt cannot load is passed over. If none loads, the outcome is "no
            // match: " with nothing after it.
            if (expected.isNull())
                continue;
            // The first match in page order wins. Matching a less preferred reference returns that
            // name, which then fails against expectedReference().
            const std::string difference = pictureDifference(result.value(), expected);
            if (difference.empty())
                return ref;
            misses += ref + ": " + difference + "; ";
        }
        return "no match: " + misses;
    }

    // An entry without a listed choice needs at least one reference, as front() requires one.
    static std::string expectedReference(const SuiteEntry& entry)
    {
        const auto choice = suiteReferenceChoices.find(entry.file);
        return choice != suiteReferenceChoices.end() ? choice->second.first : entry.references.front();
    }

    fs::path suite_;
    std::vector<SuiteEntry> entries_;
};

TEST_F(BmpSuite, GoodFilesMatchTheirReferenceExactly)
{
    for (const SuiteEntry& entry : entries_) {
        if (entry.file[0] != 'g')
            continue;
        // Stops the test before expectedReference() could take the front of an empty list.
        ASSERT_FALSE(entry.references.empty()) << entry.file;
        EXPECT_EQ(outcome(entry), expectedReference(entry)) << entry.file;
    }
}

TEST_F(BmpSuite, QuestionableFilesMatchTheirReferenceOrAreListedWithAReason)
{
    for (const SuiteEntry& entry : entries_) {
        if (entry.file[0] != 'q')
            continue;
        const std::string got = outcome(entry);
        // A listed file must still fail to match. Once it matches a reference the test fails, so
        // outdated entries cannot linger.
        if (suiteDeviations.count(entry.file))
            EXPECT_TRUE(got.rfind("error: ", 0) == 0 || got.rfind("no match: ", 0) == 0)
                << entry.file << " now matches " << got << "; take it off the list";
        else
            EXPECT_EQ(got, expectedReference(entry)) << entry.file;
    }
}

// Bad files give an error or a picture, never a crash; the ones Windows would refuse give errors.
TEST_F(BmpSuite, BadFilesFailCleanly)
{
    // Complete messages, compared exactly, so a change of wording in the decoder has to be
    // repeated here.
    const std::map<std::string, std::string> expectedErrors = {
        {"badbitcount.bmp", "unsupported bit count 30000"},
        {"badheadersize.bmp", "unknown header size 66"},
        {"badplanes.bmp", "planes is 30000, not 1"},
        {"badwidth.bmp", "width -127 is not positive"},
        {"reallybig.bmp", "3000000 x 2000000 pixels exceed the memory limit of 1073741824 bytes"},
        {"rletopdown.bmp", "RLE bitmaps cannot be top-down"},
        {"shortfile.bmp", "truncated pixel data: need 1024 bytes, have 211"},
    };
    // Goes through the directory itself, so files that the page does not mention are decoded too.
    for (const auto& file : fs::directory_iterator(suite_ / "b")) {
        const std::string name = file.path().filename().string();
        auto result = formats::decodeBmpFile(readAll(file.path()));
        // For a file without an expected message the result is ignored; getting past the decode
        // call is the check.
        if (auto it = expectedErrors.find(name); it != expectedErrors.end()) {
            ASSERT_TRUE(result.isError()) << name;
            EXPECT_EQ(result.error().message(), it->second) << name;
        }
    }
}

TEST_F(BmpSuite, BitmapArraysAreReportedAsUnsupported)
{
    auto result = formats::decodeBmpFile(readAll(suite_ / "x" / "ba-bm.bmp"));
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().message(), "BMP is an OS/2 bitmap array, which is not supported");
}

// image-rs's decodes of its own test bitmaps and icons (its BMP Suite copies are checked above).
TEST(ImageRsCorpus, DecodesMatchItsReferencesExceptWhereWindowsDiffers)
{
    // Only the names matter to the test; the texts record why the pictures differ.
    const std::map<std::string, std::string> deviations = {
        {"V5_A8_R8_G8_B8_Rgb.bmp", "BI_RGB: GDI ignores a V5 header's masks, alpha included, so the picture is opaque"},
    };
    const fs::path root = corpusDir();
    ASSERT_TRUE(fs::exists(root / "bmp" / "image-rs")) << "no image-rs pictures in the corpus at " << root;
    int compared = 0;
    // A std::string rather than a char pointer, so that the comparison with "ico" below compares
    // text.
    for (const std::string kind : {"bmp", "ico"}) {
        const fs::path base = root / kind / "image-rs" / "tests";
        for (const auto& reference : fs::directory_iterator(base / "reference" / kind / "images")) {
            // stem() removes only the last extension, so "smile.ico.png" gives the source's full
            // name.
            const std::string name = reference.path().stem().string();  // "smile.ico"
            const fs::path source = base / "images" / kind / "images" / name;
            if (!fs::exists(source))
                continue;
            const auto bytes = readAll(source);
            auto result = kind == "ico" ? formats::decodeIcoFile(bytes) : formats::decodeBmpFile(bytes);
            ASSERT_FALSE(result.isError()) << name << ": " << result.error().message();
            const std::string difference
                = pictureDifference(result.value(), QImage(QString::fromStdString(reference.path().string())));
            // Works both ways: an unlisted picture must match its reference, and a listed one must
            // differ from it.
            EXPECT_EQ(difference.empty(), !deviations.count(name)) << name << ": " << difference;
            ++compared;
        }
    }
    // References without a source are skipped, so this catches a changed layout in which hardly
    // anything gets compared.
    EXPECT_GT(compared, 40);
}

// Every other bitmap and icon of the corpus: decoded without a crash (the sanitizer builds and
// the fuzzers catch what a plain run cannot), and the well-formed ones decoded at all.
TEST(SharedCorpus, EveryBitmapAndIconDecodesOrFailsCleanly)
{
    const fs::path root = corpusDir();
    ASSERT_TRUE(fs::exists(root / "bmp")) << "no bitmaps in the corpus at " << root;
    int decoded = 0, failed = 0;
    for (const char* kind : {"bmp", "ico"}) {
        // The walk is recursive and also takes in the directories that the tests above compare
        // against references.
        for (const auto& file : fs::recursive_directory_iterator(root / kind)) {
            std::string ext = file.path().extension().string();
            // tolower() is undefined for negative values other than EOF, which a plain char may
            // hold, hence the cast to unsigned char first.
            for (char& c : ext)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const bool icon = ext == ".ico" || ext == ".cur";
            if (!file.is_regular_file() || !(icon || ext == ".bmp" || ext == ".dib" || ext == ".rle"))
                continue;
            const auto bytes = readAll(file.path());
            auto result = icon ? formats::decodeIcoFile(bytes)
                : ext == ".dib" ? formats::decodeDib(bytes)  // a clipboard DIB: no file header
                                : formats::decodeBmpFile(bytes);
            (result.isError() ? failed : decoded)++;
            // A refusal is listed but does not fail the test; only the minimum number of decoded
            // files below does.
            if (result.isError())
                std::cout << "  " << fs::relative(file.path(), root).string() << ": " << result.error().message() << "\n";
        }
    }
    EXPECT_GT(decoded, 100);
    std::cout << decoded << " decoded, " << failed << " refused\n";
}

} // namespace
