#include "platform/vcl/FaceDatabase.h"

#include <QtGui/private/qfontconfigdatabase_p.h>
#include <QtGui/private/qfontengine_ft_p.h>

#include "platform/vcl/BitmapFaces.h"

namespace vcl {
namespace {

// The name a strike's font goes by in the handles of the database and the toolkit's cache of faces.
QString FontName(const StrikeFont& font)
{
    return QStringLiteral(":pictavo-strike/") + font.family + (font.bold ? QStringLiteral(" Bold") : QString());
}

class FaceDatabase : public QFontconfigDatabase {
public:
    void populateFontDatabase() override
    {
        QFontconfigDatabase::populateFontDatabase();
        for (const StrikeFont& font : StrikeFonts()) {
            if (font.font.isEmpty())
                continue;
            QSupportedWritingSystems systems;
            for (const int system : font.writingSystems)
                systems.setSupported(QFontDatabase::WritingSystem(system));
            // The handle is the fontconfig database's own kind, which it deletes when it drops
            // its fonts.
            auto* handle = new FontFile();  // Qt 6.8 adds a member, which stays empty
            handle->fileName = FontName(font);
            handle->indexValue = 0;
            registerFont(font.family, font.bold ? QStringLiteral("Bold") : QStringLiteral("Regular"), font.foundry,
                         font.bold ? QFont::Bold : QFont::Normal, QFont::StyleNormal, QFont::Unstretched,
                         /*antialiased*/ true, /*scalable*/ true, 0, font.fixedPitch, systems, handle);
        }
    }

    QFontEngine* fontEngine(const QFontDef& def, void* handle) override
    {
        const StrikeFont* font = handle ? Strike(static_cast<FontFile*>(handle)->fileName) : nullptr;
        if (!font)
            return QFontconfigDatabase::fontEngine(def, handle);
        // What the fontconfig database would settle on for these fonts, whose glyphs are
        // rectangles on the pixel grid: hinting as asked (in full unless asked otherwise), and
        // no antialiasing when the font asks for none. At the strike's own size or a whole
        // multiple of it, every point of an outline already lies on the grid and hinting would
        // move nothing; it is left out there, as the hinter (these fonts carry no instructions,
        // so FreeType's automatic one) first studies the whole face and then each glyph.
        auto* engine = new QFontEngineFT(def);
        const int pixels = int(def.pixelSize);
        if (pixels > 0 && def.pixelSize == pixels && pixels % font->cellHeight == 0) {
            engine->setDefaultHintStyle(QFontEngine::HintNone);
        } else {
            switch (QFont::HintingPreference(def.hintingPreference)) {
            case QFont::PreferNoHinting: engine->setDefaultHintStyle(QFontEngine::HintNone); break;
            case QFont::PreferVerticalHinting: engine->setDefaultHintStyle(QFontEngine::HintLight); break;
            default: engine->setDefaultHintStyle(QFontEngine::HintFull); break;
            }
        }
        const bool antialias = !(def.styleStrategy & QFont::NoAntialias);
        // A face from memory goes by an identifier instead of a file name; the toolkit keeps one
        // face for each, shared by the engines of every size.
        QFontEngine::FaceId id;
        id.uuid = FontName(*font).toUtf8();
        id.index = 0;
        if (!engine->init(id, antialias, antialias ? QFontEngine::Format_A8 : QFontEngine::Format_Mono, font->font)
            || engine->invalid()) {
            delete engine;
            return nullptr;
        }
        return engine;
    }

private:
    static const StrikeFont* Strike(const QString& name)
    {
        for (const StrikeFont& font : StrikeFonts())
            if (FontName(font) == name)
                return &font;
        return nullptr;
    }
};

} // namespace

std::unique_ptr<QPlatformFontDatabase> MakeFaceDatabase()
{
    return std::make_unique<FaceDatabase>();
}

} // namespace vcl
