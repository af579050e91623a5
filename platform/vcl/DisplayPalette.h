#pragma once
// The colours the program draws with on a display of 256 colours, and the nearest of them for any
// colour: what a 256-colour Windows display does for a solid colour.

#include <cstdint>
#include <vector>

#include <QRgb>

namespace vcl {

// The colours to ask the display for: the 16 VGA colours first, then the rest of a 5 x 5 x 5
// colour cube that holds them.
std::vector<QRgb> DisplayPaletteColours();

class DisplayPalette {
public:
    // colours[i] is drawn with the display's pixel value pixels[i]; both lists have one entry a
    // colour and at least one entry.
    DisplayPalette(std::vector<QRgb> colours, std::vector<std::uint8_t> pixels);

    // The pixel value of the colour nearest to rgb (its alpha ignored); exact for every colour of
    // the palette.
    std::uint8_t Pixel(QRgb rgb);

    // Pixel() of each of count colours, into out.
    void Convert(const QRgb* in, std::uint8_t* out, int count);

    std::size_t Size() const { return colours_.size(); }

private:
    std::vector<QRgb> colours_;
    std::vector<std::uint8_t> pixels_;
    // The nearest entry for each colour cell of 6 bits a channel, found on first use.
    std::vector<std::int16_t> nearest_;
};

} // namespace vcl
