// Drives, DOS paths, current directories and directory listings, against a real directory tree.
#include "platform/vcl/SysUtils.h"
#include "platform/win/Drives.h"
#include "platform/win/VolumeLabel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Gives the detail text of the input/output error an action throws. Other exceptions pass through
// and fail the test, and an action that throws nothing yields a text that matches no expected
// message.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const vcl::EInOutError& error) {
        return error.Detail();
    }
    return "(no error)";
}

// Turns a table into one line, such as "C=/x fixed; Z=/ fixed", so that a single comparison covers
// letters, roots, kinds and order.
std::string Describe(const win::DriveTable& table)
{
    // Indexed by the numeric value of the drive's kind, so the names have to stay in the order of
    // that enumeration, and a new kind needs a name here.
    static const char* const kKinds[] = {"fixed", "removable", "remote", "cdrom", "ram"};
    std::string text;
    for (const win::Drive& drive : table.Drives()) {
        if (!text.empty())
            text += "; ";
        text += std::string(1, drive.letter) + "=" + drive.root.string() + " " +
                kKinds[static_cast<int>(drive.kind)] + (drive.volumeName.empty() ? "" : " [" + drive.volumeName + "]");
    }
    return text;
}

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // A null value removes the variable for the test.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // The old text is copied before the change, because the pointer from getenv may not
        // survive a later setenv.
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // A variable that was not set before is removed again rather than left empty, since getenv
    // tells the two apart.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests here pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A temporary tree on drive C:, with Z: = /:
//   Pictures/{Bird.BMP, cat.bmp, .hidden.bmp, Sub/}  Docs/  Inner/deep.txt  Case/  CASE/
//   file.txt  .profile  Secret/  LinkDir -> Pictures  LinkFile -> file.txt  Dangling -> nowhere
//   Outside -> /
class DrivesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working directory belongs to the whole process, and some tests change it, so it is
        // put back in TearDown.
        savedCwd_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "pictavo-drives-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Links in the temporary folder's own path are resolved here. The system reports the
        // working directory in resolved form, and comparisons with root_ would fail if the two
        // were spelled differently.
        root_ = fs::canonical(pattern);
        // Case and CASE are two separate folders, which takes a file system that distinguishes
        // case.
        for (const char* dir : {"Pictures/Sub", "Docs", "Inner", "Case", "CASE", "Secret"})
            fs::create_directories(root_ / dir);
        for (const char* file : {"Pictures/Bird.BMP", "Pictures/cat.bmp", "Pictures/.hidden.bmp", "Inner/deep.txt",
                                 "file.txt", ".profile"})
            std::ofstream(root_ / file).put('x');
        // A relative target is read from the link's own folder, so "Pictures" means the one beside
        // the link.
        fs::create_directory_symlink("Pictures", root_ / "LinkDir");
        fs::create_symlink("file.txt", root_ / "LinkFile");
        fs::create_symlink("nowhere", root_ / "Dangling");
        fs::create_directory_symlink("/", root_ / "Outside");
        // Comes last, when the tree exists. Z: covers the whole host, so each path below root_
        // lies on both drives and the choice between them can be tested.
        UseDrives("C=" + root_.string() + ";Z=/");
    }

    void TearDown() override
    {
        // The process has to be out of the tree before it is deleted, and the new table below
        // takes its current directories from the working directory.
        fs::current_path(savedCwd_);
        // UnreadableDirectoriesAreRefused takes all rights from this folder, and without them
        // remove_all could not open it.
        fs::permissions(root_ / "Secret", fs::perms::owner_all);
        // Links are deleted themselves and not followed, which matters here because Outside points
        // at the host's root.
        fs::remove_all(root_);
        win::SetDrives(win::DriveTable::FromEnvironment());
    }

    // The table is shared by the process. Setting a new one also discards the current directory
    // each drive had, which some tests rely on.
    static void UseDrives(const std::string& spec) { win::SetDrives(win::DriveTable::Parse(spec)); }

    // The effective user is the one the kernel's permission checks go by.
    static bool RunningAsRoot() { return geteuid() == 0; }

    fs::path root_;
    fs::path savedCwd_;
};

TEST(DriveTableTest, ParsesLettersRootsKindsAndSkipsInvalidEntries)
{
    struct Case {
        const char* spec;
        const char* table;
    };
    // Letters are raised to capitals, drives come out sorted, and roots are tidied: "/a/./b/../c/"
    // becomes "/a/c". Only the text after the last comma is a kind, so "/a,b,fixed" is the root
    // "/a,b". "D=/a,b" is skipped because "b" is no kind. A bad entry does not stop the ones after
    // it, and the first of two entries for one letter wins. Roots need not exist.
    const Case cases[] = {
        {"C=/nonexistent-pictavo/me;Z=/", "C=/nonexistent-pictavo/me fixed; Z=/ fixed"},
        {"z=/;c=/nonexistent-pictavo/a/./b/../c/", "C=/nonexistent-pictavo/a/c fixed; Z=/ fixed"},
        {"D=/nonexistent-pictavo/usb,removable;E=/n,Remote;F=/cd,cdrom;G=/r,ram;H=/h,fixed",
         "D=/nonexistent-pictavo/usb removable; E=/n remote; F=/cd cdrom; G=/r ram; "
         "H=/h fixed"},
        {"D=/a,b,fixed", "D=/a,b fixed"},
        {"1=/a;CD=/a;C;C=;C=relative/dir;D=/a,floppy;D=/a,b;;=/x;E=/e", "E=/e fixed"},
        {"C=/first;c=/second", "C=/first fixed"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(win::DriveTable::Parse(c.spec)), c.table) << c.spec;

    win::DriveTable table = win::DriveTable::Parse("C=/x;Z=/");
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(table.Find('c'), nullptr);
    EXPECT_EQ(table.Find('c')->letter, 'C');
    EXPECT_EQ(table.Find('Q'), nullptr);
}

TEST(DriveTableTest, EnvironmentReplacesTheDefaultTable)
{
    // Resolved first, so that the text in the expected table is the same with or without links in
    // the path.
    fs::path home = fs::canonical(fs::temp_directory_path());
    ScopedEnv homeEnv("HOME", home.c_str());
    {
        // The blocks end each setting before the next one starts, so the old value is back in
        // between.
        ScopedEnv drives("PICTAVO_DRIVES", nullptr);
        EXPECT_EQ(Describe(win::DriveTable::FromEnvironment()),
                  "C=" + home.string() + " fixed; Z=/ fixed");
    }
    {
        // The variable replaces the default table instead of adding to it: neither C: nor Z: is
        // left.
        ScopedEnv drives("PICTAVO_DRIVES", "D=/nonexistent-pictavo/usb,removable");
        EXPECT_EQ(Describe(win::DriveTable::FromEnvironment()), "D=/nonexistent-pictavo/usb removable");
    }
    {
        // Nothing usable in it: a program without drives would be useless, so the default stays.
        ScopedEnv drives("PICTAVO_DRIVES", "garbage;Q=relative");
        EXPECT_THAT(Describe(win::DriveTable::FromEnvironment()), HasSubstr("Z=/ fixed"));
    }
}

// A removable drive shows its volume's label: the udev link named after it (escapes undone) that
// points at the block device holding the drive's folder. The device node is made by the test.
TEST(VolumeLabelTest, TheLinkToTheVolumesDeviceNamesIt)
{
    // The process id keeps test runs at the same time apart; leftovers under the same number are
    // cleared first.
    const fs::path dir = fs::temp_directory_path() / ("pictavo-labels-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "by-label");
    fs::create_directories(dir / "media");
    struct stat media;
    ASSERT_EQ(::stat((dir / "media").c_str(), &media), 0);
    // The node gets the device number of the file system holding the media folder, so it stands
    // for that volume's block device. Making one needs privileges the test may lack, so the
    // outcome is remembered instead of asserted.
    const bool madeDevice = ::mknod((dir / "sdz1").c_str(), S_IFBLK | 0600, media.st_dev) == 0;
    if (madeDevice) {
        // The link's name holds a real backslash followed by "x20", the udev form of a space,
        // which the label must show as a space. The dangling link beside it must not spoil the
        // search.
        fs::create_symlink(dir / "sdz1", dir / "by-label" / "MY\\x20STICK");
        fs::create_symlink(dir / "nothing", dir / "by-label" / "DANGLING");
    }
    // All answers are collected before the folder is removed and checked only afterwards, so
    // neither a failure nor the skip leaves files behind.
    const std::string label = win::VolumeLabel(dir / "media", dir / "by-label");
    const std::string missing = win::VolumeLabel(dir / "no-such-folder", dir / "by-label");
    const std::string noLabels = win::VolumeLabel(dir / "media", dir / "no-such-labels");
    fs::remove_all(dir);
    EXPECT_EQ(missing, "");
    EXPECT_EQ(noLabels, "");
    // Placed after the two checks that need no device node, so those run everywhere.
    if (!madeDevice)
        GTEST_SKIP() << "cannot make a device node here";
    EXPECT_EQ(label, "MY STICK");
}

TEST_F(DrivesTest, ResolvesDosPathsCaseInsensitivelyInsideTheDrive)
{
    struct Case {
        const char* dos;
        const char* host;  // below the root of C:
    };
    // Parts that exist take their spelling from the disk; parts that don't keep the caller's, as
    // in "NEW/Later.BMP". ".." cancels the part before it even if that part does not exist, and
    // has no effect at the drive's root. An exact match beats one that differs in case, so "Case"
    // and "CASE" each find their own folder. Links keep their names and are not replaced by their
    // targets.
    const Case cases[] = {
        {"C:\\", ""},
        {"C:", ""},
        {"C:\\Pictures\\Bird.BMP", "Pictures/Bird.BMP"},
        {"C:\\PICTURES\\BIRD.BMP", "Pictures/Bird.BMP"},
        {"c:/pictures/bird.bmp", "Pictures/Bird.BMP"},
        {"C:\\pictures/SUB\\", "Pictures/Sub"},
        {"C:\\\\Pictures\\\\\\Sub", "Pictures/Sub"},
        {"C:\\PICTURES\\.\\SUB\\..", "Pictures"},
        {"C:\\..\\..\\PICTURES", "Pictures"},
        {"C:\\Pictures\\..\\..\\..\\FILE.TXT", "file.txt"},
        {"C:\\NEW\\Later.BMP", "NEW/Later.BMP"},
        {"C:\\NEW\\..\\DOCS", "Docs"},
        {"C:\\Case", "Case"},
        {"C:\\CASE", "CASE"},
        {"C:\\case", "CASE"},  // two matches without case: the first in byte order
        {"C:\\LINKDIR\\BIRD.BMP", "LinkDir/Bird.BMP"},
        {"C:\\DANGLING", "Dangling"},
    };
    // The root is compared without appending an empty part, since root_ / "" would add a trailing
    // slash and be a different path.
    for (const Case& c : cases)
        EXPECT_EQ(win::ResolveDosPath(c.dos), *c.host ? root_ / c.host : root_) << c.dos;
    EXPECT_EQ(win::ResolveDosPath("Z:\\"), fs::path("/"));
    EXPECT_EQ(win::ResolveDosPath("z:\\TMP\\.."), fs::path("/"));
}

TEST_F(DrivesTest, ResolvedPathsNeverLeaveTheDriveRoot)
{
    // Gives the relative attempts a starting point two levels down, so they first climb to the
    // root and then try to go past it.
    win::ChangeDirectory("C:\\Pictures\\Sub");
    const char* const attempts[] = {
        "C:..",
        "C:\\..",
        "C:..\\..\\..\\etc",
        "C:\\Pictures/../../../../etc/passwd",
        "C:/../../",
        "C:\\x\\..\\..\\..\\..\\..\\",
        "C:\\.\\..\\.\\..",
        "C:\\\\..\\\\..",
        "C:\\...\\....",
        "..\\..\\..\\..",
        "\\..\\..\\etc",
        "../../../../../../etc/passwd",
        "C:\\Pictures\\Sub\\..\\..\\..\\Docs",
    };
    for (const char* dos : attempts) {
        fs::path host = win::ResolveDosPath(dos);
        // Compares part by part, not as text, so a neighbour whose name merely starts like the
        // root's would not pass. If the whole root was matched, hostAt marks the first part below
        // it, and from there on no ".." may remain, since the host would still follow it.
        auto [rootEnd, hostAt] = std::mismatch(root_.begin(), root_.end(), host.begin(), host.end());
        EXPECT_TRUE(rootEnd == root_.end()) << dos << " -> " << host;
        EXPECT_TRUE(std::none_of(hostAt, host.end(), [](const fs::path& part) { return part == ".."; }))
            << dos << " -> " << host;
    }
    // A name cut short by a NUL would name another file on the host.
    EXPECT_EQ(ErrorOf([] { win::ResolveDosPath(std::string_view("C:\\file.txt\0/../..", 19)); }),
              "C:\\file.txt: Invalid file name");
}

TEST_F(DrivesTest, UnmappedDrivesAreInputOutputErrorsNamingThePath)
{
    // The letter is shown as a capital, while the path in brackets is quoted just as the caller
    // wrote it. Calls that take only a letter have no path to quote.
    EXPECT_EQ(ErrorOf([] { win::ResolveDosPath("Q:\\PICS\\A.BMP"); }), "Drive Q: is not mapped (Q:\\PICS\\A.BMP)");
    EXPECT_EQ(ErrorOf([] { win::ResolveDosPath("q:pics"); }), "Drive Q: is not mapped (q:pics)");
    EXPECT_EQ(ErrorOf([] { win::ListDirectory("Q:\\"); }), "Drive Q: is not mapped (Q:\\)");
    EXPECT_EQ(ErrorOf([] { win::ChangeDirectory("Q:\\"); }), "Drive Q: is not mapped (Q:\\)");
    EXPECT_EQ(ErrorOf([] { win::CurrentDirectory('q'); }), "Drive Q: is not mapped");
    EXPECT_EQ(ErrorOf([] { win::SetCurrentDrive('Q'); }), "Drive Q: is not mapped");
    // A character that is no letter gets the same error as an unmapped drive.
    EXPECT_EQ(ErrorOf([] { win::SetCurrentDrive('1'); }), "Drive 1: is not mapped");
}

TEST_F(DrivesTest, HostPathsMapToTheDriveWithTheLongestRoot)
{
    struct Case {
        fs::path host;
        std::string dos;
    };
    // One drive's root lies inside another's, and Z: holds both, so a path in Inner fits three
    // drives and the longest root has to win.
    for (const std::string& spec : {"A=" + (root_ / "Inner").string() + ";C=" + root_.string() + ";Z=/",
                                    "C=" + (root_ / "Inner").string() + ";D=" + root_.string() + ";Z=/"}) {
        UseDrives(spec);
        // The letters are read from the spec: "A=/t/Inner;C=/t;Z=/" gives A as the inner drive and
        // C, after the first semicolon, as the outer one.
        const char inner = spec[0];
        const char outer = spec[spec.find(';') + 1];
        // InnerX shares its first letters with Inner but is a different folder, so it belongs to
        // the outer drive. A trailing slash and ".." are resolved before the drive is chosen.
        const Case cases[] = {
            {root_, std::string(1, outer) + ":\\"},
            {root_ / "Pictures", std::string(1, outer) + ":\\Pictures"},
            {root_ / "Pictures/", std::string(1, outer) + ":\\Pictures"},
            {root_ / "Pictures/../Docs", std::string(1, outer) + ":\\Docs"},
            {root_ / "Pictures/Bird.BMP", std::string(1, outer) + ":\\Pictures\\Bird.BMP"},
            {root_ / "Inner", std::string(1, inner) + ":\\"},
            {root_ / "Inner/deep.txt", std::string(1, inner) + ":\\deep.txt"},
            {root_ / "InnerX", std::string(1, outer) + ":\\InnerX"},
            {"/", "Z:\\"},
            {"/etc/passwd", "Z:\\etc\\passwd"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(win::HostToDosPath(c.host), c.dos) << spec << ": " << c.host;
    }

    // Without Z: a host path outside the tree lies on no drive, and the answer is an empty string,
    // not an error.
    UseDrives("C=" + root_.string());
    EXPECT_EQ(win::HostToDosPath("/etc"), "");
    // The way to a DOS path and back returns the same host path.
    EXPECT_EQ(win::ResolveDosPath(win::HostToDosPath(root_ / "Pictures/Bird.BMP")), root_ / "Pictures/Bird.BMP");
}

TEST_F(DrivesTest, ExecutablePathIsOnTheDriveThatHoldsIt)
{
    // The kernel's link names the running program. As Z: is rooted at "/", changing the slashes is
    // enough: "/a/b" becomes "Z:\a\b".
    std::string host = fs::read_symlink("/proc/self/exe").string();
    std::replace(host.begin(), host.end(), '/', '\\');
    EXPECT_EQ(win::ExecutableDosPath(), "Z:" + host);
    UseDrives("C=" + root_.string());
    EXPECT_EQ(win::ExecutableDosPath(), "");
}

TEST_F(DrivesTest, WorkingDirectoryGivesTheCurrentDriveAndItsDirectory)
{
    // The working directory must be changed before the table is set, because that is when the
    // drives take their current directories from it.
    fs::current_path(root_ / "Pictures/Sub");
    UseDrives("C=" + root_.string() + ";Z=/");
    EXPECT_EQ(win::CurrentDrive(), 'C');
    EXPECT_EQ(win::CurrentDirectory('C'), "C:\\Pictures\\Sub");
    // The folder lies below Z: as well, but it counts for C: alone, the drive with the longer
    // root; Z: starts at its own root.
    EXPECT_EQ(win::CurrentDirectory('Z'), "Z:\\");
    EXPECT_EQ(win::ResolveDosPath("..\\BIRD.BMP"), root_ / "Pictures/Bird.BMP");

    // A working directory on no drive: the first drive, at its root.
    fs::current_path("/");
    // No Z: this time, so "/" belongs to neither drive.
    UseDrives("D=" + root_.string() + ";E=" + (root_ / "Docs").string());
    EXPECT_EQ(win::CurrentDrive(), 'D');
    EXPECT_EQ(win::CurrentDirectory('D'), "D:\\");
    EXPECT_EQ(win::CurrentDirectory('e'), "E:\\");
}

TEST_F(DrivesTest, EachDriveKeepsItsOwnCurrentDirectory)
{
    // The answer is the full DOS path, spelled as on the disk. The drive named in the path becomes
    // the current one.
    EXPECT_EQ(win::ChangeDirectory("c:\\pictures"), "C:\\Pictures");
    EXPECT_EQ(win::CurrentDrive(), 'C');
    EXPECT_EQ(win::ChangeDirectory("SUB"), "C:\\Pictures\\Sub");
    EXPECT_EQ(win::ChangeDirectory(".."), "C:\\Pictures");
    EXPECT_EQ(win::ChangeDirectory("C:\\LINKDIR"), "C:\\LinkDir");
    // Counts from C:'s current directory: ".." takes LinkDir off C:\LinkDir, and Pictures is then
    // looked up in C:\.
    EXPECT_EQ(win::ChangeDirectory("C:..\\Pictures"), "C:\\Pictures");

    // The same Docs folder, but named through Z:. The drive the caller named is kept, even though
    // C: has the longer root for it.
    std::string docsOnZ = "Z:" + (root_ / "Docs").string();
    std::replace(docsOnZ.begin(), docsOnZ.end(), '/', '\\');
    EXPECT_EQ(win::ChangeDirectory(docsOnZ), docsOnZ);
    EXPECT_EQ(win::CurrentDrive(), 'Z');
    // Going to Z: leaves C:'s directory alone. A path with a letter but no backslash, such as
    // "C:bird.bmp", starts from there, while one without a letter starts from the current drive's
    // directory.
    EXPECT_EQ(win::CurrentDirectory('C'), "C:\\Pictures");
    EXPECT_EQ(win::ResolveDosPath("C:bird.bmp"), root_ / "Pictures/Bird.BMP");
    EXPECT_EQ(win::ResolveDosPath("new.bmp"), root_ / "Docs/new.bmp");
    // A leading backslash without a letter means the root of the current drive, still Z: here.
    EXPECT_EQ(win::ResolveDosPath("\\"), fs::path("/"));

    // Changes the drive only; both drives keep their directories.
    win::SetCurrentDrive('c');
    EXPECT_EQ(win::CurrentDrive(), 'C');
    EXPECT_EQ(win::ResolveDosPath("\\Docs"), root_ / "Docs");
    // An empty path stands for the current directory.
    EXPECT_EQ(win::ResolveDosPath(""), root_ / "Pictures");
    EXPECT_EQ(win::CurrentDirectory('Z'), docsOnZ);

    // A new table starts over from the working directory.
    UseDrives("C=" + root_.string() + ";Z=/");
    // C: is at its root again because the ChangeDirectory calls above did not move the process's
    // own working directory into the tree.
    EXPECT_EQ(win::CurrentDirectory('C'), "C:\\");
}

TEST_F(DrivesTest, ChangeDirectoryRefusesWhatCannotBeEntered)
{
    // A directory other than the root, so that a refused change which still reset the directory
    // would be noticed.
    win::ChangeDirectory("C:\\Docs");
    struct Case {
        const char* dos;
        const char* message;
    };
    // The messages spell the parts that were found as on the disk and the rest as given, so
    // FILE.TXT\SUB is reported as file.txt\SUB. Links are judged by their target: one to a file is
    // not a directory, and one to nothing does not exist.
    const Case cases[] = {
        {"C:\\NOPE", "C:\\NOPE: No such directory"},
        {"C:\\NOPE\\DEEPER", "C:\\NOPE\\DEEPER: No such directory"},
        {"C:\\FILE.TXT", "C:\\file.txt: Not a directory"},
        {"C:\\FILE.TXT\\SUB", "C:\\file.txt\\SUB: Not a directory"},
        {"C:\\LinkFile", "C:\\LinkFile: Not a directory"},
        {"C:\\Dangling", "C:\\Dangling: No such directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { win::ChangeDirectory(c.dos); }), c.message);
        // Checked after each case, so the case that moved the directory is the one named.
        EXPECT_EQ(win::CurrentDirectory('C'), "C:\\Docs") << c.dos;
    }
}

// The error box's first line is the class library's input/output error with the runtime's code;
// the path and the reason (what ErrorOf gives) are its second.
TEST_F(DrivesTest, DirectoryErrorsAreTheClassLibrarysIoError)
{
    struct Case {
        std::function<void()> action;
        const char* message;
    };
    // A missing folder and a file in a folder's place share code 3, and only the detail tells them
    // apart. An unmapped drive has its own code.
    const Case cases[] = {
        {[] { win::ChangeDirectory("C:\\NOPE"); }, "I/O error 3"},
        {[] { win::ListDirectory("C:\\FILE.TXT"); }, "I/O error 3"},
        {[] { win::ChangeDirectory("Q:\\"); }, "I/O error 15"},
        {[] { win::SetCurrentDrive('Q'); }, "I/O error 15"},
    };
    for (const Case& c : cases) {
        try {
            c.action();
            // Without this, a call that throws nothing would pass unnoticed. It does not end the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for the case of " << c.message;
        } catch (const vcl::EInOutError& error) {
            EXPECT_EQ(error.Message(), c.message) << error.Detail();
            EXPECT_FALSE(error.Detail().empty());
        }
    }
}

TEST_F(DrivesTest, UnreadableDirectoriesAreRefused)
{
    // The kernel lets root read the folder whatever its mode, so no error would come.
    if (RunningAsRoot())
        GTEST_SKIP() << "running as root: permissions do not stop root";
    // TearDown gives the rights back, also when a check below fails.
    fs::permissions(root_ / "Secret", fs::perms::none);
    EXPECT_EQ(ErrorOf([] { win::ChangeDirectory("C:\\SECRET"); }), "C:\\Secret: Permission denied");
    EXPECT_EQ(ErrorOf([] { win::ListDirectory("C:\\SECRET"); }), "C:\\Secret: Permission denied");
    EXPECT_EQ(win::CurrentDirectory('C'), "C:\\");
}

TEST_F(DrivesTest, ListsVisibleNamesWithTheirKinds)
{
    // Marks folders with a slash and sorts by bytes, because the host returns directory entries in
    // no fixed order.
    auto listing = [](const char* dos) {
        std::vector<std::string> names;
        for (const win::DirectoryEntry& entry : win::ListDirectory(dos))
            names.push_back(entry.name + (entry.isDirectory ? "/" : ""));
        std::sort(names.begin(), names.end());
        return names;
    };
    // Names that start with a dot are left out. A link to a folder counts as a folder; a link to a
    // file, or to nothing, is listed as a plain name. Capitals sort first by bytes, which puts
    // file.txt last.
    EXPECT_THAT(listing("C:\\"),
                ::testing::ElementsAre("CASE/", "Case/", "Dangling", "Docs/", "Inner/", "LinkDir/", "LinkFile",
                                       "Outside/", "Pictures/", "Secret/", "file.txt"));
    EXPECT_THAT(listing("c:\\pictures"), ::testing::ElementsAre("Bird.BMP", "Sub/", "cat.bmp"));
    EXPECT_THAT(listing("C:\\LinkDir"), ::testing::ElementsAre("Bird.BMP", "Sub/", "cat.bmp"));
    EXPECT_THAT(listing("C:\\Docs"), ::testing::IsEmpty());

    // Listing refuses with the same messages as changing the directory.
    EXPECT_EQ(ErrorOf([] { win::ListDirectory("C:\\NOPE"); }), "C:\\NOPE: No such directory");
    EXPECT_EQ(ErrorOf([] { win::ListDirectory("C:\\FILE.TXT"); }), "C:\\file.txt: Not a directory");
}

TEST(NameMaskTest, MatchesDosMasksWithoutCase)
{
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    // "*.*" also matches names without a dot, as in DOS, and empty masks between semicolons match
    // nothing. For "abcabd" and "*abd" the star has to try again: "ab" fits at the start, fails at
    // "c", and fits once more three characters on. "aa" has too few letters for the three in
    // "a*a*a".
    const Case cases[] = {
        {"BIRD.BMP", "*.BMP", true},
        {"bird.bmp", "*.BMP", true},
        {"Bird.Bmp", "*.bmp", true},
        {"bird.bmpx", "*.BMP", false},
        {"bird.bmp.txt", "*.BMP", false},
        {"bird.wmf", "*.BMP", false},
        {"bird.wmf", "*.BMP;*.WMF", true},
        {"bird.ico", "*.ico;;*.BMP", true},
        {"README", "*.*", true},
        {"a.b.c", "*.*", true},
        {"README", "*", true},
        {"", "*", true},
        {"bird.bmp", "B?RD.*", true},
        {"brd.bmp", "B?RD.*", false},
        {"x", "?", true},
        {"xy", "?", false},
        {"abcabd", "*abd", true},
        {"aaa", "a*a*a", true},
        {"aa", "a*a*a", false},
        {"x.bmp", "", false},
        {"x.bmp", ";", false},
        {"\xC3\xA9.BMP", "*.bmp", true},
        {"\xC3\xA9.bmp", "\xC3\x89.bmp", false},  // only ASCII letters fold
    };
    // The one-off function and the prepared mask must agree on each case.
    for (const Case& c : cases) {
        EXPECT_EQ(win::MatchesMask(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
        EXPECT_EQ(win::NameMask(c.mask).Matches(c.name), c.matches) << c.name << " / " << c.mask << " made ready";
    }
}

TEST(NameMaskTest, ListOrderIgnoresCaseAndIsTotal)
{
    std::vector<std::string> names = {"b", "_x", "ab", "B", "Zeta", "a.bmp", "Ab", "A"};
    // Letters compare as capitals: "_" (0x5F) comes after "Z" (0x5A), whereas in lower case it
    // would come before "a" (0x61). Names that differ only in case fall back to their bytes, so
    // "Ab" precedes "ab" and the result does not depend on the starting order.
    std::sort(names.begin(), names.end(), win::NameLessIgnoreCase);
    EXPECT_THAT(names, ::testing::ElementsAre("A", "a.bmp", "Ab", "ab", "B", "b", "Zeta", "_x"));
    // The lists' sort gives the same order, bytes past ASCII and prefixes included.
    std::vector<std::string> listed = {"b", "_x", "ab", "B", "Zeta", "a.bmp", "Ab", "A", "\xC3\xA9", "\xC3\x89",
                                       "a", "a.BMP", "[", "z", "`", "~", "a b", "A~",
                                       // alike in their first 12 or 16 bytes, or up to them
                                       "IMG0000000000001.BMP", "img0000000000001.bmp", "IMG000000000000", "IMG0000000000000",
                                       "img0000000000000", "IMG0000000000000a", "IMG0000000000000A", "IMG0000000000000_",
                                       "IMG0000000000000A.b", "IMG00000000", "IMG00000000a", "img00000000A", "IMG00000000A~"};
    std::vector<std::string> expected = listed;
    std::sort(expected.begin(), expected.end(), win::NameLessIgnoreCase);
    // The views point into the strings of listed, so they have to be used before the in-place sort
    // below moves those strings about.
    const std::vector<std::string_view> views(listed.begin(), listed.end());
    EXPECT_EQ(win::SortedNamesIgnoreCase(views), expected);
    win::SortNamesIgnoreCase(listed);
    EXPECT_EQ(listed, expected);
}

} // namespace
