#pragma once
// The bitmap faces of the Windows display, "MS Sans Serif" and "System", from the files that
// Debian's fonts-wine ships: their bitmap strikes in TrueType files, which carry a Unicode
// character map (the .fon files of the same faces carry none, so that the font matching of the
// desktop takes them for faces without characters and draws every glyph in a fallback face).
// Each strike is registered as outlines of its pixels (platform/vcl/StrikeOutlines.h), so that a
// display with a scale factor draws the text enlarged as a whole.
// The strikes are registered together: by the program's own font database where the toolkit
// runs on it (FaceDatabase.h), otherwise with the process when the first font is made.
#include <optional>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>

namespace vcl {

struct HostFont {
    QString family;
    int pixelSize;  // Qt's pixel size: the cell height of the strike
};

// The strike that Windows picks for a font height of the class library (negative: the character
// height; positive: the cell height, internal leading included), or nothing when lowerName is not
// a bitmap face or its file is missing.
std::optional<HostFont> BitmapFace(std::string_view lowerName, int height);

// Draws the outlines of every strike ahead of the first font, which then only registers them: for
// a second thread while the toolkit starts. Safe to call from any thread.
void PrepareBitmapFaces();

// One strike's outline font in one weight, with what the font database needs to know of it.
struct StrikeFont {
    QString family;     // as BitmapFace() names it
    int cellHeight;     // the strike's pixel size, at which its outlines lie on the pixel grid
    bool bold;
    QByteArray font;    // empty when the strike could not be drawn
    bool fixedPitch;
    QString foundry;
    std::vector<int> writingSystems;  // QFontDatabase::WritingSystem values it covers
};

// Every strike of every face, the regular weight of each before its bold one, built once.
const std::vector<StrikeFont>& StrikeFonts();

// Called by a font database that registers the strike fonts itself, before the first font is
// made: BitmapFace() then registers nothing with the process.
void LeaveStrikesToFontDatabase();

} // namespace vcl
