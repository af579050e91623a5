#include "platform/formats/WmfRecordIndex.h"

#include <algorithm>
#include <cmath>

#include "platform/formats/WmfRecords.h"

namespace formats::wmf {

namespace {

// Cells of 128 pixels: a 512-pixel tile gathers sixteen short lists; a picture past 256 cells a
// side gets larger ones, so that the grid stays small beside the records.
constexpr int smallestCell = 128;
constexpr int maxCellsASide = 256;
// A drawing over more cells than this is played for every part: listing it in each would cost
// more than the player's own test of its bounds against the part.
constexpr std::int64_t maxCellsADrawing = 64;

// Records that only draw: what they leave behind is pixels, and the current position that a line
// or text moves on to, which the index gives back to the next record that reads it.
bool onlyDraws(std::uint16_t function)
{
    switch (function) {
    case META_LINETO:
    case META_POLYLINE:
    case META_POLYGON:
    case META_POLYPOLYGON:
    case META_RECTANGLE:
    case META_ROUNDRECT:
    case META_ELLIPSE:
    case META_ARC:
    case META_CHORD:
    case META_PIE:
    case META_SETPIXEL:
    case META_TEXTOUT:
    case META_EXTTEXTOUT:
    case META_PATBLT:
    case META_BITBLT:
    case META_STRETCHBLT:
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB:
    case META_SETDIBTODEV:
    case META_FILLREGION:
    case META_PAINTREGION:
    case META_INVERTREGION:
    case META_FRAMEREGION:
        return true;
    default: return false;
    }
}

bool readsPosition(std::uint16_t function)
{
    return function == META_LINETO || function == META_TEXTOUT || function == META_EXTTEXTOUT;
}

} // namespace

bool RecordIndex::worthIndexing(QSize size, std::size_t records)
{
    return records >= 256 && std::int64_t(size.width()) * size.height() > 1024 * 1024;
}

RecordIndex::Builder::Builder(QSize size, std::size_t records)
{
    built_.size_ = size;
    const int longer = std::max({size.width(), size.height(), 1});
    built_.cell_ = std::max(smallestCell, (longer + maxCellsASide - 1) / maxCellsASide);
    built_.grid_ = QSize((size.width() + built_.cell_ - 1) / built_.cell_, (size.height() + built_.cell_ - 1) / built_.cell_);
    drawings_.reserve(records);
}

void RecordIndex::Builder::begin(std::size_t index, const Record& record, QPointF position)
{
    end();
    current_ = std::uint32_t(index);
    started_ = true;
    drawing_ = record.wellFormed && onlyDraws(record.function);
    noted_.reset();
    segmentCells_.clear();
    if (drawing_ && readsPosition(record.function))
        built_.positions_.emplace_back(current_, position);
}

void RecordIndex::Builder::note(const QRectF& bounds)
{
    if (!drawing_)
        return;
    noted_ = noted_ ? noted_->united(bounds) : bounds;
}

void RecordIndex::Builder::noteSegment(QPointF a, QPointF b, double margin)
{
    if (!drawing_)
        return;
    if (a.x() > b.x())
        std::swap(a, b);
    // Column by column of cells: the rows the segment passes through there, margin out.
    const double cell = built_.cell_;
    const QRect columns = built_.cellsOf(QRectF(QPointF(a.x() - margin, 0), QPointF(b.x() + margin, 0)));
    const double slope = b.x() > a.x() ? (b.y() - a.y()) / (b.x() - a.x()) : 0;
    for (int column = columns.left(); column <= columns.right(); ++column) {
        const double left = std::max(a.x(), column * cell - margin), right = std::min(b.x(), (column + 1) * cell + margin);
        const double y0 = a.y() + (left - a.x()) * slope, y1 = a.y() + (right - a.x()) * slope;
        const double top = b.x() > a.x() ? std::min(y0, y1) : std::min(a.y(), b.y());
        const double bottom = b.x() > a.x() ? std::max(y0, y1) : std::max(a.y(), b.y());
        const QRect rows = built_.cellsOf(QRectF(QPointF(0, top - margin), QPointF(0, bottom + margin)));
        if (!rows.isEmpty())
            segmentCells_.emplace_back(QPoint(column, rows.top()), QPoint(column, rows.bottom()));
    }
}

void RecordIndex::Builder::end()
{
    if (!started_)
        return;
    started_ = false;
    if (!drawing_) {
        built_.always_.push_back(current_);
        return;
    }
    if (!segmentCells_.empty()) {
        for (const QRect& cells : segmentCells_)
            drawings_.emplace_back(current_, cells);
        return;
    }
    // A drawing that noted nothing went by a way the playback could not bound: everywhere.
    if (!noted_) {
        built_.always_.push_back(current_);
        return;
    }
    const QRect cells = built_.cellsOf(*noted_);
    if (cells.isEmpty())
        return;  // wholly outside the picture
    if (std::int64_t(cells.width()) * cells.height() > maxCellsADrawing)
        built_.always_.push_back(current_);
    else
        drawings_.emplace_back(current_, cells);
}

RecordIndex RecordIndex::Builder::finish()
{
    end();
    RecordIndex& index = built_;
    const std::size_t cells = std::size_t(index.grid_.width()) * std::size_t(index.grid_.height());
    index.cellStart_.assign(cells + 1, 0);
    auto cellNumber = [&](int column, int row) { return std::size_t(row) * std::size_t(index.grid_.width()) + std::size_t(column); };
    for (const auto& [record, area] : drawings_)
        for (int row = area.top(); row <= area.bottom(); ++row)
            for (int column = area.left(); column <= area.right(); ++column)
                ++index.cellStart_[cellNumber(column, row) + 1];
    for (std::size_t cell = 0; cell < cells; ++cell)
        index.cellStart_[cell + 1] += index.cellStart_[cell];
    index.cellEntries_.resize(index.cellStart_[cells]);
    std::vector<std::uint32_t> filled(index.cellStart_.begin(), index.cellStart_.end() - 1);
    // In record order, so that each cell's list is ascending.
    for (const auto& [record, area] : drawings_)
        for (int row = area.top(); row <= area.bottom(); ++row)
            for (int column = area.left(); column <= area.right(); ++column)
                index.cellEntries_[filled[cellNumber(column, row)]++] = record;
    drawings_.clear();
    drawings_.shrink_to_fit();
    index.always_.shrink_to_fit();
    index.positions_.shrink_to_fit();
    return std::move(built_);
}

QRect RecordIndex::cellsOf(const QRectF& bounds) const
{
    // Bounds far outside the picture are clamped to a cell beyond its edge, then dropped.
    auto cell = [&](double v, int count) {
        return int(std::clamp(std::floor(v / cell_), -1.0, double(count)));
    };
    const QRect cells(QPoint(cell(bounds.left(), grid_.width()), cell(bounds.top(), grid_.height())),
                      QPoint(cell(bounds.right(), grid_.width()), cell(bounds.bottom(), grid_.height())));
    return cells & QRect(QPoint(0, 0), grid_);
}

std::vector<std::uint32_t> RecordIndex::recordsFor(const QRect& area) const
{
    const QRect cells = cellsOf(QRectF(area));
    std::vector<std::uint32_t> drawings;
    for (int row = cells.top(); row <= cells.bottom(); ++row) {
        for (int column = cells.left(); column <= cells.right(); ++column) {
            const std::size_t cell = std::size_t(row) * std::size_t(grid_.width()) + std::size_t(column);
            drawings.insert(drawings.end(), cellEntries_.begin() + cellStart_[cell], cellEntries_.begin() + cellStart_[cell + 1]);
        }
    }
    std::sort(drawings.begin(), drawings.end());
    drawings.erase(std::unique(drawings.begin(), drawings.end()), drawings.end());
    std::vector<std::uint32_t> records;
    records.reserve(always_.size() + drawings.size());
    std::merge(always_.begin(), always_.end(), drawings.begin(), drawings.end(), std::back_inserter(records));
    return records;
}

std::optional<QPointF> RecordIndex::positionBefore(std::uint32_t index) const
{
    auto at = std::lower_bound(positions_.begin(), positions_.end(), index,
                               [](const auto& entry, std::uint32_t record) { return entry.first < record; });
    if (at == positions_.end() || at->first != index)
        return std::nullopt;
    return at->second;
}

std::uint64_t RecordIndex::bytes() const
{
    return sizeof(*this) + (always_.capacity() + cellStart_.capacity() + cellEntries_.capacity()) * sizeof(std::uint32_t)
           + positions_.capacity() * sizeof(positions_[0]);
}

} // namespace formats::wmf
