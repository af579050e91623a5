/*
 * Turns the library's colours and fonts into the values Qt draws with. System colours are looked
 * up in one mutable static table at each conversion, so a changed entry affects later conversions
 * but not results already handed out. Fonts try a bitmap face first and fall back to an outline
 * family.
 */
#include "platform/vcl/Graphics.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include <QFont>
#include <QString>

#include "platform/vcl/BitmapFaces.h"
#include "platform/vcl/QtText.h"

namespace vcl {
namespace {

// The classic Windows colour scheme, by system colour index.
std::array<TColor, 21>& SystemColors()
{
    // Entry i belongs to the constant -(i + 1), so the order must match the header: clBtnFace,
    // -16, reads entry 15. Values are 0xBBGGRR, which makes 0x800000 a dark blue.
    static std::array<TColor, 21> colors = {
        0xC0C0C0, // scroll bar
        0x808000, // desktop
        0x800000, // active caption
        0xFFFFFF, // inactive caption
        0xFFFFFF, // menu
        0xFFFFFF, // window
        0x000000, // window frame
        0x000000, // menu text
        0x000000, // window text
        0xFFFFFF, // caption text
        0xC0C0C0, // active border
        0xC0C0C0, // inactive border
        0xFFFFFF, // application work space
        0x800000, // highlight
        0xFFFFFF, // highlight text
        0xC0C0C0, // button face
        0x808080, // button shadow
        0x808080, // grey text
        0x000000, // button text
        0x000000, // inactive caption text
        0xFFFFFF, // button highlight
    };
    return colors;
}

std::string Lower(const std::string& name)
{
    std::string lower;
    // std::tolower is undefined for negative values, which a plain char above 127 can have, hence
    // the cast to unsigned char.
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The installed outline fonts that stand in for the Windows faces the forms name.
QString HostFamily(const std::string& lowerName, const std::string& name)
{
    // Keys must be lower case because the lookup uses the lowered name. A name not listed goes to
    // Qt as it was given.
    static const std::map<std::string, QString> families = {
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
    };
    auto it = families.find(lowerName);
    return it != families.end() ? it->second : ToQString(name);
}

} // namespace

TColor ColorToRGB(TColor color)
{
    if (color < 0 && color >= -21)
        return SystemColors()[static_cast<std::size_t>(-color - 1)];
    return color & 0x00FFFFFF;
}

void SetSystemColor(TColor systemColor, TColor rgb)
{
    // Values outside -1 to -21 are ignored. Masking the top byte keeps each entry a plain RGB
    // value, so one lookup is enough to resolve it.
    if (systemColor < 0 && systemColor >= -21)
        SystemColors()[static_cast<std::size_t>(-systemColor - 1)] = rgb & 0x00FFFFFF;
}

std::uint32_t ToQRgb(TColor color)
{
    TColor c = ColorToRGB(color);
    // Red and blue trade places and alpha becomes opaque: clNavy, 0x800000, gives 0xFF000080.
    return 0xFF000000u | (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

TColor FromQRgb(std::uint32_t rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

int TFont::Size() const
{
    // The default height of -11 gives 8.25, so 8 points. A positive height gives a negative size.
    return static_cast<int>(std::lround(-height_ * 72.0 / 96.0));
}

void TFont::SetSize(int points)
{
    // The negative sign selects character height: 8 points is 10.67 pixels, stored as -11.
    SetHeight(-static_cast<int>(std::lround(points * 96.0 / 72.0)));
}

void TFont::Assign(const TFont& other)
{
    // Writing the fields directly, after this check, gives one change notification for the whole
    // copy and none when nothing differs.
    if (SameAs(other))
        return;
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    style_ = other.style_;
    Changed();
}

bool TFont::SameAs(const TFont& o) const
{
    return name_ == o.name_ && height_ == o.height_ && color_ == o.color_ && style_ == o.style_;
}

QFont TFont::ToQFont() const
{
    QFont font;
    const std::string lower = Lower(name_);
    if (const std::optional<HostFont> bitmap = BitmapFace(lower, height_)) {
        font.setFamily(bitmap->family);
        font.setPixelSize(bitmap->pixelSize);
    } else {
        font.setFamily(HostFamily(lower, name_));
        // Qt needs a pixel size above zero, so height 0 becomes 1. The sign is dropped here: -11
        // and 11 both give 11 pixels.
        font.setPixelSize(std::max(1, std::abs(height_)));
    }
    font.setBold(style_.count(fsBold) != 0);
    font.setItalic(style_.count(fsItalic) != 0);
    font.setUnderline(style_.count(fsUnderline) != 0);
    font.setStrikeOut(style_.count(fsStrikeOut) != 0);
    // The font's colour is not part of a QFont, so whoever draws with the result has to set it
    // separately.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace vcl
