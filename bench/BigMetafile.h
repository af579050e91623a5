#pragma once
// The benchmarks' large metafile: 8000 x 8000 pixels of 100,000 records, rectangles, ellipses and
// lines in one pen and brush across the whole picture.
#include "tests/formats/WmfBuilder.h"

namespace bench {

constexpr int bigMetafileSide = 8000;

inline wmfbuilder::Bytes BigMetafile()
{
    constexpr int side = bigMetafileSide;
    wmfbuilder::WmfBuilder b;
    b.placeable(0, 0, side, side, 96).setWindowOrg(0, 0).setWindowExt(side, side);
    b.createPen(0, 1, wmfbuilder::rgb(0, 0, 0)).createBrush(0, wmfbuilder::rgb(200, 220, 90)).selectObject(0).selectObject(1);
    std::uint32_t state = 1;
    auto next = [&](int range) { return int((state = state * 1664525u + 1013904223u) >> 8) % range; };
    for (int i = 0; i < 33330; ++i) {
        const int x = next(side - 200), y = next(side - 200);
        b.rectangle(x, y, x + next(200), y + next(200)).ellipse(x, y, x + next(150), y + next(150));
        b.lineTo(next(side), next(side));
    }
    return b.build();
}

} // namespace bench
