// pictavo-render run as a program: its options and exit codes, the sizes --size gives for
// pictures of several shapes, the output formats, and the thumbnailer's command as a file
// manager runs it.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <QProcess>

#include <gtest/gtest.h>

#include "formats/DibBuilder.h"
#include "formats/WmfBuilder.h"

namespace fs = std::filesystem;

namespace {

// Runs the pictavo-render binary as a separate process and checks its exit code, its output
// streams and the pictures it writes. The RenderTool fixture makes the inputs (bitmaps, icons,
// metafiles) in a temporary directory, the tests pass their paths to Render, and Qt reads the
// results back. Most tests are tables of cases, with the file name or first argument in the
// failure message to tell which case failed.
struct Finished {
    int code = -1;
    std::string out;
    std::string err;
};

// Arguments go to the process as a list without a shell, so spaces in file names need no quoting.
// A crash gives code -1, which no case expects. The wait ends after 30 seconds and then fails the
// test.
Finished Render(const std::vector<std::string>& args)
{
    QProcess process;
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    process.start(PICTAVO_BINARY_DIR "/tools/pictavo-render", list);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

class RenderTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart, and a leftover
        // directory of the same name is cleared first.
        dir_ = fs::temp_directory_path() / ("pictavo-render-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::string Bitmap(const std::string& name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(0xFF2080C0);
        EXPECT_TRUE(image.save(QString::fromStdString(Path(name)), "BMP"));
        return Path(name);
    }

    // A 32-bit icon entry with an AND mask, all opaque.
    std::string Icon(const std::string& name, int width, int height)
    {
        dibtest::BitmapFields fields;
        fields.width = width;
        // The height in an icon's DIB counts the colour rows and the mask rows together, hence
        // twice the picture's height.
        fields.height = height * 2;
        fields.bitCount = 32;
        fields.bits.assign(std::size_t(width) * height * 4, 0xFF);
        dibtest::Bytes dib = dibtest::buildDib(fields);
        // The mask has one bit per pixel, with rows padded to 32 bits: at width 128 a row is (128
        // + 31) / 32 * 4 = 16 bytes, so 64 rows add 1024 bytes. Zero bits leave the pixels opaque.
        dib.resize(dib.size() + std::size_t((width + 31) / 32 * 4) * height, 0);
        // Width and height are stored in one byte each, so sizes here must stay below 256 to be
        // recorded as they are.
        return Write(name, dibtest::buildIco({{dib, std::uint8_t(width), std::uint8_t(height), 32}}));
    }

    // A placeable metafile of width x height pixels at 96 per inch, a filled ellipse.
    std::string Metafile(const std::string& name, int width, int height)
    {
        using wmfbuilder::WmfBuilder;
        // The window extent equals the frame, so one drawing unit is one pixel at 96 per inch.
        return Write(name, WmfBuilder()
                               .placeable(0, 0, width, height, 96)
                               .setWindowOrg(0, 0)
                               .setWindowExt(width, height)
                               .createBrush(0, wmfbuilder::rgb(200, 40, 40))
                               .record(0x012D, {0})
                               .ellipse(0, 0, width, height)
                               .build());
    }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed to the tool.
        std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return Path(name);
    }

    fs::path dir_;
};

TEST_F(RenderTool, OptionsAndExitCodes)
{
    const std::string bird = Bitmap("bird.bmp", 64, 48);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;  // the start of standard output
        std::string err;  // a part of standard error
    };
    // An empty out or err matches anything, so the successful cases do not check standard error,
    // nor the failing ones standard output.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: pictavo-render [--size WxH] FILE [OUT]\n", ""},
        {{"--version"}, 0, "pictavo-render 1.", ""},
        {{bird}, 0, "64 x 48\n", ""},
        {{"--", bird}, 0, "64 x 48\n", ""},
        {{}, 2, "", "no picture file given"},
        {{"--verbose", bird}, 2, "", "unknown option '--verbose'"},
        {{"--size"}, 2, "", "--size needs a size"},
        {{"--size", "0x10", bird}, 2, "", "bad size '0x10'"},
        {{"--size", "256x", bird}, 2, "", "bad size '256x'"},
        {{"--size", "99999", bird}, 2, "", "bad size '99999'"},
        {{bird, Path("a.png"), Path("b.png")}, 2, "", "too many file names"},
        {{Path("missing.bmp")}, 1, "", "missing.bmp: Cannot open file"},
        {{bird, Path("out.xyz")}, 1, "", "out.xyz: no image format for this extension (Qt writes "},
        {{bird, Path("no/such/dir/out.png")}, 1, "", "out.png: cannot write the picture: "},
    };
    for (const Case& c : cases) {
        const Finished run = Render(c.args);
        const std::string shown = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(run.code, c.code) << shown << ": " << run.err;
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << shown;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << shown << ": " << run.err;
    }
    EXPECT_NE(Render({"--help"}).out.find("Exit status: 0 done; 1 "), std::string::npos);
    // An extension that is refused must not leave an output file behind.
    EXPECT_FALSE(fs::exists(dir_ / "out.xyz"));
}

TEST_F(RenderTool, SizeFitsEveryKindIntoTheBoxKeepingItsShape)
{
    struct Case {
        std::string file;
        const char* size;
        int width;
        int height;
    };
    // The smaller of the two ratios sets the scale: 640 x 480 in 256 x 256 gives 0.4, so 256 x
    // 192. The strip's height would be 4 * 0.128 = 0.512 and is expected as 1. A single number
    // means a square box, so "32" turns 128 x 64 into 32 x 16.
    const Case cases[] = {
        {Bitmap("wide.bmp", 640, 480), "256x256", 256, 192},
        {Bitmap("tall.bmp", 100, 400), "256x256", 64, 256},
        {Bitmap("strip.bmp", 2000, 4), "256x256", 256, 1},
        {Bitmap("small.bmp", 100, 60), "256x256", 100, 60},  // smaller than the box: kept
        {Bitmap("box.bmp", 640, 480), "100x300", 100, 75},
        {Icon("large.ico", 128, 64), "32", 32, 16},
        {Icon("ball.ico", 32, 32), "256x256", 32, 32},
        {Metafile("landscape.wmf", 400, 300), "256x256", 256, 192},
        {Metafile("portrait.wmf", 50, 200), "256x256", 64, 256},
        {Metafile("tiny.wmf", 100, 50), "256x256", 256, 128},  // a metafile is drawn at any size
        {Metafile("square.wmf", 30, 30), "256", 256, 256},
    };
    for (const Case& c : cases) {
        const std::string out = c.file + ".png";
        const Finished run = Render({"--size", c.size, c.file, out});
        ASSERT_EQ(run.code, 0) << c.file << ": " << run.err;
        const std::string expected = std::to_string(c.width) + " x " + std::to_string(c.height) + "\n";
        // The size is checked twice, as the tool prints it and as the written file has it.
        EXPECT_EQ(run.out, expected) << c.file;
        const QImage written(QString::fromStdString(out));
        EXPECT_EQ(written.size(), QSize(c.width, c.height)) << c.file;
    }
}

TEST_F(RenderTool, TheOutputExtensionChoosesTheFormat)
{
    const std::string shapes = Metafile("shapes.wmf", 40, 20);
    struct Case {
        const char* name;
        const char* format;  // as QImageReader names it
    };
    std::vector<Case> cases = {{"out.png", "png"}, {"out.BMP", "bmp"}, {"out.jpg", "jpeg"}, {"out.jpeg", "jpeg"}, {"out", "png"}};
    // WebP support is an optional Qt plugin, so the case runs only where this Qt can read the
    // format back.
    if (QImageReader::supportedImageFormats().contains("webp"))
        cases.push_back({"out.webp", "webp"});
    for (const Case& c : cases) {
        const Finished run = Render({shapes, Path(c.name)});
        ASSERT_EQ(run.code, 0) << c.name << ": " << run.err;
        QImageReader reader(QString::fromStdString(Path(c.name)));
        // The reader must judge by the bytes; going by the file name would hide a picture written
        // in the wrong format.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format().toStdString(), c.format) << c.name;
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), QSize(40, 20)) << c.name;
        // The metafile's background is transparent; formats without transparency get white.
        const QColor corner = image.pixelColor(0, 0);
        // The corner lies outside the ellipse. The bound of 240 rather than pure white leaves room
        // for JPEG's losses.
        if (image.hasAlphaChannel())
            EXPECT_EQ(corner.alpha(), 0) << c.name;
        else
            EXPECT_GT(corner.lightness(), 240) << c.name;
    }
}

// An opaque picture goes out without an alpha channel; one with transparent parts keeps it; and a
// metafile that draws text gets its fonts.
TEST_F(RenderTool, OnlyPicturesWithTransparencyAreWrittenWithAlpha)
{
    wmfbuilder::WmfBuilder text;
    text.placeable(0, 0, 120, 40, 96).setWindowOrg(0, 0).setWindowExt(120, 40);
    // The white rectangle reaches past the frame on every side, so no transparent pixel remains
    // and the file should have no alpha channel.
    text.createBrush(0, wmfbuilder::rgb(255, 255, 255)).selectObject(0).rectangle(-1, -1, 121, 41);
    text.createFont(-30, "Arial", 700).selectObject(1).setBkMode(1).textOut(4, 4, "Text");
    const struct {
        std::string file;
        bool alpha;
    } cases[] = {
        {Bitmap("opaque.bmp", 30, 20), false},
        {Icon("opaque.ico", 16, 16), false},
        {Metafile("ellipse.wmf", 40, 20), true},  // transparent beside the ellipse
        {Write("text.wmf", text.build()), false},
    };
    for (const auto& c : cases) {
        const Finished run = Render({c.file, c.file + ".png"});
        ASSERT_EQ(run.code, 0) << c.file << ": " << run.err;
        const QImage written(QString::fromStdString(c.file + ".png"));
        EXPECT_EQ(written.hasAlphaChannel(), c.alpha) << c.file;
        if (c.file.ends_with("text.wmf")) {
            const QImage rgb = written.convertToFormat(QImage::Format_RGB32);
            int dark = 0;
            for (int y = 0; y < rgb.height(); ++y)
                for (int x = 0; x < rgb.width(); ++x)
                    dark += qGray(rgb.pixel(x, y)) < 128;
            // Of the picture's 120 x 40 = 4800 pixels, the background supplies only white ones, so
            // the dark ones must come from the text.
            EXPECT_GT(dark, 50) << "the text is drawn";
        }
    }
}

// A file manager picks the thumbnailer by MIME type and fills in its Exec line: %s the size, %i
// the input file (whatever its name), %o a PNG to write.
TEST_F(RenderTool, TheThumbnailerEntryRunsAsAFileManagerRunsIt)
{
    std::ifstream entry(PICTAVO_SOURCE_DIR "/packaging/pictavo.thumbnailer");
    std::string line, exec;
    while (std::getline(entry, line))
        if (line.rfind("Exec=", 0) == 0)
            exec = line.substr(5);
    // The exact match also guards the substitution below, which knows just these three
    // placeholders.
    ASSERT_EQ(exec, "pictavo-render --size %s %i %o");

    const std::string input = Metafile("Drawing with no extension", 400, 100);
    const std::string output = Path("thumbnail-XXXXXX.png");
    std::vector<std::string> args;
    std::string word;
    // Starts after the program name, since Render supplies the path of the built binary. The line
    // is split before the placeholders are filled in, so the input name with its spaces stays one
    // argument: --size, 128, the input path, the output path.
    for (std::istringstream words(exec.substr(exec.find(' ') + 1)); words >> word;)
        args.push_back(word == "%s" ? "128" : word == "%i" ? input : word == "%o" ? output : word);
    const Finished run = Render(args);
    ASSERT_EQ(run.code, 0) << run.err;
    const QImage thumbnail(QString::fromStdString(output));
    // 400 x 100 in a box of 128 is scaled by 0.32, which gives 128 x 32 and puts the ellipse's
    // middle at (64, 16).
    EXPECT_EQ(thumbnail.size(), QSize(128, 32));
    EXPECT_EQ(thumbnail.pixelColor(64, 16), QColor(200, 40, 40)) << "the ellipse's middle";
    EXPECT_EQ(thumbnail.pixelColor(0, 0).alpha(), 0) << "outside it, nothing";
}

} // namespace
