// The picture table chosen by extension, and the picture-file reader on what a file system holds:
// regular files, FIFOs, devices, sockets, directories, and files that change while they are read.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/formats/PictureFormats.h"

namespace {

namespace fs = std::filesystem;
using formats::PictureKind;

// Both lookups work on the path's text alone; no file is created here. pictureExtension gives back
// the last name's extension with its dot and in upper case, so "scan.Dib" yields ".DIB", and
// pictureFormatOf returns null where no row has that extension.
TEST(PictureFormats, TheExtensionOfTheLastNameChoosesTheKind)
{
    struct Case {
        const char* path;
        const char* extension;
        std::optional<PictureKind> kind;
    };
    // A dot in a folder's name must not count, whether a backslash or a slash follows it.
    // "bird.bmpx" guards against matching only the start of an extension, and "bird." yields "."
    // rather than nothing.
    const Case cases[] = {
        {"C:\\PICTURES\\bird.bmp", ".BMP", PictureKind::Bitmap},
        {"/home/me/scan.Dib", ".DIB", PictureKind::Bitmap},
        {"C:\\ICONS\\app.ICO", ".ICO", PictureKind::Icon},
        {"pointer.cur", ".CUR", PictureKind::Icon},
        {"C:\\A.WMF\\chart.wmf", ".WMF", PictureKind::Metafile},
        {"C:\\OLD.BMP\\readme", "", std::nullopt},
        {"/x.bmp/readme", "", std::nullopt},
        {"C:bird", "", std::nullopt},
        {"bird.bmpx", ".BMPX", std::nullopt},
        {"bird.", ".", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(formats::pictureExtension(c.path), c.extension);
        const formats::PictureFormat* format = formats::pictureFormatOf(c.path);
        // Compares only whether both are present and stops the test if they disagree, so that
        // *c.kind below is not read from an empty optional.
        ASSERT_EQ(format != nullptr, c.kind.has_value());
        if (format) {
            EXPECT_EQ(format->kind, *c.kind);
        }
    }
    EXPECT_EQ(formats::pictureExtensionList(), ".bmp, .dib, .ico, .cur or .wmf");
}

// The first bytes name the kind; what is too short or unknown names none.
TEST(PictureFormats, TheFirstBytesNameTheKind)
{
    using namespace std::string_literals;
    struct Case {
        std::string start;
        const char* extension;  // of the row found, "" for none
    };
    // The s suffix keeps the zero bytes: "\0\0\1"s is three bytes long, where a plain C string
    // would end at once. The icon and cursor rows differ in the third byte alone, 1 or 2, and a 3
    // there names nothing.
    const Case cases[] = {
        {"BM\x36\0\0\0"s, ".BMP"},
        {"\0\0\1\0\1\0"s, ".ICO"},
        {"\0\0\2\0\1\0"s, ".CUR"},
        {"\xD7\xCD\xC6\x9A\0\0"s, ".WMF"},
        {"\1\0\x09\0\0\x03"s, ".WMF"},
        {"\2\0\x09\0\0\x03"s, ".WMF"},
        {"B"s, ""},
        {"\0\0\1"s, ""},
        {"\0\0\3\0"s, ""},
        {"\x89PNG\r\n"s, ""},
        {""s, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.start));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.start.data());
        const formats::PictureFormat* format = formats::pictureFormatOfContent({bytes, c.start.size()});
        // No row found becomes "", the table's mark for none, so a null format is not
        // dereferenced.
        EXPECT_EQ(format ? std::string(format->extension) : "", c.extension);
    }
}

class PictureFileReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps apart test processes that run at the same time; within one process
        // the tests follow one another and can share the name.
        dir_ = fs::temp_directory_path() / ("pictavo-reader-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Symbolic links are removed themselves and not followed, so the targets in /dev, /proc and
    // /sys are left alone.
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned. A file of the same name is overwritten.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }

    // Reads path; what use saw lands in seen.
    std::optional<formats::Error> Read(const std::string& path, std::uint64_t maxBytes = 1 << 20,
                                       const std::function<void(const std::string&)>& during = {})
    {
        // Reset so that called_ speaks of this read only. seen_ is not reset: after a refused read
        // it still holds the bytes of an earlier one.
        called_ = false;
        return formats::readPictureFile(path, "the file", maxBytes,
                                        [&](std::span<const std::uint8_t> bytes, const formats::ConsumedBytes&) {
                                            called_ = true;
                                            // Copied before during runs, so seen_ holds what was
                                            // handed over even if during then changes the file.
                                            seen_.assign(bytes.begin(), bytes.end());
                                            if (during)
                                                during(path);
                                            // Runs after during, so the pages lost to a shrunken
                                            // file are touched here; the volatile access stops the
                                            // compiler from dropping the reads.
                                            for (const std::uint8_t& b : bytes)  // every byte read once more
                                                sum_ += *static_cast<const volatile std::uint8_t*>(&b);
                                        });
    }

    fs::path dir_;
    bool called_ = false;
    std::string seen_;
    std::uint64_t sum_ = 0;
};

TEST_F(PictureFileReader, HandsOverExactlyTheFilesBytes)
{
    // The explicit length carries the content past its zero byte, where a constructor from a C
    // string would stop.
    const std::string content("BM\0\x01\xFF pixels", 11);
    EXPECT_FALSE(Read(Write("a.bmp", content)));
    EXPECT_EQ(seen_, content);
    EXPECT_FALSE(Read(Write("empty.bmp", "")));
    EXPECT_TRUE(called_) << "an empty file is the decoder's to refuse";
    // seen_ still held the bytes of a.bmp, so this shows that the callback ran with an empty span.
    EXPECT_EQ(seen_, "");
}

TEST_F(PictureFileReader, RefusesWhatIsNotARegularFileWithoutWaiting)
{
    // Nothing opens this FIFO for writing, so a plain blocking open for reading would hang the
    // test.
    ASSERT_EQ(::mkfifo((dir_ / "fifo.bmp").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir_ / "zero.bmp");
    fs::create_directory(dir_ / "dir.bmp");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir_ / "socket.bmp").string();
    // Strictly less leaves room for the closing zero, which copy does not write; it comes from the
    // zeroed address.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    for (const char* name : {"fifo.bmp", "zero.bmp", "dir.bmp", "socket.bmp"}) {
        SCOPED_TRACE(name);
        const auto error = Read((dir_ / name).string());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message(), "\"the file\" is not a file");
        EXPECT_FALSE(called_);
    }
    ::close(sock);
}

TEST_F(PictureFileReader, AMissingOrTooLargeFileIsAnErrorBeforeAnyByteIsUsed)
{
    auto error = Read((dir_ / "gone.bmp").string());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Cannot open file the file: No such file or directory");

    // 101 bytes against a limit of 100 is the smallest excess; the last line of this test reads
    // exactly 100, so the limit itself is allowed.
    error = Read(Write("big.bmp", std::string(101, 'x')), 100);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "\"the file\" is too large: 101 bytes, the limit is 100");
    EXPECT_FALSE(called_);
    EXPECT_FALSE(Read(Write("limit.bmp", std::string(100, 'x')), 100));
}

TEST_F(PictureFileReader, AFileThatGrowsOrShrinksWhileReadIsAnError)
{
    // 196608 bytes: well below 1 << 20, so the size limit plays no part, and long enough that
    // cutting the file to 10 bytes takes whole pages away.
    const std::string content(3 * 65536, 'p');
    auto error = Read(Write("grows.bmp", content), 1 << 20,
                      [](const std::string& path) { std::ofstream(path, std::ios::app) << "more"; });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "\"the file\" changed while it was read");
    EXPECT_EQ(seen_.size(), content.size()) << "never more than the size the open file had";

    // The lost pages of a mapped file read as zeros instead of killing the reader, also on the
    // other threads that a decoder shares a large picture out to.
    error = Read(Write("shrinks.bmp", content), 1 << 20, [](const std::string& path) { fs::resize_file(path, 10); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "\"the file\" changed while it was read");
    std::uint64_t workerSum = 0;
    error = formats::readPictureFile(Write("shrinks.bmp", content), "the file", 1 << 20,
                                     [&](std::span<const std::uint8_t> bytes, const formats::ConsumedBytes&) {
                                         fs::resize_file(dir_ / "shrinks.bmp", 10);
                                         // A fault on a lost page is raised on the thread that
                                         // touches it, and Read touches the bytes on the calling
                                         // thread only. The join keeps the worker's reads inside
                                         // the callback.
                                         std::thread([&] {
                                             for (const std::uint8_t& b : bytes)
                                                 workerSum += *static_cast<const volatile std::uint8_t*>(&b);
                                         }).join();
                                     });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "\"the file\" changed while it was read");
}

// Files of the system give a size that says nothing of what they hold: /proc's are 0 bytes long
// and hold more, /sys's are a page long and hold less. Neither changed while it was read.
TEST_F(PictureFileReader, AFileWhoseSizeIsNotWhatItHoldsIsToldApartFromOneThatChanged)
{
    const struct {
        const char* target;
        const char* message;
    } cases[] = {
        {"/proc/self/status", "\"the file\" holds more than the 0 bytes that its size says"},
        {"/sys/devices/system/cpu/online", "\"the file\" ends after "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const fs::path link = dir_ / "system.bmp";
        // create_symlink fails on a name that exists, and both targets use the same link name.
        // Removing a link that is not there yet is no error.
        fs::remove(link);
        fs::create_symlink(c.target, link);
        const auto error = Read(link.string());
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->message().starts_with(c.message)) << error->message();
        EXPECT_EQ(error->stage(), formats::Error::Stage::Reading);
        // The reason is the message with the quoted name, 11 characters with its space, replaced
        // by "it ": "it holds more than the 0 bytes that its size says".
        EXPECT_EQ(error->reason(), "it " + error->message().substr(std::string("\"the file\" ").size()));
    }
}

TEST_F(PictureFileReader, AnErrorOfTheDecoderPassesThroughUnlessTheFileChanged)
{
    const std::string path = Write("a.bmp", "BM");
    EXPECT_THROW(Read(path, 100, [](const std::string&) { throw std::runtime_error("bad"); }), std::runtime_error);
    // The same exception, but the file shrinks from 2 bytes to 0 first: now the change comes back
    // as an error and the exception does not get out.
    const auto error = Read(path, 100, [](const std::string& p) {
        fs::resize_file(p, 0);
        throw std::runtime_error("bad");
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "\"the file\" changed while it was read");
}

} // namespace
