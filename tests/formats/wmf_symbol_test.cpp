// Text in the Symbol face: its bytes are Symbol's own code points, drawn with Standard Symbols PS
// (installed by the set-up), which has Symbol's shapes and metrics and its glyphs at those codes.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "platform/formats/WmfFonts.h"
#include "platform/formats/WmfGlyphs.h"

namespace {

using formats::wmf::Font;

TEST(WmfSymbol, SymbolTextIsDrawnWithStandardSymbolsFromItsOwnGlyphs)
{
    Font byName;
    byName.face = "Symbol";
    Font byCharSet;
    byCharSet.face = "Anything";
    byCharSet.charSet = formats::wmf::SYMBOL_CHARSET;
    for (const Font& font : {byName, byCharSet}) {
        const QFont q = formats::wmf::qtFont(font, -21, 0);
        EXPECT_TRUE(QFontInfo(q).family().startsWith("Standard Symbols PS")) << font.face;
        // Greek letters, a relation, infinity, an arrow and a set sign: all in the face itself.
        const std::string bytes = "abgpDW\xB3\xA5\xAE\xCE";
        const QString text = formats::wmf::decodeText(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), font, q);
        EXPECT_EQ(text, QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
        EXPECT_TRUE(formats::wmf::smoothGlyphs(q, 0, text).has_value()) << font.face;
    }
}

} // namespace
