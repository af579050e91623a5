#pragma once
// One bitmap strike of a TrueType file turned into a font of outlines: the set pixels become
// rectangles on the pixel grid of the strike's size. Drawn at that size without
// antialiasing it gives the strike's own pixels and advances; drawn at a whole multiple (a
// display with a scale factor of 2) it gives the same text enlarged, glyphs and advances alike,
// where the strike itself would keep its glyphs at one scale and space them out.
#include <QByteArray>
#include <QString>

namespace vcl {

// The font, named family, drawn from the strike of cellHeight pixels per em in font, in its bold
// weight when bold is set; empty when the file has no such strike or cannot be read.
QByteArray OutlinesOfStrike(const QByteArray& font, int cellHeight, const QString& family, bool bold = false);

} // namespace vcl
