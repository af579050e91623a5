// The bitmap faces of the Windows display, drawn from their own glyphs at the strike Windows
// picks: the advances are those of the original font files' width tables, so that captions take
// the room they took on the original display.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include "platform/vcl/Graphics.h"

namespace {

// The families of the faces that draw text in font.
std::set<std::string> DrawingFamilies(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::set<std::string> families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families.insert(run.rawFont().familyName().toStdString());
    return families;
}

TEST(BitmapFonts, CaptionsTakeTheWidthsOfTheOriginalFaces)
{
    struct Case {
        const char* name;
        int height;
        int cellHeight;  // the strike's height, internal leading included
        int noHints, lastDir, ok;  // "No Hints", "Last Dir.", "OK" in pixels
    };
    const Case cases[] = {
        {"System", -13, 16, 56, 55, 19},
        {"MS Sans Serif", -11, 13, 41, 39, 15},  // 8 points at 96 per inch
        {"MS Sans Serif", -13, 16, 51, 48, 18},  // 10 points
        {"MS Sans Serif", -16, 20, 61, 59, 22},  // 12 points
        {"MS Sans Serif", -17, 20, 61, 59, 22},  // the nearest strike
        {"ms sans serif", 16, 16, 51, 48, 18},   // a positive height gives the cell height
    };
    for (const Case& c : cases) {
        vcl::TFont font;
        font.SetName(c.name);
        font.SetHeight(c.height);
        const QFont q = font.ToQFont();
        const QFontMetrics metrics(q);
        const std::string what = std::string(c.name) + " " + std::to_string(c.height);
        EXPECT_EQ(DrawingFamilies(q, "No Hints Last Dir. OK"), std::set<std::string>{q.family().toStdString()})
            << what << ": no glyph from a fallback face";
        EXPECT_EQ(metrics.height(), c.cellHeight) << what;
        EXPECT_EQ(metrics.horizontalAdvance("No Hints"), c.noHints) << what;
        EXPECT_EQ(metrics.horizontalAdvance("Last Dir."), c.lastDir) << what;
        EXPECT_EQ(metrics.horizontalAdvance("OK"), c.ok) << what;
    }
}

} // namespace
