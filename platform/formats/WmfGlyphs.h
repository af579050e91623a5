#pragma once
// Smoothed glyphs as the screen's font engine renders them: the face's own file through FreeType,
// hinted, in 256 levels of grey, each glyph placed at a whole-pixel pen position by its bitmap's
// own offset from its origin, and advanced by its hinted advance. The painter's grey text places
// its glyph images by their metrics instead, a pixel lower or to the side of where the screen
// puts some of them.
#include <optional>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

namespace formats::wmf {

struct SmoothGlyph {
    QPoint topLeft;   // of the coverage, from the glyph's origin on the baseline (turned with it)
    QImage coverage;  // Format_Alpha8; null for a glyph with no ink
};

// The rows of a font's underline and strike-out, from the baseline down.
struct TextLines {
    int underlineTop = 0, underlineRows = 1;
    int strikeOutTop = 0, strikeOutRows = 1;
};

// A smoothed text's advances (whole pixels, one for each character) and lines.
struct SmoothRun {
    std::vector<int> advances;
    TextLines lines;
};

// Text larger than this many pixels an em is left to the painter, which fills it from its
// outlines rather than keeping a glyph's whole image.
constexpr int maxSmoothedPixelsPerEm = 1024;

// The lines of font's face at its size; nothing when the face has no file of its own.
std::optional<TextLines> textLines(const QFont& font);

// How text in font is smoothed; nothing when the face's table of sizes asks for sharp text at the
// font's size, when the face has no file of its own at the font's weight and slant, or when it
// lacks one of the characters: the painter then draws the text sharp, borrowing what the face
// lacks from others. averageWidth, when not 0, is the average character width in pixels that the
// face is scaled across to.
std::optional<SmoothRun> smoothGlyphs(const QFont& font, double averageWidth, const QString& text);

// The image of one character of such a text, turned by escapement (tenths of a degree,
// counter-clockwise). One at a time, so that a long text holds no more images than the cache.
std::optional<SmoothGlyph> smoothGlyph(const QFont& font, double averageWidth, int escapement, QChar c);

} // namespace formats::wmf
