// Cuts of text to a number of bytes never leave half a character; bytes that are no text are
// cut as single characters.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/TextCut.h"

namespace {

TEST(TextCut, BacksOffToTheStartOfTheCharacterItWouldSplit)
{
    struct Case {
        const char* text;
        std::size_t max;
        std::size_t kept;
    };
    const Case cases[] = {
        {"abc", 5, 3},                        // short enough: all of it
        {"abcdef", 3, 3},                     // plain ASCII: the byte count
        {"ab\xC3\xB6", 3, 2},                 // "ö" (2 bytes) split after its lead byte
        {"ab\xC3\xB6x", 4, 4},                // "ö" whole, the cut falls after it
        {"a\xE3\x81\x82", 2, 1},              // "あ" (3 bytes) after one byte of it
        {"a\xE3\x81\x82", 3, 1},              // and after two
        {"a\xF0\x9F\x98\x80z", 4, 1},         // an emoji (4 bytes) after three of them
        {"a\xF0\x9F\x98\x80z", 5, 5},
        {"bad\xFF\xFE.bmp", 4, 4},            // invalid bytes count one by one
        {"bad\xFF\xFE.bmp", 5, 5},
        {"a\x80\x80\x80\x80", 3, 3},          // stray continuation bytes likewise
        {"a\xC3\xB6\xB6", 3, 3},              // a continuation too many after a whole "ö"
        {"a\xC3z", 2, 2},                     // a lead byte with no continuation is one byte
        {"\xE3\x81", 1, 1},                   // a sequence cut short by the end of the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::CutLength(c.text, c.max), c.kept) << '"' << c.text << "\" to " << c.max;
}

TEST(TextCut, ACountedStringOfJapaneseEndsOnAWholeCharacter)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "\xE5\x86\x99";  // "写", 3 bytes
    const std::string_view cut = win::CutText(text, 255);
    EXPECT_EQ(cut.size(), 255u) << "85 whole characters fit exactly";
    EXPECT_EQ(win::CutText("x" + text, 255).size(), 253u) << "84 of them after one ASCII letter";
}

} // namespace
