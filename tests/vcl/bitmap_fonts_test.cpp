// The bitmap faces of the Windows display, drawn from their own glyphs at the strike Windows
// picks: the advances are those of the original font files' width tables, so that captions take
// the room they took on the original display.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <QFile>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/StrikeOutlines.h"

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

// The text drawn black on white at a device pixel ratio, in logical pixels of 200 x 24.
QImage Drawn(const QFont& font, const QString& text, int ratio)
{
    QImage image(200 * ratio, 24 * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(2, 18), text);
    return image;
}

// At a scale factor of 2 the text is the text of one scale enlarged, pixel for pixel: glyphs
// and advances grow alike, where a strike drawn at its own size would be spaced out.
TEST(BitmapFonts, TextAtScaleTwoIsTheTextEnlarged)
{
    const std::pair<const char*, int> faces[] = {{"MS Sans Serif", -11}, {"MS Sans Serif", -13},
                                                 {"MS Sans Serif", -16}, {"System", -13}};
    const QString text = QStringLiteral("Bitmaps (*.BMP) Documentation");
    for (const auto& [name, height] : faces) {
        vcl::TFont font;
        font.SetName(name);
        font.SetHeight(height);
        const QImage one = Drawn(font.ToQFont(), text, 1);
        const QImage two = Drawn(font.ToQFont(), text, 2);
        int ink = 0, differing = 0;
        for (int y = 0; y < two.height(); ++y)
            for (int x = 0; x < two.width(); ++x) {
                const bool black = qGray(two.pixel(x, y)) < 128;
                ink += black;
                differing += black != (qGray(one.pixel(x / 2, y / 2)) < 128);
            }
        EXPECT_GT(ink, 400) << name << " " << height;
        EXPECT_EQ(differing, 0) << name << " " << height;
    }
}

// Bold is Windows' synthesized bold of the bitmap faces: each glyph drawn over itself one pixel
// to the right, and one pixel more advance per character.
TEST(BitmapFonts, BoldIsTheGlyphOverItselfOnePixelOn)
{
    const std::pair<const char*, int> faces[] = {{"MS Sans Serif", -11}, {"MS Sans Serif", -17}, {"System", -13}};
    const QString text = QStringLiteral("Product Name: OK");
    for (const auto& [name, height] : faces) {
        vcl::TFont font;
        font.SetName(name);
        font.SetHeight(height);
        const QFont regular = font.ToQFont();
        font.SetStyle({vcl::fsBold});
        const QFont bold = font.ToQFont();
        const std::string what = std::string(name) + " " + std::to_string(height);
        EXPECT_EQ(QFontMetrics(bold).horizontalAdvance(text), QFontMetrics(regular).horizontalAdvance(text) + text.size())
            << what;
        for (const QChar c : QStringLiteral("PeNm:OK")) {
            const QImage one = Drawn(regular, c, 1), heavy = Drawn(bold, c, 1);
            int differing = 0;
            for (int y = 0; y < one.height(); ++y)
                for (int x = 1; x < one.width(); ++x) {
                    const bool inked = qGray(one.pixel(x, y)) < 128 || qGray(one.pixel(x - 1, y)) < 128;
                    differing += inked != (qGray(heavy.pixel(x, y)) < 128);
                }
            EXPECT_EQ(differing, 0) << what << " '" << c.toLatin1() << "'";
        }
    }
}

// An accelerator's underline lies under the baseline inside the cell, across the character.
TEST(BitmapFonts, TheUnderlineIsDrawnUnderTheCharacterInsideTheCell)
{
    const std::pair<const char*, int> faces[] = {{"MS Sans Serif", -11}, {"MS Sans Serif", -16}, {"System", -13}};
    for (const auto& [name, height] : faces) {
        vcl::TFont font;
        font.SetName(name);
        font.SetHeight(height);
        const QImage plain = Drawn(font.ToQFont(), QStringLiteral("D"), 1);
        font.SetStyle({vcl::fsUnderline});
        const QImage underlined = Drawn(font.ToQFont(), QStringLiteral("D"), 1);
        const QFontMetrics metrics(font.ToQFont());
        const int baseline = 18, width = metrics.horizontalAdvance(QLatin1Char('D'));
        int lineRows = 0;
        for (int y = 0; y < plain.height(); ++y) {
            int added = 0;
            for (int x = 0; x < plain.width(); ++x)
                added += qGray(underlined.pixel(x, y)) < 128 && qGray(plain.pixel(x, y)) >= 128;
            if (added == 0)
                continue;
            EXPECT_GT(y, baseline - 1) << name << " " << height << ": a line above the baseline";
            EXPECT_LT(y, baseline + metrics.descent()) << name << " " << height << ": a line outside the cell";
            EXPECT_GE(added, width - 1) << name << " " << height;
            ++lineRows;
        }
        EXPECT_GE(lineRows, 1) << name << " " << height << ": no underline";
    }
}

// A damaged font file gives no font, never a read outside it: cut short anywhere before the end
// of its bitmap tables, or asked for a strike it does not have.
TEST(BitmapFonts, ADamagedFileGivesNoOutlines)
{
    QFile file(QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray font = file.readAll();
    EXPECT_FALSE(vcl::OutlinesOfStrike(font, 13, QStringLiteral("Whole")).isEmpty());
    EXPECT_TRUE(vcl::OutlinesOfStrike(font, 14, QStringLiteral("No such strike")).isEmpty());
    for (const qsizetype cut : {0, 5, 12, 200, 4000, 12200, 20000, 31600, 37000})
        EXPECT_TRUE(vcl::OutlinesOfStrike(font.left(cut), 13, QStringLiteral("Cut")).isEmpty()) << cut;
}

} // namespace
