#pragma once
// A PNG encoder for pictavo-render's output, which for a large drawing costs more than drawing
// it: the rows are filtered and compressed in bands on the worker pool, and the bands' streams
// joined into the one zlib stream that a PNG holds, as pigz joins its blocks.
#include <cstdint>
#include <vector>

#include <QImage>

// The PNG file for image, or an empty vector when memory runs out. A palette image is written
// with its palette (at 1, 2, 4 or 8 bits a pixel), or as grey when it holds more than 16 greys
// and nothing else; an image with pixels that are not opaque as RGBA, any other as RGB. The
// image's dots per metre go into the file.
std::vector<std::uint8_t> EncodePng(const QImage& image);
