// Lists of files as the desktop passes them: names written as their bytes and read back so,
// and what counts as a file of this computer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include "platform/vcl/UriList.h"

namespace {

using vcl::FileUriList;
using vcl::ReadUriList;

// Spaces, "#", "?", "%" and bytes past ASCII are written as %XX in upper-case hex, while slashes
// and dots stay as they are. Each URI ends with CR LF, the last one too.
TEST(UriList, NamesAreWrittenAsTheirBytesAndReadBackSo)
{
    EXPECT_EQ(FileUriList({"/home/ann/bird one.bmp", "/a/caf\xe9 #1?%.bmp"}),
              "file:///home/ann/bird%20one.bmp\r\nfile:///a/caf%E9%20%231%3F%25.bmp\r\n");
    // Holds each byte a file name can contain, CR, LF and "%" among them, so one left unescaped
    // would split or alter the name on the way back. NUL is left out because it ends a name on the
    // host.
    std::string every = "/";
    for (int byte = 1; byte < 256; ++byte)
        every += static_cast<char>(byte);
    const auto items = ReadUriList(FileUriList({every, "/x"}));
    EXPECT_EQ(items.files, (std::vector<std::string>{every, "/x"}));
    EXPECT_TRUE(items.others.empty());
}

TEST(UriList, OnlyWellFormedFileUrisOfThisComputerAreFiles)
{
    // The buffer starts zeroed and the call gets one byte less, so the name stays terminated even
    // if it fills the space.
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    struct Case {
        std::string uri;
        std::string file;  // "" when the URI is no file of this computer
    };
    const Case cases[] = {
        {"file:///a/b%20c", "/a/b c"},
        {"file://localhost/a", "/a"},
        {"file://" + std::string(host) + "/a", "/a"},
        {"file:/a", "/a"},
        {"FILE:///a%e9", "/a\xe9"},
        {"file://elsewhere.example/a", ""},
        {"http://example.org/a.bmp", ""},
        {"file:a.bmp", ""},
        {"file:///a%2", ""},
        {"file:///a%zz", ""},
        {"file:///a%00b", ""},
        {std::string("file:///a\0b", 11), ""},
        {"file:///a?b", ""},
        {"file://", ""},
    };
    for (const Case& c : cases) {
        const auto items = ReadUriList(c.uri + "\r\n");
        // A refused URI is not dropped: it comes back among the others, exactly as written.
        if (c.file.empty()) {
            EXPECT_TRUE(items.files.empty()) << c.uri;
            EXPECT_EQ(items.others, std::vector<std::string>{c.uri}) << c.uri;
        } else {
            EXPECT_EQ(items.files, std::vector<std::string>{c.file}) << c.uri;
            EXPECT_TRUE(items.others.empty()) << c.uri;
        }
    }
}

TEST(UriList, CommentsBlankLinesAndLineEndsAreSkipped)
{
    // Blanks around a URI are trimmed, LF alone ends a line, and the last line counts without any
    // line end.
    const auto items = ReadUriList("# from a file manager\r\n\r\n  file:///one \nfile:///two\r\nhttp://x/y");
    EXPECT_EQ(items.files, (std::vector<std::string>{"/one", "/two"}));
    EXPECT_EQ(items.others, std::vector<std::string>{"http://x/y"});
    EXPECT_TRUE(ReadUriList("").files.empty());
}

} // namespace
