// The private-profile functions on DOS paths: Windows' buffer and return rules, writes that keep
// what the user wrote, atomic replacement, and the Windows directory.
#include "platform/win/Drives.h"
#include "platform/win/Profile.h"
#include "platform/win/ProfileFile.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks the profile functions against real files: each test of the fixture maps drive C: to a
// fresh temporary directory, calls the functions with DOS paths, and then looks at the host files
// directly. The fixture also points the environment variables for the Windows, data and
// configuration directories into that directory, so a test finds only what it put there. Later
// tests replace the check for writable directories to steer writes to a copy of the user's. The
// last ones fork children that are killed while saving or that write to a full disk.
std::string ReadHost(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened gives an empty string here, not an error, so a missing file
    // fails a comparison with the expected text.
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteHost(const fs::path& path, const std::string& bytes)
{
    // The stream is a temporary, so the file is closed, and its bytes handed to the system, by the
    // end of this statement. An existing file is emptied first.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Listing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // The order in which a directory is listed is unspecified; sorting lets tests compare the
    // whole listing. Names that begin with a dot are included, so leftover temporary files show
    // up.
    std::sort(names.begin(), names.end());
    return names;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // literals. The old value is copied before setenv, which may invalidate what getenv returned.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again instead of being left empty. Objects for
    // the same variable must end in reverse order of their creation, as locals do.
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Drive C: is a fresh temporary directory holding CFG\; the Windows directory is C:\WINDOWS,
// not yet created.
class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it chose over the six X's, so it needs a string it may change,
        // and `pattern` holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "pictavo-profile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directory(root_ / "cfg");
        saved_ = win::Drives();
        win::SetDrives(win::DriveTable::Parse("C=" + root_.string() + ";Z=/"));
        // The variables must stay set until TearDown, beyond this function, so the objects are
        // built inside optional members.
        windowsDir_.emplace("PICTAVO_WINDOWS_DIR", (root_ / "WINDOWS").string());
        dataHome_.emplace("XDG_DATA_HOME", (root_ / "data").string());
        configHome_.emplace("XDG_CONFIG_HOME", (root_ / "config").string());
    }
    void TearDown() override
    {
        // Comes first because a check set by a test refers to that test's local path, which is
        // gone by now, so nothing may call it any more. An empty function brings the host's own
        // check back.
        win::SetDirectoryWritableCheck({});
        configHome_.reset();
        dataHome_.reset();
        windowsDir_.reset();
        win::SetDrives(saved_);
        // Must come after the tests' last use of the drives and directories; it also removes
        // whatever the profile functions created under the WINDOWS, data and config directories.
        fs::remove_all(root_);
    }

    fs::path root_;
    win::DriveTable saved_;
    std::optional<ScopedEnv> windowsDir_;
    std::optional<ScopedEnv> dataHome_;
    std::optional<ScopedEnv> configHome_;
};

// Names the host file cfg/pictavo.ini under the test's root: the directory is lower case on disk,
// so each use also relies on DOS names being matched without regard to case.
constexpr const char* kIni = "C:\\CFG\\pictavo.ini";

TEST_F(ProfileFiles, WriteCreatesTheFileAndReadsItBack)
{
    // The functions with Windows' names give nonzero for success, and tests of a failure compare
    // with 0.
    EXPECT_NE(win::WritePrivateProfileString("Main", "Path", "C:\\PICS", kIni), 0);
    EXPECT_NE(win::WritePrivateProfileString("Main", "Count", "3", kIni), 0);
    EXPECT_EQ(ReadHost(root_ / "cfg" / "pictavo.ini"), "[Main]\r\nPath=C:\\PICS\r\nCount=3\r\n");
    EXPECT_EQ(win::GetPrivateProfileString("MAIN", "path", "none", "c:\\cfg\\PICTAVO.INI"), "C:\\PICS");
    // Nothing else is left beside it.
    EXPECT_EQ(Listing(root_ / "cfg"), std::vector<std::string>{"pictavo.ini"});
}

struct ReadCase {
    const char* name;
    const char* section;  // nullptr: enumerate
    const char* key;
    const char* defaultValue;
    // The size told to the function, not that of the real buffer, which has 64 bytes in each case;
    // the gap shows writes that go too far.
    unsigned size;
    std::string expected;  // the buffer's first bytes, NULs included
    // The count returned leaves out the NUL that ends a value, and for a list of names the second
    // of the two NULs that end it.
    unsigned result;
};

class ProfileReads : public ProfileFiles, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileReads, FillTheBufferAsWindowsDoes)
{
    // The literal is split before the last `e` because a hex escape takes in every hex digit that
    // follows: `\x9Fe` would be read as a single character that does not fit.
    WriteHost(root_ / "cfg" / "pictavo.ini",
              "[Main]\r\nPath=abcdef\r\nEmpty=\r\nQuoted=\" x \"\r\n[Other]\r\n[Last]\nk=1\nWord=Gr\xC3\xBC\xC3\x9F" "e\n");
    const ReadCase& c = GetParam();
    std::string buffer(64, 'X');
    const unsigned result =
        win::GetPrivateProfileString(c.section, c.key, c.defaultValue, buffer.data(), c.size, kIni);
    EXPECT_EQ(result, c.result);
    // The expected text is compared by its length, so its NULs count too, and an X in it states
    // that the byte was left alone.
    EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected);
    // With a size of 64 there is no byte after the buffer's end to look at.
    if (c.size < buffer.size()) {
        EXPECT_EQ(buffer[c.size], 'X') << "wrote past the buffer";
    }
}

using namespace std::string_literals;

// A value is cut to size - 1 bytes: size 4 turns `abcdef` into `abc` and returns 3. `Grüße` at
// size 4 has room for three bytes, but the third would be the first half of the two-byte `ü`, so 2
// is returned. A list needs two NULs at its end and is cut to size - 2: size 8 keeps `Path`, its
// NUL and `E`, which makes 6. Uncut, the key names come to 5 + 6 + 7 = 18, each name counted with
// its NUL.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileReads, ::testing::Values(
    ReadCase{"Value", "Main", "Path", "d", 64, "abcdef\0"s, 6},
    ReadCase{"ValueCut", "Main", "Path", "d", 4, "abc\0"s, 3},
    ReadCase{"ValueCutBeforeAWholeCharacter", "Last", "Word", "d", 4, "Gr\0"s, 2},  // not half of "ü"
    ReadCase{"ValueExactFit", "Main", "Path", "d", 7, "abcdef\0"s, 6},
    ReadCase{"EmptyValueIsNotDefault", "Main", "Empty", "d", 64, "\0"s, 0},
    ReadCase{"QuotesStripped", "Main", "Quoted", "d", 64, " x \0"s, 3},
    ReadCase{"DefaultTrailingBlanksStripped", "Main", "None", "dflt  ", 64, "dflt\0"s, 4},
    ReadCase{"NullDefaultIsEmpty", "Main", "None", nullptr, 64, "\0"s, 0},
    ReadCase{"MissingSection", "Nowhere", "Path", "d", 64, "d\0"s, 1},
    ReadCase{"SizeOne", "Main", "Path", "d", 1, "\0X"s, 0},
    ReadCase{"SizeZeroWritesNothing", "Main", "Path", "d", 0, "X"s, 0},
    ReadCase{"KeyNames", "main", nullptr, "d", 64, "Path\0Empty\0Quoted\0\0"s, 18},
    ReadCase{"KeyNamesCut", "Main", nullptr, "d", 8, "Path\0E\0\0"s, 6},
    ReadCase{"KeyNamesOfEmptySection", "Other", nullptr, "d", 64, "\0\0"s, 0},
    ReadCase{"SectionNames", nullptr, "Path", "d", 64, "Main\0Other\0Last\0\0"s, 16},
    ReadCase{"SectionNamesSizeOne", nullptr, nullptr, "d", 1, "\0X"s, 0}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(ProfileFiles, UnreachableFilesGiveTheDefault)
{
    for (const char* name : {"C:\\CFG\\missing.ini", "C:\\NODIR\\x.ini", "Q:\\x.ini", "", "C:\\CFG"}) {
        EXPECT_EQ(win::GetPrivateProfileString("Main", "Path", "dflt", name), "dflt") << name;
        // An empty list is still ended by two NULs, so of the four bytes the first two are cleared
        // and the third must keep its X.
        char list[4] = {'X', 'X', 'X', 'X'};
        EXPECT_EQ(win::GetPrivateProfileString(nullptr, nullptr, "", list, 4, name), 0u) << name;
        EXPECT_EQ(std::string(list, 3), "\0\0X"s) << name;
    }
}

// Files that are there but must not be loaded or replaced.
struct Unusable {
    const char* name;
    // Gets the host path, where nothing exists yet, and puts the unusable thing there.
    void (*make)(const fs::path&);
};

class UnusableFiles : public ProfileFiles, public ::testing::WithParamInterface<Unusable> {};

TEST_P(UnusableFiles, ReadAsMissingAndAreNotOverwritten)
{
    const fs::path host = root_ / "cfg" / "pictavo.ini";
    GetParam().make(host);
    const fs::file_status before = fs::symlink_status(host);
    // Only a regular file has a size to compare; asking for that of a directory or FIFO would be
    // an error.
    const std::uintmax_t sizeBefore = fs::is_regular_file(host) ? fs::file_size(host) : 0;

    // For the FIFO this also shows that the read returns at all: an ordinary open for reading
    // would wait there until some writer came.
    EXPECT_EQ(win::GetPrivateProfileString("A", "k", "dflt", kIni), "dflt");
    EXPECT_EQ(win::WritePrivateProfileString("A", "k", "new", kIni), 0);
    EXPECT_EQ(fs::symlink_status(host).type(), before.type());
    if (fs::is_regular_file(host)) {
        EXPECT_EQ(fs::file_size(host), sizeBefore);
    }
    // A refused write must not leave a temporary file beside the target either.
    EXPECT_EQ(Listing(root_ / "cfg"), std::vector<std::string>{"pictavo.ini"});
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableFiles, ::testing::Values(
    Unusable{"TooLarge", [](const fs::path& p) {
        // The entry is valid, so the read below could give `v` if the file were loaded; getting
        // the default shows that its size alone rules it out.
        WriteHost(p, "[A]\r\nk=v\r\n");
        fs::resize_file(p, win::ProfileFile::kMaxBytes + 1);  // sparse: costs no disk
    }},
    Unusable{"Directory", [](const fs::path& p) { fs::create_directory(p); }},
    Unusable{"Fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }}),
    [](const ::testing::TestParamInfo<Unusable>& info) { return std::string(info.param.name); });

// A file that nobody may write is read-only also for root, as the read-only attribute is.
TEST_F(ProfileFiles, ReadOnlyFileIsNotReplaced)
{
    const fs::path host = root_ / "cfg" / "pictavo.ini";
    WriteHost(host, "[A]\r\nk=old\r\n");
    // Leaves mode 0440. The directory itself stays writable, so a rename over the file would
    // succeed; the refusal has to come from looking at the file's own permissions.
    fs::permissions(host, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(win::WriteProfileString("A", "k", "new", kIni), "Permission denied");
    EXPECT_EQ(ReadHost(host), "[A]\r\nk=old\r\n");
}

TEST_F(ProfileFiles, HandEditedFileKeepsEverythingElse)
{
    const fs::path host = root_ / "cfg" / "pictavo.ini";
    WriteHost(host,
              "; kept\n[Options]\nShowHints = yes\nMine=1\n\n; about the window\n[Window]\nLeft=5\n"
              "[Extra]\nx=1\n");
    EXPECT_NE(win::WritePrivateProfileString("options", "showhints", "no", kIni), 0);
    EXPECT_NE(win::WritePrivateProfileString("Window", "Top", "7", kIni), 0);
    // A null value removes the key, and a null key, as in the next call, removes the whole
    // section.
    EXPECT_NE(win::WritePrivateProfileString("Window", "Left", nullptr, kIni), 0);
    EXPECT_NE(win::WritePrivateProfileString("Extra", nullptr, nullptr, kIni), 0);
    EXPECT_NE(win::WritePrivateProfileString("New", "k", "v", kIni), 0);
    // The edits build on each other: `Top` joins [Window] before `Left` goes, [Extra] vanishes
    // from the end, and [New] follows a blank line. Everything added ends in LF, as the rest of
    // the file does.
    EXPECT_EQ(ReadHost(host),
              "; kept\n[Options]\nShowHints = no\nMine=1\n\n; about the window\n[Window]\nTop=7\n"
              "\n[New]\nk=v\n");
}

TEST_F(ProfileFiles, RemovalsNeverCreateAFile)
{
    // Removing what is not there counts as success, as the goal is already met, but must not leave
    // an empty file.
    EXPECT_NE(win::WritePrivateProfileString("A", "k", nullptr, kIni), 0);
    EXPECT_NE(win::WritePrivateProfileString("A", nullptr, nullptr, kIni), 0);
    EXPECT_FALSE(fs::exists(root_ / "cfg" / "pictavo.ini"));
}

TEST_F(ProfileFiles, RefusedWritesChangeNothing)
{
    const fs::path host = root_ / "cfg" / "pictavo.ini";
    WriteHost(host, "[A]\r\nk=old\r\n");
    EXPECT_EQ(win::WritePrivateProfileString("A", "k", "v\r\n[B]\r\nevil=1", kIni), 0);
    EXPECT_EQ(win::WritePrivateProfileString("A", "k=j", "v", kIni), 0);
    EXPECT_EQ(win::WritePrivateProfileString(nullptr, "k", "v", kIni), 0);
    EXPECT_EQ(win::WritePrivateProfileString("A", "k", "v", nullptr), 0);
    // This overload takes strings with their length, so the NUL in the value reaches the check; as
    // a C string the value would end after `a` and be accepted.
    EXPECT_FALSE(win::WritePrivateProfileString("A"s, "k"s, "a\0b"s, kIni));
    EXPECT_EQ(ReadHost(host), "[A]\r\nk=old\r\n");
    // A missing directory or drive: nothing is created anywhere.
    EXPECT_EQ(win::WritePrivateProfileString("A", "k", "v", "C:\\NODIR\\x.ini"), 0);
    EXPECT_EQ(win::WritePrivateProfileString("A", "k", "v", "Q:\\x.ini"), 0);
    // Lists the root, not CFG, so a directory made for a fallback copy or for NODIR would be
    // noticed as well.
    EXPECT_EQ(Listing(root_), std::vector<std::string>{"cfg"});
}

TEST_F(ProfileFiles, ReplacementKeepsPermissionsAndLinks)
{
    const fs::path real = root_ / "cfg" / "real.ini";
    WriteHost(real, "[A]\r\nk=old\r\n");
    ::chmod(real.c_str(), 0640);
    // The link's target is relative, so it has to be resolved from the directory of the link and
    // not from the working directory.
    fs::create_symlink("real.ini", root_ / "cfg" / "pictavo.ini");

    EXPECT_NE(win::WritePrivateProfileString("A", "k", "new", kIni), 0);
    // Renaming the new file over the path as given would have replaced the link with a regular
    // file and left real.ini old.
    EXPECT_TRUE(fs::is_symlink(root_ / "cfg" / "pictavo.ini"));
    EXPECT_EQ(ReadHost(real), "[A]\r\nk=new\r\n");
    struct stat status;
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    // The mask drops the file type and keeps the permission bits. A replacement is a new file, so
    // 0640 survives only if it is carried over.
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    // A new file gets the usual permissions.
    const mode_t mask = ::umask(022);
    // The umask is fixed at 022 around this call so that the result does not depend on the user's
    // setting: 0666 without 022 is 0644.
    EXPECT_NE(win::WritePrivateProfileString("A", "k", "v", "C:\\CFG\\fresh.ini"), 0);
    ::umask(mask);
    ASSERT_EQ(::stat((root_ / "cfg" / "fresh.ini").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST_F(ProfileFiles, BareNamesLiveInTheWindowsDirectory)
{
    char buffer[144];
    EXPECT_EQ(win::GetWindowsDirectory(buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
    // `C:\WINDOWS` has 10 characters and needs 11 bytes with its NUL. A size of 10 therefore gives
    // 11 and an empty buffer, while the sufficient buffer above gives the length without the NUL.
    EXPECT_EQ(win::GetWindowsDirectory(buffer, 10), 11u);  // too small: the size it needs
    EXPECT_STREQ(buffer, "");

    // Asking for the directory's name does not create it; the first write into it does.
    EXPECT_FALSE(fs::exists(root_ / "WINDOWS"));
    EXPECT_NE(win::WritePrivateProfileString("A", "k", "v", "pictavo.ini"), 0);
    EXPECT_EQ(ReadHost(root_ / "WINDOWS" / "pictavo.ini"), "[A]\r\nk=v\r\n");
    EXPECT_EQ(win::GetPrivateProfileString("A", "k", "", "PICTAVO.INI"), "v");
    EXPECT_EQ(win::GetPrivateProfileString("A", "k", "", "C:\\windows\\pictavo.ini"), "v");
    // The full DOS path creates the directory too, as the settings component uses it.
    fs::remove_all(root_ / "WINDOWS");
    EXPECT_NE(win::WritePrivateProfileString("A", "k", "w", "C:\\WINDOWS\\other.ini"), 0);
    EXPECT_EQ(win::GetPrivateProfileString("A", "k", "", "other.ini"), "w");
}

TEST_F(ProfileFiles, WindowsDirectoryOnNoDriveStillHoldsBareNames)
{
    // C: now begins at cfg and there is no Z:, so the WINDOWS directory next to cfg has no DOS
    // path. Bare names still work because they do not need one.
    win::SetDrives(win::DriveTable::Parse("C=" + (root_ / "cfg").string()));
    // Starts out non-empty, so that the empty string checked below must have been written by the
    // call.
    char buffer[144] = "X";
    EXPECT_EQ(win::GetWindowsDirectory(buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_NE(win::WritePrivateProfileString("A", "k", "v", "pictavo.ini"), 0);
    EXPECT_EQ(win::GetPrivateProfileString("A", "k", "", "pictavo.ini"), "v");
    EXPECT_TRUE(fs::exists(root_ / "WINDOWS" / "pictavo.ini"));
}

TEST(WindowsDirectory, FollowsTheSettings)
{
    // An empty setting counts as none, which lets the configuration directory and then HOME decide
    // in the checks that follow.
    ScopedEnv windows("PICTAVO_WINDOWS_DIR", "");
    ScopedEnv home("HOME", "/home/someone");
    {
        // Held in a block of its own so that the variable is put back before the next value is
        // set.
        ScopedEnv config("XDG_CONFIG_HOME", "/etc/xdg-here");
        EXPECT_EQ(win::WindowsDirectoryHostPath(), "/etc/xdg-here/pictavo/windows");
    }
    ScopedEnv relativeConfig("XDG_CONFIG_HOME", "relative");  // not absolute: ignored
    EXPECT_EQ(win::WindowsDirectoryHostPath(), "/home/someone/.config/pictavo/windows");
    // Outranks the configuration directory, and its trailing slash is dropped. This is a second
    // object for the same variable; being destroyed first, it restores the empty value before
    // `windows` restores the original.
    ScopedEnv set("PICTAVO_WINDOWS_DIR", "/srv/win/");
    EXPECT_EQ(win::WindowsDirectoryHostPath(), "/srv/win");
}

// Root may write anywhere, so the tests say which directory refuses writes.
TEST_F(ProfileFiles, UnwritableProgramDirectoryUsesTheUsersCopy)
{
    const fs::path program = root_ / "prog";
    fs::create_directory(program);
    const std::string installed = "; shipped\r\n[A]\r\nk=installed\r\nother=1\r\n";
    WriteHost(program / "pictavo.ini", installed);
    win::SetDirectoryWritableCheck([&](const fs::path& dir) { return dir != program; });
    const fs::path copy = root_ / "config" / "pictavo" / "pictavo.ini";

    // Without a copy of the user's, reading falls back to the installed file.
    EXPECT_EQ(win::GetPrivateProfileString("A", "k", "", "C:\\PROG\\pictavo.ini"), "installed");
    EXPECT_NE(win::WritePrivateProfileString("A", "k", "mine", "C:\\PROG\\pictavo.ini"), 0);
    EXPECT_EQ(ReadHost(program / "pictavo.ini"), installed);
    // The copy starts from the installed text, so the comment and `other=1` come along and only
    // the changed key differs.
    EXPECT_EQ(ReadHost(copy), "; shipped\r\n[A]\r\nk=mine\r\nother=1\r\n");
    EXPECT_EQ(win::GetPrivateProfileString("a", "K", "", "c:\\prog\\PICTAVO.INI"), "mine");
    // The second write edits the copy and does not start from the installed file again; otherwise
    // `k` would be back at `installed`.
    EXPECT_NE(win::WritePrivateProfileString("A", "other", nullptr, "C:\\PROG\\PICTAVO.INI"), 0);
    EXPECT_EQ(ReadHost(copy), "; shipped\r\n[A]\r\nk=mine\r\n");

    // A directory that can be written again keeps its own file.
    win::SetDirectoryWritableCheck({});
    // The copy still exists but is passed over now: with the directory writable and its own file
    // present, that file is used for reading and writing alike.
    EXPECT_EQ(win::GetPrivateProfileString("A", "k", "", "C:\\PROG\\pictavo.ini"), "installed");
    EXPECT_NE(win::WritePrivateProfileString("A", "k", "here", "C:\\PROG\\pictavo.ini"), 0);
    EXPECT_EQ(ReadHost(program / "pictavo.ini"), "; shipped\r\n[A]\r\nk=here\r\nother=1\r\n");
    EXPECT_EQ(ReadHost(copy), "; shipped\r\n[A]\r\nk=mine\r\n");
}

// The copy that earlier versions kept under the data directory moves to the configuration, once.
TEST_F(ProfileFiles, TheEarlierStoresCopyMovesToTheUsersConfiguration)
{
    const fs::path program = root_ / "prog";
    fs::create_directory(program);
    WriteHost(program / "pictavo.ini", "[A]\r\nk=installed\r\n");
    // The earlier place spells out the DOS path in upper case below the drive's letter, unlike the
    // new one, which keeps only the file name.
    const fs::path earlier = root_ / "data" / "pictavo" / "VirtualStore" / "C" / "PROG" / "PICTAVO.INI";
    fs::create_directories(earlier.parent_path());
    WriteHost(earlier, "; mine\r\n[A]\r\nk=earlier\r\n");
    win::SetDirectoryWritableCheck([&](const fs::path& dir) { return dir != program; });
    const fs::path copy = root_ / "config" / "pictavo" / "pictavo.ini";

    // Reading alone is enough to move the copy; no write is needed first.
    EXPECT_EQ(win::GetPrivateProfileString("A", "k", "", "C:\\PROG\\pictavo.ini"), "earlier");
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_EQ(ReadHost(copy), "; mine\r\n[A]\r\nk=earlier\r\n");
    // Another copy in the earlier place later is not taken over the one already moved.
    WriteHost(earlier, "[A]\r\nk=stray\r\n");
    // With a copy already at the new place, the stray file is neither read nor removed, so the
    // comment `; mine` is still there after the write.
    EXPECT_NE(win::WritePrivateProfileString("A", "k", "new", "C:\\PROG\\pictavo.ini"), 0);
    EXPECT_EQ(ReadHost(copy), "; mine\r\n[A]\r\nk=new\r\n");
    EXPECT_EQ(ReadHost(earlier), "[A]\r\nk=stray\r\n");
}

TEST_F(ProfileFiles, ReadOnlyDirectoryIsFoundByTheHostsCheck)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    const fs::path program = root_ / "prog";
    fs::create_directory(program);
    // Read and search permission without write: files in the directory can be found, but none can
    // be created.
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_NE(win::WritePrivateProfileString("A", "k", "v", "C:\\PROG\\pictavo.ini"), 0);
    // Given back before the checks so that TearDown can clean up.
    fs::permissions(program, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(program / "pictavo.ini"));
    // The directory is writable again but holds no such file, and the value saved in the user's
    // copy is still found.
    EXPECT_EQ(win::GetPrivateProfileString("A", "k", "", "C:\\PROG\\pictavo.ini"), "v");
}

TEST_F(ProfileFiles, UsersCopyIsMadeOnlyForARealChange)
{
    const fs::path program = root_ / "prog";
    fs::create_directory(program);
    win::SetDirectoryWritableCheck([&](const fs::path& dir) { return dir != program; });
    // Removing from a file that is not there changes nothing, so no copy appears.
    EXPECT_NE(win::WritePrivateProfileString("A", "k", nullptr, "C:\\PROG\\pictavo.ini"), 0);
    // Checks for the whole configuration directory, since making the copy would have created it on
    // the way.
    EXPECT_FALSE(fs::exists(root_ / "config"));
    // A missing directory is not a refusing one: the write fails and nothing is created.
    EXPECT_EQ(win::WritePrivateProfileString("A", "k", "v", "C:\\PROG\\NODIR\\pictavo.ini"), 0);
    EXPECT_FALSE(fs::exists(root_ / "config"));
    EXPECT_NE(win::WritePrivateProfileString("A", "k", "v", "C:\\PROG\\new.ini"), 0);
    EXPECT_FALSE(fs::exists(program / "new.ini"));
    EXPECT_EQ(win::GetPrivateProfileString("A", "k", "", "C:\\PROG\\new.ini"), "v");
}

// A writer killed at any instant leaves the old file or the new one, never a torn one: each save
// is a whole record, as Exit's is, and a file holds all of one save's values or none.
TEST_F(ProfileFiles, KilledWriterLeavesAWholeFile)
{
    const fs::path host = root_ / "cfg" / "pictavo.ini";
    constexpr int kKeys = 20;
    std::string initial = "; hand-written comment\r\n[Keep]\r\n";
    for (int k = 0; k < kKeys; ++k)
        initial += "k" + std::to_string(k) + "=start\r\n";
    WriteHost(host, initial);

    // The fixed seed repeats the same delays in each run, though where a kill lands in the
    // writer's work still depends on scheduling.
    std::mt19937 random(20261222);
    int changed = 0;
    for (int round = 0; round < 200; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves the loop below; SIGKILL ends it, so it runs neither the rest of
        // the test nor TearDown on the shared directory.
        if (child == 0) {
            // Values of changing length, so that a torn file could not pass for a whole one.
            for (unsigned n = 0;; ++n) {
                // n = 0 gives one `a`, n = 1 gives 38 times `b`, and n = 9 gives 34 times `j`, as
                // 333 % 300 + 1 is 34. The length is at least 1 and at most 300.
                const std::string value(1 + (n * 37) % 300, static_cast<char>('a' + n % 26));
                std::vector<win::ProfileEdit> record;
                for (int k = 0; k < kKeys; ++k)
                    record.push_back({"Keep", "k" + std::to_string(k), value});
                // Odd n sets the key and even n removes it, as nullopt asks for, so records also
                // differ in what they add and take away.
                record.push_back({"Churn", "x", n % 2 ? std::optional(value) : std::nullopt});
                win::WriteProfileStrings(record, kIni);
            }
        }
        ::usleep(random() % 3001);
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits for the child's end before reading, so that nothing can still be changing the
        // file.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        const std::string bytes = ReadHost(host);
        // The file is not reset between rounds: each new writer goes on from what the killed one
        // left, and this stays true once one save has got through.
        changed += bytes != initial;
        ASSERT_TRUE(bytes.starts_with("; hand-written comment\r\n[Keep]\r\n")) << "round " << round;
        const win::ProfileFile file = win::ProfileFile::Parse(bytes);
        const std::optional<std::string> first = file.Value("Keep", "k0");
        ASSERT_TRUE(first) << "round " << round << ": k0 lost";
        // Within one save a value is a run of a single letter, so a mixture of two saves' letters
        // would be caught here, and a mixture between keys in the loop below.
        ASSERT_TRUE(*first == "start" || *first == std::string(first->size(), first->front())) << "round " << round;
        for (int k = 1; k < kKeys; ++k)
            ASSERT_EQ(file.Value("Keep", "k" + std::to_string(k)), first) << "round " << round << ": k" << k;
    }
    // Without this the test would pass even if each child were killed before its first save was
    // done.
    EXPECT_GT(changed, 0) << "the writer never got a save done";
}

// A save killed before its rename leaves its temporary file behind; the next run's first read (the
// restore at start) removes it, and so does every save, also one that changes nothing. One newer
// than that run may be another copy's save in progress, and stays.
TEST_F(ProfileFiles, TheNextRunRemovesTheTemporaryFileOfAKilledSave)
{
    const fs::path dir = root_ / "cfg";
    WriteHost(dir / "pictavo.ini", "[A]\r\nk=old\r\n");
    auto temporaries = [&] {
        int count = 0;
        for (const std::string& name : Listing(dir))
            count += name.ends_with(".tmp");
        return count;
    };
    std::mt19937 random(20261223);
    // Stops at the first kill that hits a save between creating its temporary file and renaming
    // it; 200 rounds bound the search.
    for (int round = 0; round < 200 && temporaries() == 0; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A large file keeps its temporary long; each value differs from the one before,
            // also from the last one the killed writer before it saved.
            for (int n = round;; ++n)
                win::WritePrivateProfileString("A", "k", std::string(1 << 18, static_cast<char>('a' + n % 26)).c_str(), kIni);
        }
        ::usleep(1000 + random() % 30000);
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    }
    // Exactly one is needed: the listing further down shows that this file was the one removed.
    ASSERT_EQ(temporaries(), 1) << "no writer was killed during its save";
    // The name follows the pattern of a real temporary file, so that it is spared for its age and
    // not because the cleanup does not recognise it.
    const fs::path inProgress = dir / ".pictavo.ini.1-0.tmp";
    WriteHost(inProgress, "another copy's save");
    fs::last_write_time(inProgress, fs::file_time_type::clock::now() + std::chrono::hours(1));

    ::usleep(50000);  // the next run starts clearly after the killed save
    // A forked child plays the next run, since its start is later than the killed save's file,
    // whereas this process started before it.
    const pid_t nextRun = ::fork();
    ASSERT_GE(nextRun, 0);
    // _exit ends the child without returning into the test, whose TearDown would delete the
    // directory the parent still needs. Exit code 0 means that the read found a value.
    if (nextRun == 0)
        ::_exit(win::GetPrivateProfileString("A", "k", "", kIni).empty() ? 1 : 0);
    int status = 0;
    ASSERT_EQ(::waitpid(nextRun, &status, 0), nextRun);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{".pictavo.ini.1-0.tmp", "pictavo.ini"}));

    const fs::path killedEarlier = dir / ".pictavo.ini.2-0.tmp";
    WriteHost(killedEarlier, "a save killed an hour ago");
    fs::last_write_time(killedEarlier, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const std::string saved = ReadHost(dir / "pictavo.ini");
    // Taken from the file because which letter the killed writer saved last is not known.
    const std::string value = *win::ProfileFile::Parse(saved).Value("A", "k");
    // Writes the value already stored, so the file need not be replaced; the cleanup has to happen
    // all the same.
    EXPECT_NE(win::WritePrivateProfileString("A", "k", value.c_str(), kIni), 0);
    EXPECT_EQ(ReadHost(dir / "pictavo.ini"), saved);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{".pictavo.ini.1-0.tmp", "pictavo.ini"}));
}

// Each failed write says why; the file stays as it was.
TEST_F(ProfileFiles, AFailedWriteGivesItsReason)
{
    const fs::path host = root_ / "cfg" / "pictavo.ini";
    WriteHost(host, "[A]\r\nk=old\r\n");
    // The message repeats the key as it was given, line break included.
    EXPECT_EQ(win::WriteProfileString("A", "k\n", "v", kIni), "the entry k\n of [A] cannot be stored as given");
    // One edit of a record that cannot be made stops the others too.
    const std::vector<win::ProfileEdit> record = {{"A", "k", "new"}, {"A", "bad=key", "v"}};
    EXPECT_EQ(win::WriteProfileStrings(record, kIni), "the entry bad=key of [A] cannot be stored as given");
    EXPECT_EQ(ReadHost(host), "[A]\r\nk=old\r\n");
    EXPECT_EQ(win::WriteProfileString("A", "k", "v", "Q:\\x.ini"), "no drive holds it");
    fs::create_directory(root_ / "cfg" / "SUB");
    EXPECT_EQ(win::WriteProfileString("A", "k", "v", "C:\\CFG\\SUB"), "it is not a file");
    // One byte above the limit: 16777216 + 1 = 16777217, the size that the message must name.
    fs::resize_file(host, win::ProfileFile::kMaxBytes + 1);
    EXPECT_EQ(win::WriteProfileString("A", "k", "v", kIni),
              "the file is too large to read (16777217 bytes; the limit is 16777216)");
    // Gives the default together with the reason, so a caller can tell an unreadable file from a
    // key that is merely missing.
    const win::ProfileRead read = win::ReadProfileString("A", "k", "dflt", kIni);
    EXPECT_EQ(read.value, "dflt");
    EXPECT_EQ(read.failure, "the file is too large to read (16777217 bytes; the limit is 16777216)");
    EXPECT_EQ(fs::file_size(host), win::ProfileFile::kMaxBytes + 1);
}

// A disk that is full: a small tmpfs, mounted in a mount namespace of a child's own (where the
// system allows it), filled up before the write.
TEST_F(ProfileFiles, AWriteOnAFullDiskFailsAndKeepsTheOldFile)
{
    const fs::path disk = root_ / "cfg";
    // The mount is made in a child because a process's mount namespace ends with it, so the
    // parent's cfg never shows the tmpfs and needs no unmounting.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Making the mounts private first stops the tmpfs from spreading back to the system's
        // namespace. Exit code 77 tells the parent that the set-up was not allowed, as opposed to
        // a failed check.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
            ::_exit(77);
        const std::string old = "; by hand\r\n[A]\r\nk=old\r\n";
        // Written before the filler, while there is still room.
        WriteHost(disk / "pictavo.ini", old);
        {
            std::ofstream filler(disk / "filler", std::ios::binary);
            const std::string block(4096, 'f');
            // 64 KiB is sixteen blocks of 4096 bytes, so the loop ends soon. The flush makes each
            // block reach the disk at once, so that the failure shows up here and not on closing.
            while (filler << block << std::flush) {
            }
        }
        const std::string failure = win::WriteProfileString("A", "k", std::string(8192, 'n'), kIni);
        const bool kept = ReadHost(disk / "pictavo.ini") == old;
        // The temporary file must be gone too, or a full disk would stay fuller after each failed
        // save.
        const bool noTemporary = Listing(disk) == std::vector<std::string>{"filler", "pictavo.ini"};
        ::_exit(failure == "No space left on device" && kept && noTemporary ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An exit code exists only if the child ended by itself; after a crash the checks below would
    // read a meaningless number.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "this system does not let the test mount a tmpfs";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with ENOSPC, or changed the file";
}

} // namespace
