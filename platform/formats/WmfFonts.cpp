#include "platform/formats/WmfFonts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringDecoder>

#include "platform/formats/WmfGlyphs.h"

namespace formats::wmf {

namespace {

// Compared with the family after it is shifted down by four bits, and with the pitch in the low
// two bits.
constexpr int FF_ROMAN = 1, FF_MODERN = 3, FIXED_PITCH = 1;

// Matches substrings; only the face is lowered, so the names must be given in lower case.
bool faceContains(const std::string& face, std::initializer_list<std::string_view> names)
{
    std::string lower(face);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return lower.find(n) != std::string::npos; });
}

bool isSymbolFace(const Font& font) { return font.charSet == SYMBOL_CHARSET || faceContains(font.face, {"symbol"}); }

// The Symbol face's characters 0x20 to 0xFF in Unicode; blanks where it has none.
constexpr std::u16string_view symbolChars =
    u" !∀#∃%&∋()∗+,−./0123456789:;<=>?"
    u"≅ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ[∴]⊥_"
    u"‾αβχδεφγηιϕκλμνοπθρστυϖωξψζ{|}∼ "
    u"                                "
    u"€ϒ′≤⁄∞ƒ♣♦♥♠↔←↑→↓°±″≥×∝∂•÷≠≡≈…⏐⎯↵"
    u"ℵℑℜ℘⊗⊕∅∩∪⊃⊇⊄⊂⊆∈∉∠∇®©™∏√⋅¬∧∨⇔⇐⇑⇒⇓"
    u"◊〈®©™∑⎛⎜⎝⎡⎢⎣⎧⎨⎩⎪ 〉∫⌠⎮⌡⎞⎟⎠⎤⎥⎦⎫⎬⎭ ";
// decodeText indexes with byte - 0x20, up to 223 for 0xFF, so each sign must be a single UTF-16
// unit.
static_assert(symbolChars.size() == 0x100 - 0x20);

const char* encodingFor(int charSet)
{
    switch (charSet) {
    case 128: return "Shift_JIS";
    case 129: return "windows-949";
    case 134: return "GBK";
    case 136: return "Big5";
    case 161: return "windows-1253";
    case 162: return "windows-1254";
    case 177: return "windows-1255";
    case 178: return "windows-1256";
    case 186: return "windows-1257";
    case 204: return "windows-1251";
    case 238: return "windows-1250";
    case 255: return "IBM437";
    default: return "windows-1252";
    }
}

// Cell height (ascent + descent) per pixel of character height, for the cell-height form.
double cellPerEm(const QFont& font)
{
    QFont probe(font);
    // A large probe keeps rounded metrics from skewing the ratio.
    probe.setPixelSize(256);
    QFontMetricsF metrics(probe);
    double cell = metrics.ascent() + metrics.descent();
    return cell > 0 ? cell / 256 : 1;
}

// Symbol's text is drawn with Standard Symbols PS, which has Symbol's shapes and metrics and,
// like Symbol, its glyphs at the bytes' own codes, where it is installed, at the sizes whose
// glyphs are our own (the painter culls a larger one by metrics that its ink passes, and a tile
// beside it lost that part); else its characters are decoded to Unicode, and a Times-like face
// (and the toolkit's fallback for the signs it lacks) draws them the way Symbol looks.
const QString standardSymbols = QStringLiteral("Standard Symbols PS");

bool standardSymbolsInstalled()
{
    static const bool installed = QFontDatabase::hasFamily(standardSymbols);
    return installed;
}

} // namespace

QString familyFor(const Font& font)
{
    if (faceContains(font.face, {"courier", "mono", "consolas", "fixedsys", "terminal", "lucida console"}))
        return "Liberation Mono";
    if (faceContains(font.face, {"times", "roman", "tms rmn", "ms serif", "georgia", "garamond", "bookman", "century", "palatino"}))
        return "Liberation Serif";
    if (faceContains(font.face, {"arial", "helvetica", "swiss", "sans", "verdana", "tahoma", "helv", "system", "calibri"}))
        return "Liberation Sans";
    if (isSymbolFace(font))
        return standardSymbolsInstalled() ? standardSymbols : QStringLiteral("Liberation Serif");
    int family = font.pitchAndFamily >> 4;
    if (family == FF_MODERN || (font.pitchAndFamily & 3) == FIXED_PITCH)
        return "Liberation Mono";
    if (family == FF_ROMAN)
        return "Liberation Serif";
    return "Liberation Sans";
}

QFont qtFont(const Font& font, double pixelHeight, double pixelWidth)
{
    QFont q(familyFor(font));
    q.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    q.setHintingPreference(QFont::PreferFullHinting);
    q.setKerning(false);
    q.setWeight(QFont::Weight(std::clamp(font.weight == 0 ? 400 : font.weight, 1, 1000)));
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    q.setStrikeOut(font.strikeOut);
    // Height 0 asks for the default size, a cell of about 16 pixels on a 96 dpi screen; other
    // heights are cut to whole pixels, as the screen's font engine takes them.
    double height = pixelHeight == 0 ? 16 : std::trunc(pixelHeight);
    double em = height < 0 ? -height : height / cellPerEm(q);
    if (q.family() == standardSymbols && em > maxSmoothedPixelsPerEm) {
        q.setFamily(QStringLiteral("Liberation Serif"));
        em = height < 0 ? -height : height / cellPerEm(q);
    }
    q.setPixelSize(std::max(1, int(std::lround(std::min(em, 16384.0)))));
    if (pixelWidth != 0) {
        QFontMetricsF metrics(q);
        double natural = metrics.averageCharWidth();
        if (natural > 0)
            q.setStretch(std::clamp(int(std::lround(100 * std::abs(pixelWidth) / natural)), 1, 4000));
    }
    return q;
}

SizedFont sizedFont(const Font& font, double pixelHeight, double pixelWidth)
{
    using Key = std::tuple<std::string, double, double, int, bool, bool, bool, int, int>;
    thread_local std::map<Key, SizedFont> sized;
    Key key(font.face, pixelHeight, pixelWidth, font.weight, font.italic, font.underline, font.strikeOut,
            font.charSet, font.pitchAndFamily);
    if (auto found = sized.find(key); found != sized.end())
        return found->second;
    constexpr std::size_t maxFonts = 256;
    if (sized.size() >= maxFonts)
        sized.clear();
    SizedFont made{qtFont(font, pixelHeight, pixelWidth)};
    QFontMetricsF metrics(made.font);
    made.ascent = metrics.ascent();
    made.descent = metrics.descent();
    return sized.emplace(key, made).first->second;
}

QString decodeText(std::span<const std::uint8_t> bytes, const Font& font, const QFont& drawn)
{
    if (isSymbolFace(font)) {
        const bool ownCodes = drawn.family() == standardSymbols;
        QString text;
        text.reserve(qsizetype(bytes.size()));
        for (std::uint8_t b : bytes)
            text.append(b < 0x20 ? QChar(u' ') : ownCodes ? QChar(b) : QChar(symbolChars[b - 0x20]));
        return text;
    }
    // Opening a decoder takes the converters' lock: each thread keeps the ones it opened.
    thread_local std::map<int, QStringDecoder> decoders;
    auto open = decoders.find(font.charSet);
    if (open == decoders.end())
        open = decoders.emplace(font.charSet, QStringDecoder(encodingFor(font.charSet))).first;
    QStringDecoder& decoder = open->second;
    decoder.resetState();
    auto chars = reinterpret_cast<const char*>(bytes.data());
    if (!decoder.isValid())
        return QString::fromLatin1(chars, qsizetype(bytes.size()));
    return decoder.decode(QByteArrayView(chars, qsizetype(bytes.size())));
}

} // namespace formats::wmf
