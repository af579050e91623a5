#pragma once
// What parsing keeps of a metafile: its bytes, the list of its records, and the frame that a
// player maps onto its target.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QRectF>

#include "platform/formats/Wmf.h"
#include "platform/formats/WmfRecordIndex.h"
#include "platform/formats/WmfRecords.h"

namespace formats {

struct WmfPicture::Data {
    std::vector<std::uint8_t> bytes;
    std::vector<wmf::Record> records;  // up to and without META_EOF
    // In logical units: the window that fills the picture (placeable bounding box, the window
    // the records set, or the extent of what they draw).
    QRectF frame;
    std::vector<QImage> bitmaps;  // of the records that carry one, decoded once
    bool readsDestination = false;  // see WmfPicture::readsDestination
    std::shared_ptr<const wmf::RecordIndex> index;  // at the natural size, when worth one
    std::string damage;  // see WmfPicture::damage
    std::uint64_t pixelsToFill = std::numeric_limits<std::uint64_t>::max();  // the parse's Limits::pixelsToFill, for its bitmaps

    void noteDamage(std::string note)
    {
        if (damage.empty())
            damage = std::move(note);
    }

    wmf::Params params(const wmf::Record& record) const
    {
        return wmf::Params(std::span(bytes).subspan(record.offset, 2 * std::size_t(record.words)));
    }
};

} // namespace formats
