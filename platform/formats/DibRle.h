#pragma once
// BI_RLE8 and BI_RLE4 bits into an ARGB32 picture, or their indices into an Indexed8 one.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QImage>

#include "platform/formats/DibHeader.h"
#include "platform/formats/DibPalette.h"
#include "platform/formats/ErrorOr.h"

namespace formats {

// Where the codes move into every rowsApart-th row, as checkRle finds them: decodeRle paints
// bands of rows from there on several threads. One code may move past many such rows (a delta,
// the end of the bitmap): they share its entry, so that what is kept grows with the codes, not
// with the picture's height.
struct RleRowStarts {
    struct Start {
        std::size_t pos = 0;  // of the code that moves into the row
        int x = 0;            // where it moves from (rows from the bottom)
        int y = 0;
    };
    static constexpr int rowsApart = 64;
    // The start of row index * rowsApart.
    const Start& at(std::size_t index) const;
    // Rows first * rowsApart up to the next entry's start from start.
    void add(std::size_t first, const Start& start) { entries.push_back({first, start}); }

    struct Entry {
        std::size_t first;
        Start start;
    };
    std::vector<Entry> entries{{0, {}}};  // the first row starts with the data
};

// Plays the codes of data onto image (header.width x header.height, bottom-up). Pixels that
// deltas and early end-of-line or end-of-bitmap codes skip keep the colour of palette index 0,
// as in a bitmap that Windows decodes into zeroed memory. Data that ends before the picture is
// done (before its end-of-bitmap code, or inside a run) gives the picture decoded so far, as
// GDI draws it. Pixels that fall into a row's padding are dropped; a code that would draw past
// the padding or above the top row is an error.
// The error that decodeRle would give for data, found without a picture: a decoder checks the
// codes before it allocates the picture they fill. No data at all is an error too (GDI draws
// nothing of such a bitmap); data that stops early sets damage to what the picture lacks. rows
// is set for decodeRle.
std::optional<Error> checkRle(const DibHeader& header, std::span<const std::uint8_t> data, std::string& damage,
                              RleRowStarts& rows);

// pixelsToFill: as Limits::pixelsToFill, from the bottom row, the first that RLE stores.
std::optional<Error> decodeRle(const DibHeader& header, const DibPalette& palette, std::span<const std::uint8_t> data,
                               QImage& image, std::uint64_t pixelsToFill, const RleRowStarts& rows);

} // namespace formats
