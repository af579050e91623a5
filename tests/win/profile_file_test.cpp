// The INI text model: Windows lookup rules, and edits that keep every byte they need not touch.
#include "platform/win/ProfileFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using win::ProfileFile;

// Checks the INI text model in memory: text goes in through Parse and comes back out through
// Value, SectionNames, KeyNames or Serialise. Two tables drive most of it. Lookup cases pair a
// text with what one key must give, and edit cases pair a text with the exact bytes one change
// must leave. The remaining tests cover listing names, which names and values can be stored, how
// values are quoted on writing, and a malformed text that must survive parsing byte for byte.
struct LookupCase {
    const char* text;
    const char* section;
    const char* key;
    // nullopt means that no such key was found, which is not the same as an empty string: `Path=`
    // gives "", while a bare `Path` without an equals sign gives nullopt.
    std::optional<std::string> expected;
};

class ProfileLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ProfileLookup, ReadsAsWindowsDoes)
{
    const LookupCase& c = GetParam();
    // The text goes into the failure message because these cases have no names of their own; the
    // framework only numbers them.
    EXPECT_EQ(ProfileFile::Parse(c.text).Value(c.section, c.key), c.expected) << c.text;
}

// Blanks come off around a value first, then one matching pair of quotes, so `""x""` gives `"x"`,
// while `"half` and `"mixed'` stay whole. The first of two equal keys wins, but a section that
// occurs twice is searched on: Path is found under the later [main] because the first [Main] lacks
// it. A header without its closing bracket still opens the section. CR, LF and CR LF all end
// lines, and a leading UTF-8 byte order mark does not hide the first header.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileLookup, ::testing::Values(
    LookupCase{"[Main]\r\nPath=C:\\PICS\r\n", "Main", "Path", "C:\\PICS"},
    LookupCase{"[Main]\nPath=C:\\PICS\n", "Main", "Path", "C:\\PICS"},
    LookupCase{"[Main]\r\nPath=C:\\PICS", "Main", "Path", "C:\\PICS"},
    LookupCase{"[mAIN]\r\npATH=x\r\n", "Main", "Path", "x"},
    LookupCase{"  [ Main ]  \r\n\t Path \t=  x y \t\r\n", "Main", "Path", "x y"},
    LookupCase{"[Main]\r\nPath=\r\n", "Main", "Path", ""},
    LookupCase{"[Main]\r\nPath=   \r\n", "Main", "Path", ""},
    LookupCase{"[Main]\r\nPath=\" padded \"\r\n", "Main", "Path", " padded "},
    LookupCase{"[Main]\r\nPath='single'\r\n", "Main", "Path", "single"},
    LookupCase{"[Main]\r\nPath=\"\"\r\n", "Main", "Path", ""},
    LookupCase{"[Main]\r\nPath=\"half\r\n", "Main", "Path", "\"half"},
    LookupCase{"[Main]\r\nPath=\"mixed'\r\n", "Main", "Path", "\"mixed'"},
    LookupCase{"[Main]\r\nPath=\"\"x\"\"\r\n", "Main", "Path", "\"x\""},
    LookupCase{"[Main]\r\nPath=a=b\r\n", "Main", "Path", "a=b"},
    LookupCase{"[Main]\r\nPath=x ; not a comment\r\n", "Main", "Path", "x ; not a comment"},
    LookupCase{"[Main]\r\n;Path=commented\r\n", "Main", "Path", std::nullopt},
    LookupCase{"[Main]\r\nPath\r\n", "Main", "Path", std::nullopt},
    LookupCase{"Path=before any section\r\n[Main]\r\n", "Main", "Path", std::nullopt},
    LookupCase{"[Other]\r\nPath=x\r\n[Main]\r\n", "Main", "Path", std::nullopt},
    LookupCase{"[Main]\r\nPath=first\r\nPath=second\r\n", "Main", "Path", "first"},
    LookupCase{"[Main]\r\n[Other]\r\n[main]\r\nPath=later\r\n", "Main", "Path", "later"},
    LookupCase{"[Main\r\nPath=unclosed header\r\n", "Main", "Path", "unclosed header"},
    LookupCase{"\xEF\xBB\xBF[Main]\r\nPath=x\r\n", "Main", "Path", "x"},
    LookupCase{"[Main]\rPath=x\r\r\nNext=y\r", "Main", "Path", "x"},
    LookupCase{"[Main]\rPath=x\r\r\nNext=y\r", "Main", "Next", "y"},
    LookupCase{"", "Main", "Path", std::nullopt}));

TEST(ProfileFile, EnumeratesNamesOnceInFileOrder)
{
    // The second spelling `b` is dropped because names compare without case and the first spelling
    // stands. The comment, the loose line, the entry with an empty name and the section `[]` give
    // no names, and `d` counts for Main although it stands under a later [MAIN].
    const ProfileFile file = ProfileFile::Parse(
        "[Main]\r\nB=1\r\n a =2\r\nb=3\r\n;c=4\r\nloose line\r\n=empty name\r\n"
        "[Other]\r\nz=1\r\n[MAIN]\r\nd=5\r\n[]\r\n");
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"Main", "Other"}));
    EXPECT_EQ(file.KeyNames("main"), (std::vector<std::string>{"B", "a", "d"}));
    EXPECT_TRUE(file.KeyNames("Missing").empty());
}

struct EditCase {
    const char* name;
    const char* before;
    // A plain function pointer, so the lambdas in the table can capture nothing; each reaches the
    // text only through its argument. The result says whether the text was changed.
    bool (*edit)(ProfileFile&);
    const char* after;
};

class ProfileEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(ProfileEdit, ChangesOnlyWhatItMust)
{
    const EditCase& c = GetParam();
    ProfileFile file = ProfileFile::Parse(c.before);
    const bool changed = c.edit(file);
    EXPECT_EQ(file.Serialise(), c.after);
    // The expected result is derived from the two texts, so a case whose texts are equal also
    // demands that the edit returns false, as for a missing key or a refused value.
    EXPECT_EQ(changed, std::string(c.before) != c.after);
}

// Mixes what a rewrite could easily lose: blanks around the equals sign and after the value, a
// blank line, comments, and a [Window] line that ends in LF while the others end in CR LF.
constexpr const char* kHandEdited =
    "; Pictavo settings, edited by hand\r\n"
    "[Options]\r\n"
    "ShowHints = yes   \r\n"
    "Unknown=kept\r\n"
    "\r\n"
    "; the window\r\n"
    "[Window]\n"
    "Left=10\r\n";

// A new key goes after the last entry of its section, so `Dir` lands behind `Unknown=kept` and
// before the blank line and comment that lead in [Window]. For the same reason, removing [Options]
// leaves that comment in place. Added lines take the kind of line ending the file has, CR LF if it
// has none, and a last line without an ending gets one first: `x=1` becomes `x=1\nk=v\n`. A new
// section is set off by a blank line unless it is the first.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileEdit, ::testing::Values(
    EditCase{"ReplaceKeepsSpellingAndBlanks", kHandEdited,
             [](ProfileFile& f) { return f.Set("options", "SHOWHINTS", "no"); },
             "; Pictavo settings, edited by hand\r\n[Options]\r\nShowHints = no   \r\nUnknown=kept\r\n"
             "\r\n; the window\r\n[Window]\nLeft=10\r\n"},
    EditCase{"ReplaceEmptyValue", "[A]\r\nk=   \r\n",
             [](ProfileFile& f) { return f.Set("A", "k", "v"); }, "[A]\r\nk=v\r\n"},
    EditCase{"SameValueChangesNothing", kHandEdited,
             [](ProfileFile& f) { return f.Set("Window", "left", "10"); }, kHandEdited},
    EditCase{"NewKeyAfterLastEntryBeforeComments", kHandEdited,
             [](ProfileFile& f) { return f.Set("Options", "Dir", "C:\\"); },
             "; Pictavo settings, edited by hand\r\n[Options]\r\nShowHints = yes   \r\nUnknown=kept\r\n"
             "Dir=C:\\\r\n\r\n; the window\r\n[Window]\nLeft=10\r\n"},
    EditCase{"NewKeyInEmptySection", "[A]\r\n[B]\r\n",
             [](ProfileFile& f) { return f.Set("A", "k", "v"); }, "[A]\r\nk=v\r\n[B]\r\n"},
    EditCase{"NewKeyEndsUnendedLastLine", "[A]\nx=1",
             [](ProfileFile& f) { return f.Set("A", "k", "v"); }, "[A]\nx=1\nk=v\n"},
    EditCase{"NewSectionAfterBlankLine", kHandEdited,
             [](ProfileFile& f) { return f.Set("New", "k", "v"); },
             "; Pictavo settings, edited by hand\r\n[Options]\r\nShowHints = yes   \r\nUnknown=kept\r\n"
             "\r\n; the window\r\n[Window]\nLeft=10\r\n\r\n[New]\r\nk=v\r\n"},
    EditCase{"NewKeyInCrFile", "[A]\rx=1\r[B]\r",
             [](ProfileFile& f) { return f.Set("A", "k", "v"); }, "[A]\rx=1\rk=v\r[B]\r"},
    EditCase{"NewSectionInLfFile", "[A]\nx=1",
             [](ProfileFile& f) { return f.Set("B", "k", "v"); }, "[A]\nx=1\n\n[B]\nk=v\n"},
    EditCase{"NewFileUsesCrLf", "",
             [](ProfileFile& f) { return f.Set(" Main ", " Key ", "v"); }, "[Main]\r\nKey=v\r\n"},
    EditCase{"NewFileKeepsByteOrderMark", "\xEF\xBB\xBF",
             [](ProfileFile& f) { return f.Set("A", "k", "v"); }, "\xEF\xBB\xBF[A]\r\nk=v\r\n"},
    EditCase{"RemoveKeyRemovesDuplicates", "[A]\r\nk=1\r\nK=2\r\nj=3\r\n[B]\r\nk=4\r\n",
             [](ProfileFile& f) { return f.RemoveKey("a", "k"); }, "[A]\r\nj=3\r\n[B]\r\nk=4\r\n"},
    EditCase{"RemoveMissingKey", kHandEdited,
             [](ProfileFile& f) { return f.RemoveKey("Options", "Nothing"); }, kHandEdited},
    EditCase{"RemoveSectionKeepsNextSectionsComment", kHandEdited,
             [](ProfileFile& f) { return f.RemoveSection("OPTIONS"); },
             "; Pictavo settings, edited by hand\r\n\r\n; the window\r\n[Window]\nLeft=10\r\n"},
    EditCase{"RemoveSectionEveryCopy", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nz=3",
             [](ProfileFile& f) { return f.RemoveSection("A"); }, "[B]\r\ny=2\r\n"},
    EditCase{"RemoveMissingSection", kHandEdited,
             [](ProfileFile& f) { return f.RemoveSection("Nothing"); }, kHandEdited},
    EditCase{"RefusesLineBreakInValue", kHandEdited,
             [](ProfileFile& f) { return f.Set("Options", "k", "v\r\n[Evil]"); }, kHandEdited}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(ProfileFile, CanStoreOnlyWhatReadsBack)
{
    // Inside a value, quotes, semicolons, equals signs and brackets are harmless, since only the
    // first equals sign of a line separates; the same characters are refused below where they
    // would change how a name is read.
    EXPECT_TRUE(ProfileFile::CanStore("Main", "Key", " any \"text\" ; = [x] "));
    EXPECT_TRUE(ProfileFile::CanStore("Main", "", "v"));
    EXPECT_FALSE(ProfileFile::CanStore("Ma]in", "Key", "v"));
    EXPECT_FALSE(ProfileFile::CanStore("Main", "K=ey", "v"));
    // The blank in front does not help: blanks before a name are skipped on reading, so the line
    // would still count as a comment.
    EXPECT_FALSE(ProfileFile::CanStore("Main", " ;Key", "v"));
    EXPECT_FALSE(ProfileFile::CanStore("Main", "[Key", "v"));
    EXPECT_FALSE(ProfileFile::CanStore("Main", "Key", "v\n"));
    EXPECT_FALSE(ProfileFile::CanStore("Ma\rin", "Key", "v"));
    // The explicit length 3 keeps the NUL inside the string; built from the literal alone it would
    // end after `a` and be storable.
    EXPECT_FALSE(ProfileFile::CanStore("Main", "Key", std::string("a\0b", 3)));
}

// Reads take the blanks around a value and one pair of quotes off, so a value that has them is
// written in double quotes; every other value as it is.
TEST(ProfileFile, EveryValueReadsBackAsWritten)
{
    // Single quotes need wrapping as well, because reading strips them too. `"open` and `a "b" c`
    // are written bare, since neither begins and ends with a matching pair.
    const struct {
        const char* value;
        const char* line;
    } cases[] = {
        {"C:\\PICTURES", "Dir=C:\\PICTURES"},
        {"C:\\PICTURES\\trailing ", "Dir=\"C:\\PICTURES\\trailing \""},
        {" leading", "Dir=\" leading\""},
        {"\t", "Dir=\"\t\""},
        {"\"quoted\"", "Dir=\"\"quoted\"\""},
        {"'quoted'", "Dir=\"'quoted'\""},
        {"a \"b\" c", "Dir=a \"b\" c"},
        {"\"open", "Dir=\"open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ProfileFile file = ProfileFile::Parse("[A]\r\nDir=old\r\n");
        // Each round starts from `Dir=old`, so the first Set has to report a change whatever the
        // value is.
        EXPECT_TRUE(file.Set("A", "Dir", c.value));
        EXPECT_EQ(file.Serialise(), "[A]\r\n" + std::string(c.line) + "\r\n");
        EXPECT_EQ(ProfileFile::Parse(file.Serialise()).Value("A", "Dir"), c.value);
        // This holds only if Set compares the value as it would be read: the line holds `"
        // leading"` in quotes, while the argument has none.
        EXPECT_FALSE(file.Set("A", "Dir", c.value)) << "the same value again changes nothing";
    }
}

TEST(ProfileFile, RoundTripsEveryByte)
{
    static constexpr char kOdd[] = "\xEF\xBB\xBF  junk\r\r\n[A\n=\n\0x=1\n;\r\n\n[ B ]\tx = \"y\"  ";
    // sizeof counts the NUL that ends the literal, so one is taken off. The length has to be given
    // because the text has a NUL in its middle, where a string built from the pointer alone would
    // stop.
    const std::string odd(kOdd, sizeof kOdd - 1);
    EXPECT_EQ(ProfileFile::Parse(odd).Serialise(), odd);
}

} // namespace
