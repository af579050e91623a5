// pictavo-render run as a program: its options and exit codes, the sizes --size gives for
// pictures of several shapes, the output formats, and the thumbnailer's command as a file
// manager runs it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>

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

// Runs pictavo-render with args as bytes (a file name need not be UTF-8), input on its standard
// input, and env's "NAME=value" entries added to the environment ("NAME" alone removes NAME).
Finished Render(const std::vector<std::string>& args, const std::string& input = {}, const std::vector<std::string>& env = {})
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    for (const std::string& change : env) {
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name + "="); });
        if (change.find('=') != std::string::npos)
            environment.push_back(change);
    }
    const std::string program = PICTAVO_BINARY_DIR "/tools/pictavo-render";
    std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int in[2], out[2], err[2];
    EXPECT_EQ(::pipe(in) | ::pipe(out) | ::pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {in[0], out[1], err[1]})
        ::close(fd);
    EXPECT_EQ(spawned, 0);
    // Feeds the input and drains both outputs at once, so that neither side waits on a full pipe.
    Finished finished;
    std::size_t fed = 0;
    if (input.empty())
        ::close(in[1]);
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {input.empty() ? -1 : in[1], POLLOUT, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (::poll(fds, 3, 30000) <= 0) {
            ADD_FAILURE() << "pictavo-render did not finish";
            ::kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i)
            if (fds[i].fd >= 0 && fds[i].revents) {
                char buffer[65536];
                const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                if (got <= 0) {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                } else {
                    (i == 0 ? finished.out : finished.err).append(buffer, std::size_t(got));
                }
            }
        if (fds[2].fd >= 0 && fds[2].revents) {
            const ssize_t put = ::write(fds[2].fd, input.data() + fed, input.size() - fed);
            fed += put > 0 ? std::size_t(put) : 0;
            if (put <= 0 || fed == input.size()) {
                ::close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    if (fds[2].fd >= 0)
        ::close(fds[2].fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    finished.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

QImage ImageOf(const std::string& bytes) { return QImage::fromData(QByteArray::fromStdString(bytes)); }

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
    // A metafile whose end-of-file record is lost: drawn as far as it goes, and said so.
    const std::string cut = Write("cut.wmf", wmfbuilder::WmfBuilder().placeable(0, 0, 40, 30, 96).ellipse(0, 0, 40, 30).build(16, false));
    const std::string cutWarning = "pictavo-render: " + cut + ": warning: the picture is damaged and shown as far as it goes: "
                                   "Metafile is cut short: it ends after record 1 without its end-of-file record\n";
    fs::create_directories(dir_ / "out");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;  // the start of standard output
        std::string err;  // a part of standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: pictavo-render [OPTIONS] FILE [OUT]\n", ""},
        {{"--version"}, 0, "pictavo-render 1.", ""},
        {{bird}, 0, "64 x 48\n", ""},
        {{"--", bird}, 0, "64 x 48\n", ""},
        {{}, 2, "", "no picture file given"},
        {{"--verbose", bird}, 2, "", "unknown option '--verbose'"},
        {{"--size"}, 2, "", "--size needs a size"},
        {{"--size", "0x10", bird}, 2, "", "bad size '0x10'"},
        {{"--size", "256x", bird}, 2, "", "bad size '256x'"},
        {{"--size", "99999", bird}, 2, "", "bad size '99999'"},
        {{bird, Path("a.png"), Path("b.png")}, 2, "", "too many file names: give -o DIR"},
        {{"-o"}, 2, "", "-o needs a folder"},
        {{"-o", Path(""), "-", bird}, 2, "", "standard input (-) has no name to write under -o"},
        {{"--format", "xyz", bird, "-"}, 2, "", "pictavo-render: no image format 'xyz' (Qt writes "},
        {{Path("missing.bmp")}, 1, "", "pictavo-render: Cannot open file " + Path("missing.bmp") + ": No such file"},
        {{bird, Path("out.xyz")}, 1, "", "pictavo-render: " + Path("out.xyz") + ": no image format for this extension (Qt writes "},
        {{bird, Path("no/such/dir/out.png")}, 1, "", "out.png: cannot write the picture: No such file or directory"},
        {{"-o", bird, bird}, 1, "", "pictavo-render: " + bird + ": not a folder to write into"},
        // A failed write prints no size.
        {{bird, "/dev/full"}, 1, "", "pictavo-render: /dev/full: cannot write the picture: No space left on device"},
        {{cut, Path("cut.png")}, 3, "40 x 30\n", cutWarning},
        {{"-o", Path("out"), bird, cut}, 3, Path("out/bird.png") + ": 64 x 48\n", cutWarning},
        // A failure among the pictures outweighs a damaged one.
        {{"-o", Path("out"), cut, Path("missing.bmp")}, 1, Path("out/cut.png") + ": 40 x 30\n", cutWarning},
    };
    for (const Case& c : cases) {
        const Finished run = Render(c.args);
        const std::string shown = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(run.code, c.code) << shown << ": " << run.err;
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << shown;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << shown << ": " << run.err;
        if (c.code != 0 && c.out.empty()) {
            EXPECT_EQ(run.out, "") << shown;
        }
    }
    EXPECT_NE(Render({"--help"}).out.find("Exit status: 0 done; 1 "), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "out.xyz"));
    EXPECT_EQ(QImage(QString::fromStdString(Path("cut.png"))).size(), QSize(40, 30));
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

// Many pictures in one run: each written into the folder under its own name (bytes kept), the
// sizes printed in the order given, a failure reported without stopping the others, and a second
// input that would take the first's output name refused rather than written over it.
TEST_F(RenderTool, ManyInputsGoIntoTheFolderEachUnderItsName)
{
    fs::create_directories(dir_ / "in" / "other");
    fs::create_directories(dir_ / "out");
    const std::string out = Path("out");
    const std::vector<std::string> inputs = {
        Bitmap("in/bird.bmp", 64, 48),
        Metafile("in/o\xff.wmf", 40, 20),
        Write("in/broken.wmf", {1, 2, 3}),
        Icon("in/ball.ico", 32, 32),
        Metafile("in/other/bird.wmf", 10, 10),
        Bitmap("in/drawing.v2.bmp", 8, 8),
    };
    std::vector<std::string> args = {"-o", out};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const Finished run = Render(args);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_EQ(run.out, out + "/bird.png: 64 x 48\n" + out + "/o\xff.png: 40 x 20\n" + out + "/ball.png: 32 x 32\n" + out +
                           "/drawing.v2.png: 8 x 8\n");
    std::istringstream lines(run.err);
    std::vector<std::string> errors;
    for (std::string line; std::getline(lines, line);)
        errors.push_back(line);
    ASSERT_EQ(errors.size(), 2u) << run.err;
    EXPECT_TRUE(errors[0].starts_with("pictavo-render: " + inputs[2] + ": ")) << errors[0];
    EXPECT_EQ(errors[1], "pictavo-render: " + inputs[4] + ": not written: " + out + "/bird.png is the output of " + inputs[0] + " already");
    EXPECT_EQ(QImage(QString::fromStdString(out + "/bird.png")).size(), QSize(64, 48)) << "the first bird kept";
    EXPECT_EQ(ImageOf(ReadAll(out + "/o\xff.png")).size(), QSize(40, 20));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 4);

    // Side by side each picture gets a share of the memory one may take; one that needs more (a
    // 4400 x 4400 drawing, 77 MB, is more than the share on a machine of 15 processors or more)
    // is drawn again alone, and so drawn whole.
    const Finished large = Render({"-o", out, "--size", "4400", Metafile("in/large1.wmf", 30, 30), Metafile("in/large2.wmf", 30, 30)});
    EXPECT_EQ(large.code, 0) << large.err;
    EXPECT_EQ(large.out, out + "/large1.png: 4400 x 4400\n" + out + "/large2.png: 4400 x 4400\n");

    // Into the inputs' own folder as bitmaps: drawing.bmp is rewritten from itself once read,
    // but drawing.wmf's output would be drawing.bmp, another input of the run, and is refused.
    fs::create_directories(dir_ / "same");
    const std::string bitmap = Bitmap("same/drawing.bmp", 20, 10), drawing = Metafile("same/drawing.wmf", 40, 20);
    const Finished same = Render({"-o", Path("same"), "--format", "bmp", drawing, bitmap});
    EXPECT_EQ(same.code, 1);
    EXPECT_EQ(same.err, "pictavo-render: " + drawing + ": not written: " + bitmap + " is " + bitmap + ", another picture of this run\n");
    EXPECT_EQ(same.out, bitmap + ": 20 x 10\n");
    EXPECT_EQ(QImage(QString::fromStdString(bitmap)).size(), QSize(20, 10));

    // --format names the format and the extension; all written, exit 0.
    const Finished bmp = Render({"-o", out, "--format", "BMP", inputs[0], inputs[3]});
    EXPECT_EQ(bmp.code, 0) << bmp.err;
    QImageReader reader(QString::fromStdString(out + "/ball.bmp"));
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), "bmp");
}

// "-" is standard input as FILE and standard output as OUT, where the picture alone goes.
TEST_F(RenderTool, StandardInputAndOutput)
{
    const std::string drawing = ReadAll(Metafile("drawing.wmf", 40, 20));
    const Finished piped = Render({"-", "-"}, drawing);
    ASSERT_EQ(piped.code, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_TRUE(piped.out.starts_with("\x89PNG")) << "nothing before the picture";
    EXPECT_EQ(ImageOf(piped.out).size(), QSize(40, 20));

    const Finished sized = Render({"--size", "80", "-", Path("out.png")}, drawing);
    EXPECT_EQ(sized.code, 0) << sized.err;
    EXPECT_EQ(sized.out, "80 x 40\n");

    const Finished bmp = Render({"--format", "bmp", Bitmap("bird.bmp", 30, 20), "-"});
    EXPECT_EQ(bmp.code, 0) << bmp.err;
    EXPECT_TRUE(bmp.out.starts_with("BM"));
    EXPECT_EQ(ImageOf(bmp.out).size(), QSize(30, 20));

    const Finished empty = Render({"-"});
    EXPECT_EQ(empty.code, 1);
    EXPECT_NE(empty.err.find("pictavo-render: -: unknown picture type"), std::string::npos) << empty.err;
}

// The content decides the decoder where it names a kind, with a warning when the extension names
// another; a file whose content names none gets its extension's decoder and that one's reason.
TEST_F(RenderTool, TheContentWinsOverTheExtension)
{
    const struct {
        std::string file;
        QSize size;
        std::string warning;  // "" for none
    } cases[] = {
        {Metafile("misnamed.bmp", 40, 20), {40, 20}, "the content is a metafile, not a bitmap as the extension says; read as a metafile"},
        {Icon("misnamed.wmf", 16, 16), {16, 16}, "the content is an icon, not a metafile as the extension says; read as an icon"},
        {Bitmap("misnamed.ico", 12, 10), {12, 10}, "the content is a bitmap, not an icon as the extension says; read as a bitmap"},
        {Icon("pointer.cur", 16, 16), {16, 16}, ""},  // an icon file named as a cursor is one kind
        {Bitmap("scan.dib", 12, 10), {12, 10}, ""},
    };
    for (const auto& c : cases) {
        const Finished run = Render({c.file, c.file + ".png"});
        ASSERT_EQ(run.code, 0) << c.file << ": " << run.err;
        EXPECT_EQ(run.err, c.warning.empty() ? "" : "pictavo-render: " + c.file + ": warning: " + c.warning + "\n");
        EXPECT_EQ(QImage(QString::fromStdString(c.file + ".png")).size(), c.size) << c.file;
    }
    const std::string letter = "Dear reader, not a picture";
    const Finished text = Render({Write("notes.bmp", {letter.begin(), letter.end()})});
    EXPECT_EQ(text.code, 1);
    EXPECT_EQ(text.err, "pictavo-render: " + Path("notes.bmp") + ": BMP has invalid magic\n");
}

// A thumbnail service makes the output file, keeps it open and reads the picture back through its
// own descriptor: the picture must land in that file, not in a new one renamed over its name.
TEST_F(RenderTool, WritesIntoTheFileTheCallerHoldsOpen)
{
    const std::string output = Path("held.png");
    const int held = ::open(output.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::write(held, "old contents, longer than nothing", 33), 33);
    struct stat before {};
    ::fstat(held, &before);
    const Finished run = Render({Metafile("drawing.wmf", 40, 20), output});
    ASSERT_EQ(run.code, 0) << run.err;
    std::string seen;
    char buffer[4096];
    ::lseek(held, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(held, buffer, sizeof buffer)) > 0;)
        seen.append(buffer, std::size_t(got));
    ::close(held);
    EXPECT_EQ(ImageOf(seen).size(), QSize(40, 20)) << "read through the descriptor held";
    struct stat after {};
    ::stat(output.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0600u) << "the file's own permissions kept";
    EXPECT_EQ(Render({"--sync", Bitmap("bird.bmp", 8, 8), output}).code, 0);
}

// Nothing reaches standard error but what the tool says: not Qt's notice of a missing runtime
// folder when it starts for a metafile's text, nor its image plugins' messages.
TEST_F(RenderTool, QtsOwnMessagesStayOut)
{
    wmfbuilder::WmfBuilder text;
    text.placeable(0, 0, 120, 40, 96).setWindowOrg(0, 0).setWindowExt(120, 40);
    text.createFont(-30, "Arial", 700).selectObject(0).textOut(4, 4, "Text");
    const std::string file = Write("text.wmf", text.build());
    for (const char* out : {"text.png", "text.jpg"}) {
        const Finished run = Render({file, Path(out)}, {}, {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "QT_DEBUG_PLUGINS=1"});
        EXPECT_EQ(run.code, 0) << out;
        EXPECT_EQ(run.out, "120 x 40\n") << out;
        EXPECT_EQ(run.err, "") << out;
    }
}

} // namespace
