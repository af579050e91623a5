#include "platform/formats/WmfPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/formats/WmfObjects.h"

namespace formats::wmf {

namespace {

// Device coordinates beyond this are clamped: far outside any picture, and well inside what the
// rasteriser handles.
constexpr double coordinateLimit = 1 << 22;
// Wider pens cover any picture anyway, and Qt refuses widths from 32768 on.
constexpr double maxPenWidth = 16384;
// Saved device contexts kept at most; GDI has no fixed limit, but a loop of saves must not eat memory.
constexpr std::size_t maxSavedContexts = 4096;
// Work is counted in device pixels touched, plus a fixed cost per record and per drawing. A
// picture may take the work of painting itself many times over, and every record its share:
// enough for any real file, and a bound on a file built to draw without end.
constexpr std::uint64_t overdrawAllowance = 64;
constexpr std::uint64_t workPerRecord = 256;
constexpr std::uint64_t baseWork = 64ull << 20;

double clampCoordinate(double v) { return std::clamp(v, -coordinateLimit, coordinateLimit); }

// std::round (halves away from zero) without a call into the maths library: every point of every
// record is rounded. v - trunc(v) is exact, so the comparison with a half is too.
double roundHalfAway(double v)
{
    const double whole = std::trunc(v);
    return std::abs(v - whole) >= 0.5 ? whole + std::copysign(1.0, v) : whole;
}

} // namespace

Player::Player(const WmfPicture::Data& data) : data_(data) {}

Player::Player(WmfPicture::Data& data, MemoryBudget& budget) : data_(data), parsing_(&data), budget_(&budget) {}

DeviceContext Player::initialContext(QSize natural, const QRectF& target) const
{
    DeviceContext initial;
    initial.mapping.windowOrg = data_.frame.topLeft();
    initial.mapping.windowExt = {data_.frame.width(), data_.frame.height()};
    initial.mapping.viewportExt = {double(natural.width()), double(natural.height())};
    initial.mapping.deviceScale = {target.width() / natural.width(), target.height() / natural.height()};
    initial.mapping.deviceOrigin = target.topLeft();
    return initial;
}

bool Player::play(QPainter& painter, const QRectF& target, QSize natural, const RecordIndex* index, const CancelToken* cancel)
{
    mode_ = Mode::Draw;
    painter_ = &painter;
    target_ = target;
    cancel_ = cancel;
    callerClipped_ = painter.hasClipping();
    if (callerClipped_) {
        callerClip_ = painter.clipPath();
        callerBounds_ = callerClip_.boundingRect();
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    // The index holds for its own size only, with the picture's corner at the device's.
    std::optional<std::vector<std::uint32_t>> only;
    if (index && callerClipped_ && index->size() == target.size().toSize() && target.topLeft() == QPointF()
        && QSizeF(index->size()) == target.size()) {
        index_ = index;
        only = index->recordsFor(callerBounds_.toAlignedRect());
    }
    surface_ = PixelSurface::of(painter);
    run(initialContext(natural, target), only ? &*only : nullptr);
    surface_.reset();
    painter_ = nullptr;
    index_ = nullptr;
    const bool whole = !cancelled();
    cancel_ = nullptr;
    return whole;
}

RecordIndex Player::index(QSize size, QSize natural)
{
    mode_ = Mode::Index;
    target_ = QRectF(QPointF(), QSizeF(size));
    RecordIndex::Builder builder(size, data_.records.size());
    indexing_ = &builder;
    run(initialContext(natural, target_));
    indexing_ = nullptr;
    return builder.finish();
}

ErrorOr<QRectF> Player::measure()
{
    mode_ = Mode::Measure;
    workLeft_ = baseWork + workPerRecord * data_.records.size();
    measured_.reset();
    DeviceContext initial;
    initial.mapping.setMode(MM_TEXT);
    run(initial);
    if (failure_)
        return *failure_;
    return measured_.value_or(QRectF());
}

std::optional<Error> Player::check(QSize natural, RecordIndex::Builder* indexing)
{
    indexing_ = indexing;
    mode_ = Mode::Check;
    target_ = QRectF(QPointF(), QSizeF(natural));
    std::uint64_t area = std::uint64_t(natural.width()) * std::uint64_t(natural.height());
    workLeft_ = baseWork + workPerRecord * data_.records.size() + overdrawAllowance * area;
    DeviceContext initial;
    initial.mapping.windowOrg = data_.frame.topLeft();
    initial.mapping.windowExt = {data_.frame.width(), data_.frame.height()};
    initial.mapping.viewportExt = {double(natural.width()), double(natural.height())};
    run(initial);
    indexing_ = nullptr;
    return failure_;
}

void Player::run(DeviceContext initial, const std::vector<std::uint32_t>* only)
{
    dc_ = std::move(initial);
    saved_.clear();
    objects_.clear();
    freed_.clear();
    font_.reset();
    failure_.reset();
    shapeState_.reset();
    held_ = 0;
    const std::size_t count = only ? only->size() : data_.records.size();
    for (std::size_t n = 0; n < count && !failure_ && !cancelled(); ++n) {
        current_ = only ? (*only)[n] : n;
        const Record& record = data_.records[current_];
        if (!spend(workPerRecord / 4))
            break;
        if (indexing_)
            indexing_->begin(current_, record, dc_.position);
        // The lines and text that the part leaves out moved the current position on; where a
        // record reads it, it starts from where a whole playback had it.
        if (index_ && (record.function == META_LINETO || record.function == META_TEXTOUT || record.function == META_EXTTEXTOUT)) {
            if (auto position = index_->positionBefore(std::uint32_t(current_)))
                dc_.position = *position;
        }
        if (!record.wellFormed) {
            if (createsObject(record.function))
                createObject(record, Params({}));
            continue;
        }
        execute(record, data_.params(record));
    }
    if (budget_)
        budget_->give(held_);
    held_ = 0;
}

// ---- Coordinates ------------------------------------------------------------------------------

QPointF Player::toDevice(int x, int y) const
{
    QPointF d = dc_.mapping.toDevice(QPointF(x, y));
    return {clampCoordinate(roundHalfAway(d.x())), clampCoordinate(roundHalfAway(d.y()))};
}

// QRectF::normalized's arithmetic, here where the compiler sees it: every rectangle and ellipse
// asks.
QRectF Player::deviceRect(int left, int top, int right, int bottom) const
{
    const QPointF from = toDevice(left, top), to = toDevice(right, bottom);
    double x = from.x(), y = from.y(), width = to.x() - from.x(), height = to.y() - from.y();
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    return QRectF(x, y, width, height);
}

QRegion Player::deviceRegion(const Region& region) const
{
    QRegion out;
    for (const QRect& r : region.rects) {
        QRectF d = deviceRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        out += d.toRect();
    }
    return out;
}

double Player::deviceWidth(double logical) const { return std::abs(logical * dc_.mapping.scaleX()); }

// GDI maps a pen's width as the vector from the logical origin, each end rounded to a pixel on
// its own: a width of 1.4 pixels may come out as 1 or 2 depending on where the window starts.
// Asked several times for every figure, it is worked out again only when the pen or the mapping
// changed.
int Player::penWidth() const
{
    if (dc_.pen.width == 0)
        return 0;
    const Mapping& m = dc_.mapping;
    PenWidthKey key{dc_.pen.width, m.mode, {m.windowOrg.x(), m.windowExt.x(), m.windowExt.y(), m.viewportOrg.x(),
                                           m.viewportExt.x(), m.viewportExt.y(), m.deviceScale.x(), m.deviceOrigin.x()}};
    if (penWidth_ && penWidth_->first == key)
        return penWidth_->second;
    double width = std::abs(toDevice(dc_.pen.width, 0).x() - toDevice(0, 0).x());
    int result = int(std::clamp(width, 1.0, maxPenWidth));
    penWidth_.emplace(key, result);
    return result;
}

// ---- Work and bounds --------------------------------------------------------------------------

bool Player::spend(std::uint64_t cost)
{
    if (mode_ == Mode::Draw || mode_ == Mode::Index)
        return true;
    if (cost >= workLeft_) {
        fail("Metafile is too complex to draw: its records take more work than a picture of its size needs");
        return false;
    }
    workLeft_ -= cost;
    return true;
}

bool Player::admit(const QRectF& bounds, std::uint64_t extraWork, bool countArea)
{
    if (mode_ == Mode::Draw)
        return true;
    if (indexing_) {
        const double margin = indexMargin();
        indexing_->note(bounds.normalized().adjusted(-margin, -margin, margin, margin));
    }
    if (mode_ == Mode::Index)
        return false;
    std::uint64_t cost = workPerDrawing;
    if (mode_ == Mode::Measure) {
        if (!bounds.isEmpty() || bounds.width() > 0 || bounds.height() > 0)
            measured_ = measured_ ? measured_->united(bounds) : bounds;
    } else {
        // A line's work (its length times its pen) is at most the pixels it can reach.
        QRectF visible = bounds.intersected(target_);
        auto area = std::uint64_t(visible.isValid() ? visible.width() * visible.height() : 0);
        cost += countArea ? extraWork + area : std::min(extraWork, area);
    }
    spend(cost);
    return false;
}

double Player::indexMargin() const
{
    return 2 + ((dc_.pen.style & PS_STYLE_MASK) == PS_NULL ? 0 : penWidth());
}

bool Player::hold(std::uint64_t bytes)
{
    if (!budget_)
        return true;
    if (!budget_->take(bytes)) {
        failTooLarge();
        return false;
    }
    held_ += bytes;
    return true;
}

void Player::release(std::uint64_t bytes)
{
    if (!budget_)
        return;
    bytes = std::min(bytes, held_);
    budget_->give(bytes);
    held_ -= bytes;
}

void Player::fail(std::string reason)
{
    if (!failure_)
        failure_ = Error(std::move(reason));
}

void Player::failTooLarge()
{
    fail("Metafile is too large: its objects and bitmaps need more than " + sizeText(budget_->limit()));
}

const QImage* Player::bitmap(const RecordBitmap& source)
{
    std::int32_t index = data_.records[current_].bitmap;
    if (index == Record::notDecoded && parsing_) {
        index = Record::noBitmap;
        // As GDI does, a record whose bitmap cannot be decoded draws nothing; the picture says so.
        auto leftOut = [&](const std::string& reason) {
            parsing_->noteDamage("Metafile record " + std::to_string(current_ + 1) + ": its bitmap cannot be decoded ("
                                 + reason + ") and is left out");
        };
        auto need = decodedBytes(source);
        if (need.isError() || need.value() == 0) {
            leftOut(need.isError() ? need.error().message() : "it has no pixels");
        } else if (!budget_->take(need.value())) {
            failTooLarge();
        } else {
            // The header's size bounds what the decoder may allocate; the budget then holds
            // what the pixels really take.
            auto image = decode(source, dc_, Limits{.maxPixelBytes = need.value(), .pixelsToFill = data_.pixelsToFill});
            budget_->give(need.value());
            if (image.isError()) {
                leftOut(image.error().message());
            } else if (budget_->take(std::uint64_t(image.value().sizeInBytes()))) {
                if (!image.damage().empty())
                    parsing_->noteDamage("Metafile record " + std::to_string(current_ + 1) + ": its bitmap is damaged ("
                                         + image.damage() + ")");
                index = std::int32_t(parsing_->bitmaps.size());
                parsing_->bitmaps.push_back(image.release());
            }
        }
        parsing_->records[current_].bitmap = index;
    }
    return index >= 0 ? &data_.bitmaps[std::size_t(index)] : nullptr;
}

// ---- Records ----------------------------------------------------------------------------------

void Player::execute(const Record& record, const Params& p)
{
    switch (record.function) {
    case META_SETBKMODE: dc_.bkMode = p.u16(0); break;
    case META_SETBKCOLOR: dc_.bkColor = p.u32(0); break;
    case META_SETTEXTCOLOR: dc_.textColor = p.u32(0); break;
    case META_SETROP2: dc_.rop2 = p.u16(0); break;
    case META_SETSTRETCHBLTMODE: dc_.stretchMode = p.u16(0); break;
    case META_SETPOLYFILLMODE: dc_.polyFillMode = p.u16(0); break;
    case META_SETTEXTALIGN: dc_.textAlign = p.u16(0); break;
    case META_SETTEXTCHAREXTRA: dc_.charExtra = p.i16(0); break;
    case META_SETTEXTJUSTIFICATION:
        dc_.breakCount = p.i16(0);
        dc_.breakExtra = p.i16(1);
        break;
    case META_SETMAPMODE:
    case META_SETWINDOWORG:
    case META_SETWINDOWEXT:
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_OFFSETWINDOWORG:
    case META_OFFSETVIEWPORTORG:
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT:
        changeMapping(record, p);
        break;
    case META_SAVEDC:
        if (saved_.size() < maxSavedContexts && hold(sizeof(DeviceContext)))
            saved_.push_back(dc_);
        break;
    case META_RESTOREDC: restoreDC(p.i16(0)); break;
    case META_SELECTOBJECT: selectObject(p.u16(0)); break;
    case META_SELECTPALETTE: selectObject(p.u16(0)); break;
    case META_DELETEOBJECT: deleteObject(p.u16(0)); break;
    case META_SELECTCLIPREGION: {
        // An empty slot plays as the null region, which removes the clip; other objects fail.
        const Object* object = objectAt(p.u16(0));
        if (!object || std::holds_alternative<Region>(*object))
            selectClip(object ? &std::get<Region>(*object) : nullptr);
        break;
    }
    case META_INTERSECTCLIPRECT:
    case META_EXCLUDECLIPRECT: {
        QRegion rect(deviceRect(p.i16(3), p.i16(2), p.i16(1), p.i16(0)).toRect());
        QRegion all(QRect(-int(coordinateLimit), -int(coordinateLimit), 2 * int(coordinateLimit), 2 * int(coordinateLimit)));
        QRegion current = dc_.clip.value_or(all);
        setClip(record.function == META_INTERSECTCLIPRECT ? current.intersected(rect) : current.subtracted(rect));
        break;
    }
    case META_OFFSETCLIPRGN:
        if (dc_.clip) {
            QRegion moved = *dc_.clip;
            moved.translate(int(std::lround(p.i16(1) * dc_.mapping.scaleX())), int(std::lround(p.i16(0) * dc_.mapping.scaleY())));
            setClip(moved);
        }
        break;
    case META_MOVETO: dc_.position = QPointF(p.i16(1), p.i16(0)); break;
    case META_LINETO: lineTo(p); break;
    case META_POLYLINE: drawPolyline(p); break;
    case META_POLYGON: drawPolygon(p); break;
    case META_POLYPOLYGON: drawPolyPolygon(p); break;
    case META_RECTANGLE: drawRectangle(p); break;
    case META_ROUNDRECT: drawRoundRect(p); break;
    case META_ELLIPSE: drawEllipse(p); break;
    case META_ARC:
    case META_CHORD:
    case META_PIE:
        drawArc(p, record.function);
        break;
    case META_SETPIXEL: setPixel(p); break;
    case META_TEXTOUT: textOut(p); break;
    case META_EXTTEXTOUT: extTextOut(p); break;
    case META_PATBLT: patBlt(p); break;
    case META_BITBLT:
    case META_STRETCHBLT:
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
        bitBlt(record, p);
        break;
    case META_STRETCHDIB: stretchDib(p); break;
    case META_SETDIBTODEV: setDibToDevice(p); break;
    case META_FILLREGION:
    case META_PAINTREGION:
    case META_INVERTREGION: {
        std::size_t index = p.u16(record.function == META_FILLREGION ? 1 : 0);
        const Region* region = std::get_if<Region>(objectAt(index));
        if (!region)
            break;
        if (record.function == META_INVERTREGION) {
            fillRegion(*region, QBrush(Qt::white), QPainter::RasterOp_NotDestination);
        } else if (record.function == META_PAINTREGION) {
            fillRegion(*region, qtBrush(dc_.brush));
        } else if (const Brush* brush = std::get_if<Brush>(objectAt(p.u16(0)))) {
            fillRegion(*region, qtBrush(*brush));
        }
        break;
    }
    case META_FRAMEREGION: frameRegion(p); break;
    default:
        if (createsObject(record.function))
            createObject(record, p);
        // Everything else (escapes, palettes animation, flood fills, mapper flags, layout) does
        // not change what a picture shows here, and is skipped by its size.
        break;
    }
}

// ---- Objects and saved states -----------------------------------------------------------------

const Object* Player::objectAt(std::size_t index) const
{
    return index < objects_.size() && objects_[index] ? &*objects_[index] : nullptr;
}

void Player::createObject(const Record& record, const Params& p)
{
    // The first free slot: a freed one, else the next never used. GDI's own recorder sizes the
    // table, but other writers get the count wrong, so a full table grows.
    constexpr std::size_t maxObjects = 65535;
    std::size_t slot = objects_.size();
    if (freed_.empty() && slot >= maxObjects)
        return;
    std::optional<RecordBitmap> pattern = patternOf(record.function, p);
    const QImage* patternImage = pattern ? bitmap(*pattern) : nullptr;
    Object object = wmf::createObject(record.function, p, patternImage);
    if (!hold(footprint(object)))
        return;
    if (!freed_.empty()) {
        slot = *freed_.begin();
        freed_.erase(freed_.begin());
    } else {
        objects_.emplace_back();
    }
    objects_[slot] = std::move(object);
}

void Player::selectObject(std::size_t index)
{
    const Object* object = objectAt(index);
    if (!object)
        return;
    if (auto* pen = std::get_if<Pen>(object)) {
        dc_.pen = *pen;
    } else if (auto* brush = std::get_if<Brush>(object)) {
        dc_.brush = *brush;
    } else if (auto* font = std::get_if<Font>(object)) {
        dc_.font = *font;
        font_.reset();
    } else if (auto* region = std::get_if<Region>(object)) {
        selectClip(region);
    } else if (auto* palette = std::get_if<Palette>(object)) {
        dc_.palette = std::make_shared<const Palette>(*palette);
    }
}

void Player::deleteObject(std::size_t index)
{
    // The device context holds copies, so a selected object stays in use after its slot frees.
    if (index < objects_.size() && objects_[index]) {
        release(footprint(*objects_[index]));
        objects_[index].reset();
        freed_.insert(index);
    }
}

void Player::restoreDC(int which)
{
    // Negative: that many levels back; positive: the state saved that many saves from the start.
    std::size_t depth = saved_.size();
    std::size_t target;
    if (which < 0) {
        if (std::size_t(-which) > depth)
            return;
        target = depth - std::size_t(-which);
    } else {
        if (which == 0 || std::size_t(which) > depth)
            return;
        target = std::size_t(which) - 1;
    }
    dc_ = saved_[target];
    release((saved_.size() - target) * sizeof(DeviceContext));
    saved_.resize(target);
    font_.reset();
    applyClip();
}

// A selected clip region is in the device's pixels, whatever the mapping (GDI maps only the
// regions that it fills or frames): here the picture's natural pixels, placed on the target.
void Player::selectClip(const Region* region)
{
    if (!region) {
        setClip(std::nullopt);
        return;
    }
    if (!spend(workPerDrawing * (1 + region->rects.size())))
        return;
    const Mapping& m = dc_.mapping;
    auto place = [&](int x, int y) {
        return QPoint(int(clampCoordinate(roundHalfAway(x * m.deviceScale.x() + m.deviceOrigin.x()))),
                      int(clampCoordinate(roundHalfAway(y * m.deviceScale.y() + m.deviceOrigin.y()))));
    };
    QRegion clip;
    for (const QRect& r : region->rects)
        clip += QRect(place(r.left(), r.top()), place(r.left() + r.width(), r.top() + r.height())).adjusted(0, 0, -1, -1);
    setClip(clip);
}

void Player::setClip(std::optional<QRegion> clip)
{
    dc_.clip = std::move(clip);
    applyClip();
}

void Player::applyClip()
{
    if (!painter_)
        return;
    if (surface_)
        surface_->setClip(dc_.clip);
    if (callerClipped_)
        painter_->setClipPath(callerClip_);
    if (dc_.clip)
        painter_->setClipRegion(*dc_.clip, callerClipped_ ? Qt::IntersectClip : Qt::ReplaceClip);
    else if (!callerClipped_)
        painter_->setClipping(false);
}

void Player::changeMapping(const Record& record, const Params& p)
{
    Mapping& m = dc_.mapping;
    bool scalable = m.mode == MM_ISOTROPIC || m.mode == MM_ANISOTROPIC;
    QPointF point(p.i16(1), p.i16(0));  // stored y first
    switch (record.function) {
    case META_SETMAPMODE: m.setMode(p.i16(0)); break;
    case META_SETWINDOWORG: m.windowOrg = point; break;
    case META_OFFSETWINDOWORG: m.windowOrg += point; break;
    case META_SETVIEWPORTORG: m.viewportOrg = point; break;
    case META_OFFSETVIEWPORTORG: m.viewportOrg += point; break;
    case META_SETWINDOWEXT:
        if (scalable && point.x() != 0 && point.y() != 0)
            m.windowExt = point;
        break;
    case META_SETVIEWPORTEXT:
        if (scalable && point.x() != 0 && point.y() != 0)
            m.viewportExt = point;
        break;
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT: {
        // Parameters: y denominator, y numerator, x denominator, x numerator.
        if (!scalable || p.i16(0) == 0 || p.i16(2) == 0)
            break;
        QPointF& ext = record.function == META_SCALEWINDOWEXT ? m.windowExt : m.viewportExt;
        QPointF scaled(std::trunc(ext.x() * p.i16(3) / p.i16(2)), std::trunc(ext.y() * p.i16(1) / p.i16(0)));
        if (scaled.x() != 0 && scaled.y() != 0)
            ext = scaled;
        break;
    }
    default: break;
    }
    font_.reset();
}

} // namespace formats::wmf
