// The player's text records.
#include "platform/formats/WmfPlayer.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QGuiApplication>

#include "platform/formats/WmfFonts.h"

namespace formats::wmf {

const QFont& Player::currentFont()
{
    if (!font_) {
        spend(workPerFont);
        double height = dc_.font.height * std::abs(dc_.mapping.scaleY());
        double width = dc_.font.width * std::abs(dc_.mapping.scaleX());
        font_ = sizedFont(dc_.font, std::clamp(height, -16384.0, 16384.0), std::clamp(width, -16384.0, 16384.0));
    }
    return font_->font;
}

void Player::textOut(const Params& p)
{
    // Parameters: count, the string (padded to a word), y, x.
    std::size_t count = p.u16(0);
    std::size_t after = 1 + (count + 1) / 2;
    auto text = p.from(1);
    drawText(QPointF(p.i16(after + 1), p.i16(after)), text.first(std::min(count, text.size())), nullptr, 0, 0, QRectF());
}

void Player::extTextOut(const Params& p)
{
    // Parameters: y, x, count, options, the rectangle when the options use one, the string
    // (padded to a word), and optionally one advance per byte.
    std::size_t count = p.u16(2);
    int options = p.u16(3);
    bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
    std::size_t textWord = hasRect ? 8 : 4;
    QRectF rect = hasRect ? deviceRect(p.i16(4), p.i16(5), p.i16(6), p.i16(7)) : QRectF();
    std::size_t dxWord = textWord + (count + 1) / 2;
    auto text = p.from(textWord);
    drawText(QPointF(p.i16(1), p.i16(0)), text.first(std::min(count, text.size())), p.has(dxWord + count) ? &p : nullptr,
             dxWord, hasRect ? options : 0, rect);
}

void Player::drawText(QPointF logicalPoint, std::span<const std::uint8_t> bytes, const Params* dx, std::size_t dxWord,
                      int options, const QRectF& rect)
{
    QColor background(dc_.resolve(dc_.bkColor));
    // Fonts need a GUI application; a program without one (a command-line tool) would abort in
    // Qt. Its pictures are drawn without their text.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if ((options & ETO_OPAQUE) && admit(rect))
            painter_->fillRect(rect, background);
        return;
    }
    const QFont& font = currentFont();
    const double fontAscent = font_->ascent, fontDescent = font_->descent;
    QString text = decodeText(bytes, dc_.font, font);
    bool updateCp = dc_.textAlign & TA_UPDATECP;
    QPointF logical = updateCp ? dc_.position : logicalPoint;
    QPointF ref = toDevice(int(logical.x()), int(logical.y()));
    double sx = std::abs(dc_.mapping.scaleX());

    // Text at the sizes its face smooths is drawn from the face's own glyphs, with their advances;
    // the rest by the painter, sharp.
    const double averageWidth = dc_.font.width * sx;
    auto smooth = smoothGlyphs(font, averageWidth, text);
    // The painter's metrics, for text it draws itself.
    std::optional<QFontMetricsF> sharp;
    if (!smooth)
        sharp.emplace(font);

    // Advances: the record's own when it has one per character, else the font's plus the extra
    // spacing that SetTextCharacterExtra and SetTextJustification ask for.
    bool ownAdvances = dx && std::size_t(text.size()) == bytes.size();  // not for double-byte text
    bool perChar = ownAdvances || dc_.charExtra != 0 || dc_.breakCount > 0 || smooth;
    std::vector<double> advances(std::size_t(text.size()));
    double breakExtra = dc_.breakCount > 0 ? dc_.breakExtra * sx / dc_.breakCount : 0;
    double total = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        double natural = smooth ? smooth->advances[std::size_t(i)] : sharp->horizontalAdvance(text[i]);
        double a = ownAdvances ? std::abs(dx->i16(dxWord + std::size_t(i)) * sx)
                               : natural + dc_.charExtra * sx + (text[i] == u' ' ? breakExtra : 0);
        advances[std::size_t(i)] = a;
        total += a;
    }
    if (!perChar)
        total = sharp->horizontalAdvance(text);

    int horizontal = dc_.textAlign & TA_HORIZONTAL_MASK, vertical = dc_.textAlign & TA_VERTICAL_MASK;
    double x0 = horizontal == TA_CENTER ? -total / 2 : horizontal == TA_RIGHT ? -total : 0;
    // The cell in whole pixels above and below the baseline.
    double ascent = std::round(fontAscent), descent = std::round(fontDescent);
    double baseline = vertical == TA_BASELINE ? 0 : vertical == TA_BOTTOM ? -descent : ascent;
    QRectF box(x0, baseline - ascent, total, ascent + descent);
    double angle = dc_.font.escapement / 10.0;
    QTransform place = QTransform::fromTranslate(ref.x(), ref.y()).rotate(-angle);

    if (updateCp && horizontal != TA_CENTER)
        dc_.position.rx() += (horizontal == TA_RIGHT ? -total : total) / (sx == 0 ? 1 : sx);

    QRectF bounds = place.mapRect(box);
    if (options & ETO_CLIPPED)
        bounds = bounds.intersected(rect);
    if (options & ETO_OPAQUE)
        bounds = bounds.united(rect);
    if (indexing_) {
        // Glyphs reach past their cell (italics, accents, the lines): as far as the smoothed
        // glyphs are looked for around a part.
        const double reach = std::min(1e6, 2 * std::max<double>(font.pixelSize(), fontAscent + fontDescent) + 8 * std::abs(averageWidth) + 2);
        QRectF ink = place.mapRect(box).adjusted(-reach, -reach, reach, reach);
        if (options & ETO_CLIPPED)
            ink = ink.intersected(rect);
        indexing_->note(options & ETO_OPAQUE ? ink.united(rect) : ink);
    }
    if (!admit(bounds, std::uint64_t(text.size())))
        return;

    QRgb color = dc_.resolve(dc_.textColor);
    // Smoothed text with nothing beneath it or across it goes straight into the picture's pixels:
    // saving and restoring the painter's state for each text took longer than its glyphs, and on
    // several threads at once longer still (the state's pens and brushes share their data).
    const bool plain = !(options & ETO_OPAQUE) && !(dc_.bkMode == OPAQUE && !text.isEmpty()) && !dc_.font.underline
                       && !dc_.font.strikeOut;
    if (smooth && surface_ && plain) {
        drawSmoothed(text, advances, averageWidth, ref, QPointF(x0, baseline), color, options & ETO_CLIPPED ? &rect : nullptr);
        return;
    }
    painter_->save();
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->setBackgroundMode(Qt::TransparentMode);
    if (options & ETO_OPAQUE)
        painter_->fillRect(rect, background);
    if (options & ETO_CLIPPED)
        painter_->setClipRect(rect, Qt::IntersectClip);
    painter_->setTransform(place, true);
    if (dc_.bkMode == OPAQUE && !text.isEmpty())
        painter_->fillRect(box, background);
    if (smooth && surface_) {
        drawSmoothed(text, advances, averageWidth, ref, QPointF(x0, baseline), color, options & ETO_CLIPPED ? &rect : nullptr);
        drawTextLines(smooth->lines, x0, total, baseline, color);
    } else {
        // Upright text's lines are drawn as the smoothed text's are; rotated text's by the painter.
        auto lines = dc_.font.escapement == 0 && (dc_.font.underline || dc_.font.strikeOut) ? textLines(font) : std::nullopt;
        QFont glyphFont = font;
        if (lines) {
            glyphFont.setUnderline(false);
            glyphFont.setStrikeOut(false);
        }
        painter_->setFont(glyphFont);
        painter_->setPen(QColor(color));
        if (perChar) {
            double x = x0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                painter_->drawText(QPointF(x, baseline), QString(text[i]));
                x += advances[std::size_t(i)];
            }
        } else {
            painter_->drawText(QPointF(x0, baseline), text);
        }
        if (lines)
            drawTextLines(*lines, x0, total, baseline, color);
    }
    painter_->restore();
}

void Player::drawSmoothed(const QString& text, const std::vector<double>& advances, double averageWidth, QPointF ref,
                          QPointF start, QRgb color, const QRectF* clip)
{
    QRect within = surface_->clipBounds();
    if (clip)
        within &= clip->toRect();
    // Along the baseline and down from it, on the device, for text turned counter-clockwise.
    double radians = dc_.font.escapement / 10.0 * M_PI / 180;
    QPointF along(std::cos(radians), -std::sin(radians)), down(std::sin(radians), std::cos(radians));
    QPoint first = (ref + along * start.x() + down * start.y()).toPoint();
    // Glyphs whose origin is further than this from where they may draw have no ink there.
    int reach = int(std::min(1e6, 2 * currentFont().pixelSize() + 8 * std::abs(averageWidth) + 2));
    QRect near = within.adjusted(-reach, -reach, reach, reach);
    double x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QPoint origin = first + (along * x).toPoint();
        x += advances[std::size_t(i)];
        if (!near.contains(origin) || text[i].isSpace())
            continue;
        auto glyph = smoothGlyph(currentFont(), averageWidth, dc_.font.escapement, text[i]);
        if (glyph && !glyph->coverage.isNull())
            surface_->smoothText(glyph->topLeft + origin, glyph->coverage, color, within);
    }
}

void Player::drawTextLines(const TextLines& lines, double x0, double total, double baseline, QRgb color)
{
    int left = int(std::lround(x0)), right = int(std::lround(x0 + total)), y = int(std::lround(baseline));
    if (dc_.font.underline)
        painter_->fillRect(QRect(left, y + lines.underlineTop, right - left, lines.underlineRows), QColor(color));
    if (dc_.font.strikeOut)
        painter_->fillRect(QRect(left, y + lines.strikeOutTop, right - left, lines.strikeOutRows), QColor(color));
}

} // namespace formats::wmf
