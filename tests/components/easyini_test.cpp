// The INI editor on real files: where the file is, what each typed read and write stores, and the
// guards for empty names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "components/EasyINI.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Drives.h"

namespace fs = std::filesystem;

namespace {

// Runs a TIniEditor against real INI files under a temporary directory that is drive C: for the
// length of one test. SetUp points the drive table and PICTAVO_WINDOWS_DIR at that directory, so
// the editor's DOS paths and the host paths the tests open lead to the same files. The tests then
// write through the editor and check the raw bytes, or plant raw bytes and check the typed reads.
// Drive table and environment belong to the whole process, so TearDown puts both back.
class IniEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time out of each other's files.
        root_ = fs::temp_directory_path() / ("easyini-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run with the same process id may have left files here, and several tests count
        // on test.ini not existing yet.
        fs::remove_all(root_);
        fs::create_directories(root_ / "TOOLS");
        fs::create_directories(root_ / "MY.DIR");
        // Z: covers the whole host file system, so that the test executable, which lies outside
        // root_, has a DOS path too.
        win::SetDrives(win::DriveTable::Parse("C=" + root_.string() + ";Z=/"));
        ::setenv("PICTAVO_WINDOWS_DIR", (root_ / "TOOLS").c_str(), 1);
        ini_.SetFileName("test.ini");
        // Must come after the drives and the environment variable are set: the assignment works
        // out the directory there and then.
        ini_.SetFileLocation(WindowsPath);
    }
    void TearDown() override
    {
        ::unsetenv("PICTAVO_WINDOWS_DIR");
        win::SetDrives(win::DriveTable::FromEnvironment());
        fs::remove_all(root_);
    }
    // The binary read keeps CR LF visible to the comparisons. A file that does not exist gives an
    // empty text.
    std::string FileText(const std::string& name = "TOOLS/test.ini")
    {
        std::ifstream in(root_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path root_;
    TIniEditor ini_{nullptr};
};

TEST_F(IniEditorTest, FullFileNameRules)
{
    struct Case {
        const char* windowsDir;
        const char* fileName;
        const char* expected;
    };
    // A leading backslash does not double the separator, and a name with a drive is taken as it
    // stands, even for D:, which the table lacks. ".INI" is added only when the full path has no
    // dot at all: "a" in TOOLS becomes a.INI, but in MY.DIR the directory's dot already counts and
    // it stays "a".
    const Case cases[] = {
        {"TOOLS", "pictavo.ini", "C:\\TOOLS\\pictavo.ini"},
        {"TOOLS", "\\cfg\\a.ini", "C:\\TOOLS\\cfg\\a.ini"},
        {"TOOLS", "D:\\a.ini", "D:\\a.ini"},
        {"TOOLS", "D:a.ini", "D:a.ini"},
        {"TOOLS", "a", "C:\\TOOLS\\a.INI"},
        {"MY.DIR", "a", "C:\\MY.DIR\\a"},
    };
    for (const Case& c : cases) {
        ::setenv("PICTAVO_WINDOWS_DIR", (root_ / c.windowsDir).c_str(), 1);
        TIniEditor ini(nullptr);
        ini.SetFileName(c.fileName);
        ini.SetFileLocation(WindowsPath);
        EXPECT_EQ(ini.FullFileName(), c.expected) << c.windowsDir << " + " << c.fileName;
    }
}

TEST_F(IniEditorTest, FileLocationWorksOutTheDirectoryOnEveryAssignment)
{
    EXPECT_EQ(ini_.FileDir(), "C:\\TOOLS\\");
    // A later change of the Windows directory shows only after FileLocation is assigned again,
    // even to the value it already has.
    ::setenv("PICTAVO_WINDOWS_DIR", (root_ / "MY.DIR").c_str(), 1);
    ini_.SetFileName("other.ini");
    EXPECT_EQ(ini_.FileDir(), "C:\\TOOLS\\");
    ini_.SetFileLocation(WindowsPath);
    EXPECT_EQ(ini_.FileDir(), "C:\\MY.DIR\\");

    ini_.SetFileLocation(PathInFileName);
    EXPECT_EQ(ini_.FileDir(), "");
    EXPECT_EQ(ini_.FullFileName(), "other.ini");

    ini_.SetFileLocation(ApplicationPath);
    const std::string exe = win::ExecutableDosPath();
    // The + 1 keeps the closing backslash, as FileDir does: "Z:\bin\t" gives "Z:\bin\".
    EXPECT_EQ(ini_.FileDir(), exe.substr(0, exe.find_last_of('\\') + 1));

    // A new component that never had FileLocation assigned uses its name unchanged.
    TIniEditor fresh(nullptr);
    fresh.SetFileName("plain");
    // The property already reads ApplicationPath, yet no directory precedes the name, because only
    // an assignment works one out. The extension is still added.
    EXPECT_EQ(fresh.FileLocation(), ApplicationPath);
    EXPECT_EQ(fresh.FullFileName(), "plain.INI");
}

// Counted strings held 255 characters; cutting to them would name another file, or lose a value.
TEST_F(IniEditorTest, NamesAndValuesOfAnyLengthAreKeptWhole)
{
    // Three names of 90 characters make a DOS path of 2 + 3 * 91 = 275, past 255, while each
    // single name stays within the host's limit for one.
    fs::path deep = root_;
    std::string dos = "C:";
    for (char c : {'a', 'b', 'c'}) {
        deep /= std::string(90, c);
        dos += "\\" + std::string(90, c);
    }
    fs::create_directories(deep);
    ::setenv("PICTAVO_WINDOWS_DIR", deep.c_str(), 1);
    ini_.SetFileLocation(WindowsPath);
    EXPECT_EQ(ini_.FullFileName(), dos + "\\test.ini");
    const std::string value(1000, 'v');
    ini_.WriteStr("S", "K", value);
    EXPECT_EQ(ini_.ReadStr("S", "K", ""), value);
    EXPECT_TRUE(fs::exists(deep / "test.ini"));
}

TEST_F(IniEditorTest, ExecutableOnNoDriveGivesAnEmptyDirectory)
{
    // Without Z: no drive holds the executable, so there is no DOS path to take a directory from.
    win::SetDrives(win::DriveTable::Parse("C=" + root_.string()));
    ini_.SetFileLocation(ApplicationPath);
    EXPECT_EQ(ini_.FileDir(), "");
}

TEST_F(IniEditorTest, TypedWritesStoreTheirTexts)
{
    ini_.WriteBool("S", "B", true);
    ini_.WriteChar("S", "C", 'x');
    ini_.WriteInt("S", "I", -5);
    ini_.WriteStr("S", "T", "some text");
    // The first write creates the section, and each later key goes after the section's last entry,
    // hence the order of the calls. A new file gets CR LF.
    EXPECT_EQ(FileText(), "[S]\r\nB=True\r\nC=x\r\nI=-5\r\nT=some text\r\n");
}

TEST_F(IniEditorTest, ReadBoolAcceptsOnlyTrueYesAndOne)
{
    const std::pair<const char*, bool> cases[] = {
        {"True", true}, {"true", true}, {"TRUE", true}, {"yes", true}, {"Yes", true}, {"1", true},
        {"On", false}, {"2", false}, {"01", false},
    };
    for (const auto& [text, expected] : cases) {
        ini_.WriteStr("S", "K", text);
        // The default is the opposite of the expected answer, so a read that fell back to it would
        // fail. "On" with default true must still give false: the default is for a missing key,
        // not for an unknown text.
        EXPECT_EQ(ini_.ReadBool("S", "K", !expected), expected) << text;
    }
    // Planted directly, because WriteStr with an empty text erases the key instead of storing
    // "K=". The temporary stream closes at the end of the statement, before the read.
    std::ofstream(root_ / "TOOLS/test.ini", std::ios::trunc) << "[S]\nK=\n";
    EXPECT_FALSE(ini_.ReadBool("S", "K", true)) << "an empty value";
    EXPECT_TRUE(ini_.ReadBool("S", "Missing", true));
}

TEST_F(IniEditorTest, ReadIntTruncatesRealsAndRefusesOtherTexts)
{
    // Reals are cut toward zero, so -3.9 gives -3 and not -4. Trailing letters, an empty value and
    // 99999999999, which exceeds a 32-bit int, all give the default 77.
    const std::pair<const char*, int> cases[] = {
        {"3.9", 3}, {"-3.9", -3}, {"1E3", 1000}, {"12abc", 77}, {"", 77}, {"99999999999", 77},
    };
    for (const auto& [text, expected] : cases) {
        std::ofstream(root_ / "TOOLS/test.ini", std::ios::trunc) << "[S]\nK=" << text << "\n";
        EXPECT_EQ(ini_.ReadInt("S", "K", 77), expected) << text;
    }
    EXPECT_EQ(ini_.ReadInt("S", "Missing", -12), -12);
}

TEST_F(IniEditorTest, ReadCharTakesTheFirstCharacterOrTheDefault)
{
    ini_.WriteStr("S", "K", "ab");
    EXPECT_EQ(ini_.ReadChar("S", "K", 'z'), 'a');
    std::ofstream(root_ / "TOOLS/test.ini", std::ios::trunc) << "[S]\nK=\n";
    // An empty value has no first character, so the default comes back here, whereas ReadBool
    // answers false.
    EXPECT_EQ(ini_.ReadChar("S", "K", 'z'), 'z');
}

TEST_F(IniEditorTest, RealsReadBackEqual)
{
    for (long double v : {0.0L, 0.1L, -2.5L, 1.0L / 3, 1e300L, -1e-300L, 123456789012345.0L}) {
        ini_.WriteReal("S", "R", v);
        const long double back = ini_.ReadReal("S", "R", 42);
        // The comma operator orders the write before the read. The first trip through text may
        // round a long double, but a value once read must survive the second trip exactly.
        const long double again = (ini_.WriteReal("S", "R2", back), ini_.ReadReal("S", "R2", 42));
        EXPECT_EQ(back, again) << static_cast<double>(v);
        // The tolerance is relative, so 0.0 must come back exactly. It also catches a failed read,
        // whose default 42 would pass the equality above.
        EXPECT_NEAR(static_cast<double>(back), static_cast<double>(v), std::abs(static_cast<double>(v)) * 1e-14);
    }
}

TEST_F(IniEditorTest, EmptyValueErasesAndEmptyKeyErasesTheSection)
{
    ini_.WriteStr("S", "A", "1");
    ini_.WriteStr("S", "B", "2");
    ini_.WriteStr("T", "C", "3");
    ini_.WriteStr("S", "A", "");
    EXPECT_EQ(ini_.ReadStr("S", "A", "gone"), "gone");
    ini_.EraseEntry("S", "B");
    EXPECT_EQ(ini_.ReadStr("S", "B", "gone"), "gone");
    // Puts an entry back, so that the erase with an empty key has something to remove.
    ini_.WriteStr("S", "A", "again");
    ini_.EraseEntry("S", "");
    EXPECT_EQ(ini_.ReadStr("S", "A", "gone"), "gone");
    ini_.EraseSection("T");
    EXPECT_EQ(ini_.ReadStr("T", "C", "gone"), "gone");
}

// Writes between BeginUpdate and EndUpdate reach the file together at EndUpdate, one file each;
// a write the file refuses then raises the error and leaves the file as it was.
TEST_F(IniEditorTest, AnUpdateWritesEverythingAtItsEndOrNothing)
{
    ini_.WriteStr("S", "A", "old");
    const std::string before = FileText();
    ini_.BeginUpdate();
    ini_.WriteInt("S", "A", 1);
    ini_.WriteStr("S", "B", "two");
    // Erasing a section that does not exist must not make the whole update fail.
    ini_.EraseSection("Gone");
    EXPECT_EQ(FileText(), before) << "nothing is written before EndUpdate";
    EXPECT_EQ(ini_.ReadStr("S", "A", ""), "old") << "reads see the file as it was";
    // The file name changes in mid-update: edits already queued stay with test.ini, and later ones
    // go to other.ini.
    ini_.SetFileName("other.ini");
    ini_.WriteStr("O", "k", "v");
    ini_.EndUpdate();
    EXPECT_EQ(FileText(), "[S]\r\nA=1\r\nB=two\r\n");
    EXPECT_EQ(FileText("TOOLS/other.ini"), "[O]\r\nk=v\r\n");

    ini_.SetFileName("test.ini");
    ini_.BeginUpdate();
    ini_.WriteStr("S", "A", "changed");
    // A key with "=" would read back as key "bad" with another value, so it is refused, and the
    // valid edit before it must not reach the file either.
    ini_.WriteStr("S", "bad=key", "v");
    try {
        ini_.EndUpdate();
        // Reached only when EndUpdate does not throw; without it a missing error would go
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const vcl::EInOutError& e) {
        EXPECT_EQ(e.Message(), "Unable to write to C:\\TOOLS\\test.ini");
        EXPECT_EQ(e.Detail(), "test.ini: the entry bad=key of [S] cannot be stored as given");
    }
    EXPECT_EQ(FileText(), "[S]\r\nA=1\r\nB=two\r\n");

    // Dropped writes stay dropped, and writes after the update go at once.
    ini_.BeginUpdate();
    ini_.WriteStr("S", "A", "dropped");
    ini_.CancelUpdate();
    ini_.WriteStr("S", "C", "3");
    // A is still 1, so neither "changed" from the failed update nor "dropped" from the cancelled
    // one comes back with a later write.
    EXPECT_EQ(FileText(), "[S]\r\nA=1\r\nB=two\r\nC=3\r\n");
}

TEST_F(IniEditorTest, EmptyNamesAreGuarded)
{
    TIniEditor unnamed(nullptr);
    unnamed.SetFileLocation(WindowsPath);
    unnamed.WriteStr("S", "K", "v");
    // The directory plus an empty name plus the added extension would make a file called ".INI".
    EXPECT_FALSE(fs::exists(root_ / "TOOLS/.INI"));
    // With no file name the text reads as empty, not as the default. The typed reads below then
    // answer as for an empty value: false for the boolean, the default for the others.
    EXPECT_EQ(unnamed.ReadStr("S", "K", "default"), "");
    EXPECT_FALSE(unnamed.ReadBool("S", "K", true));
    EXPECT_EQ(unnamed.ReadChar("S", "K", 'd'), 'd');
    EXPECT_EQ(unnamed.ReadInt("S", "K", 9), 9);
    EXPECT_EQ(unnamed.ReadReal("S", "K", 2.5L), 2.5L);

    ini_.WriteStr("", "K", "v");
    // No earlier write in this test made test.ini, so its absence proves that the write with an
    // empty section did nothing.
    EXPECT_FALSE(fs::exists(root_ / "TOOLS/test.ini"));
    EXPECT_EQ(ini_.ReadStr("", "K", "default"), "");
    EXPECT_EQ(ini_.ReadStr("S", "", "default"), "");
}

} // namespace
