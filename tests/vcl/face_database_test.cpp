// The program's font database on X11 makes the fonts of the bitmap faces' strikes itself, without
// fontconfig: each must draw every glyph exactly as the same strike registered with fontconfig
// does, with the same metrics.
#include <gtest/gtest.h>

#include <memory>

#include <QFont>
#include <QImage>
#include <QtGui/private/qfont_p.h>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qfreetypefontdatabase_p.h>
#include <qpa/qplatformfontdatabase.h>

#include "platform/vcl/FaceDatabase.h"
#include "platform/vcl/Graphics.h"

namespace {

// The engine that draws Latin text in font, through the process's font database.
QFontEngine* ProcessEngine(const QFont& font)
{
    QFontEngine* engine = QFontPrivate::get(font)->engineForScript(QChar::Script_Latin);
    if (engine && engine->type() == QFontEngine::Multi)
        engine = static_cast<QFontEngineMulti*>(engine)->engine(0);
    return engine;
}

TEST(FaceDatabase, StrikesDrawAsTheyDoThroughFontconfig)
{
    struct Case {
        const char* name;
        int height;
        bool bold;
    };
    const Case cases[] = {
        {"MS Sans Serif", -11, false}, {"MS Sans Serif", -11, true}, {"MS Sans Serif", -13, false},
        {"MS Sans Serif", -17, true},  {"System", -13, false},
    };
    const std::unique_ptr<QPlatformFontDatabase> database = vcl::MakeFaceDatabase();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.height) + (c.bold ? " bold" : ""));
        vcl::TFont font;
        font.SetName(c.name);
        font.SetHeight(c.height);
        font.SetStyle(c.bold ? vcl::TFontStyles{vcl::fsBold} : vcl::TFontStyles{});
        const QFont qt = font.ToQFont();
        QFontEngine* reference = ProcessEngine(qt);
        ASSERT_NE(reference, nullptr);
        ASSERT_EQ(reference->fontDef.families.value(0), qt.family());  // the strike, not a fallback

        QFontDef def = reference->fontDef;
        FontFile file{};
        file.fileName = QStringLiteral(":pictavo-strike/") + qt.family() + (c.bold ? QStringLiteral(" Bold") : QString());
        const std::unique_ptr<QFontEngine> ours(database->fontEngine(def, &file));
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(ours->ascent(), reference->ascent());
        EXPECT_EQ(ours->descent(), reference->descent());
        EXPECT_EQ(ours->leading(), reference->leading());
        for (char32_t ch = 0x20; ch < 0x100; ++ch) {
            const glyph_t glyph = ours->glyphIndex(ch);
            ASSERT_EQ(glyph, reference->glyphIndex(ch)) << int(ch);
            if (glyph == 0)
                continue;
            EXPECT_EQ(ours->boundingBox(glyph).xoff, reference->boundingBox(glyph).xoff) << int(ch);
            const QImage mine = ours->alphaMapForGlyph(glyph, QFixedPoint(), QTransform());
            const QImage theirs = reference->alphaMapForGlyph(glyph, QFixedPoint(), QTransform());
            EXPECT_EQ(mine, theirs) << "glyph of U+" << std::hex << int(ch);
        }
    }
}

} // namespace
