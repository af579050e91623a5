#pragma once
// Where each drawing record of a metafile draws at one size, so that a part of the picture (a
// tile) plays the records that set the state and only the drawings that reach it, in their
// order, with the pixels of a whole playback.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace formats::wmf {

struct Record;

class RecordIndex {
public:
    // Filled by a playback that draws nothing, one record after the other: the records whose
    // drawings it noted bounds for go into a grid over the picture, the others (the state, and
    // drawings it could not bound) are played for every part.
    class Builder;

    // The numbers of the records to play for area (device pixels of the picture at size()),
    // ascending.
    std::vector<std::uint32_t> recordsFor(const QRect& area) const;
    // The current position that record number index starts from, when it reads it.
    std::optional<QPointF> positionBefore(std::uint32_t index) const;

    QSize size() const { return size_; }
    std::uint64_t bytes() const;

    // Whether a picture of this size and so many records gains from an index: smaller ones are
    // drawn in a tile or two, where playing every record costs little more.
    static bool worthIndexing(QSize size, std::size_t records);

private:
    RecordIndex() = default;
    QRect cellsOf(const QRectF& bounds) const;

    QSize size_;
    int cell_ = 0;  // side of a grid cell, in pixels
    QSize grid_;
    std::vector<std::uint32_t> always_;      // played for every part, ascending
    std::vector<std::uint32_t> cellStart_;   // where each cell's records begin in cellEntries_
    std::vector<std::uint32_t> cellEntries_; // each cell's drawings, ascending
    std::vector<std::pair<std::uint32_t, QPointF>> positions_;  // ascending by record
};

class RecordIndex::Builder {
public:
    explicit Builder(QSize size, std::size_t records);
    // Before record number index is played; position is the device context's current
    // position then (in logical units).
    void begin(std::size_t index, const Record& record, QPointF position);
    // Where the current record may draw, in device pixels; a record may note several.
    void note(const QRectF& bounds);
    // For a line: that it draws only within margin of the segment from a to b, which may cross
    // the whole picture without touching most of it. A record that notes segments is placed by
    // them alone.
    void noteSegment(QPointF a, QPointF b, double margin);
    RecordIndex finish();

private:
    void end();

    RecordIndex built_;
    std::vector<std::pair<std::uint32_t, QRect>> drawings_;  // and the cells each covers
    std::uint32_t current_ = 0;
    bool started_ = false, drawing_ = false;
    std::optional<QRectF> noted_;
    std::vector<QRect> segmentCells_;  // of the current record's segments
};

} // namespace formats::wmf
