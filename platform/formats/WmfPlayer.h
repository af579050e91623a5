#pragma once
// Plays a parsed metafile's records with GDI's semantics onto a painter, the target rectangle
// being the device that the picture's frame maps onto.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QSize>

#include "platform/formats/CancelToken.h"
#include "platform/formats/ErrorOr.h"
#include "platform/formats/Limits.h"
#include "platform/formats/WmfBitmaps.h"
#include "platform/formats/WmfData.h"
#include "platform/formats/WmfDeviceContext.h"
#include "platform/formats/WmfFonts.h"
#include "platform/formats/WmfGlyphs.h"
#include "platform/formats/WmfRasterOps.h"
#include "platform/formats/WmfRecordIndex.h"
#include "platform/formats/WmfSurface.h"

namespace formats::wmf {

class Player {
public:
    // Draws a picture whose parse has checked it (and decoded its bitmaps).
    explicit Player(const WmfPicture::Data& data);
    // Plays while parsing, without drawing: decodes the bitmaps into data, and counts the memory
    // the picture holds against budget and the work its records take.
    Player(WmfPicture::Data& data, MemoryBudget& budget);

    // Draws onto painter so that the picture's natural size fills target. With an index for
    // target's size (target at the origin) and a clipped painter, only the records that reach
    // the clip are played. Stops between records, and within long ones, once cancel is raised:
    // false then, and what was drawn is a part of the picture.
    bool play(QPainter& painter, const QRectF& target, QSize natural, const RecordIndex* index = nullptr,
              const CancelToken* cancel = nullptr);

    // Where the records draw when the picture's natural size fills a target of size at the
    // origin: a playback that draws nothing.
    RecordIndex index(QSize size, QSize natural);

    // The device extent of what the records draw, played in MM_TEXT from the origin; empty when
    // they draw nothing.
    ErrorOr<QRectF> measure();

    // Why the picture cannot be drawn whole at its natural size: its objects and bitmaps would
    // pass the memory budget, or its drawings would take more work than any picture needs.
    // When indexing, notes there where each record draws at the natural size.
    std::optional<Error> check(QSize natural, RecordIndex::Builder* indexing = nullptr);

private:
    void run(DeviceContext initial, const std::vector<std::uint32_t>* only = nullptr);
    DeviceContext initialContext(QSize natural, const QRectF& target) const;
    bool cancelled() const { return cancel_ && cancel_->cancelled(); }
    void execute(const Record& record, const Params& p);

    // Device context and objects.
    void createObject(const Record& record, const Params& p);
    void selectObject(std::size_t index);
    void deleteObject(std::size_t index);
    void restoreDC(int which);
    void selectClip(const Region* region);
    void setClip(std::optional<QRegion> clip);
    void applyClip();
    void changeMapping(const Record& record, const Params& p);

    // Coordinates.
    QPointF toDevice(int x, int y) const;
    QRectF deviceRect(int left, int top, int right, int bottom) const;
    QPolygonF devicePoints(const Params& p, std::size_t word, std::size_t count) const;
    QPolygon deviceIntPoints(const Params& p, std::size_t word, std::size_t count) const;
    QRegion deviceRegion(const Region& region) const;
    double deviceWidth(double logical) const;
    int penWidth() const;

    // Drawing. While parsing, work is counted against what is left, and nothing is drawn.
    bool spend(std::uint64_t work);
    // Whether a drawing goes ahead: always when drawing; never while parsing, which counts its
    // work (or, measuring, notes its bounds).
    bool admit(const QRectF& deviceBounds, std::uint64_t extraWork = 0, bool countArea = true);
    // How far past its figure's own reach a drawing is noted in the index: two pixels more each
    // side, and a whole pen, for what a part plays must hold everything that may draw there.
    double indexMargin() const;
    // Memory that the objects hold while parsing; false (and the picture fails) past the budget.
    bool hold(std::uint64_t bytes);
    void release(std::uint64_t bytes);
    void fail(std::string reason);
    void failTooLarge();
    void prepareShape(bool fill);
    // For figures that our own scanners draw: true when their pixels all go straight into the
    // picture, which then needs none of the painter's state; otherwise prepareShape.
    bool prepareDirect(bool fill);
    void chooseDirectColors(bool fill, const RasterMode& raster);
    bool brushFills() const;
    // Anything but prepareShape that changes the painter's pen, brush or modes says so here.
    void painterStateChanged() { shapeState_.reset(); }
    // Fill a rectangle of device pixels with what prepareShape set.
    void fillWithPen(const QRect& r);
    void fillWithBrush(const QRect& r);
    QPen qtPen() const;
    QBrush qtBrush(const Brush& brush) const;
    QRectF insideFrame(QRectF rect) const;
    bool missesCaller(const QRectF& bounds) const;
    static QRectF penReach(const QRectF& points, int pen, int spare);
    bool admitPath(const QPainterPath& path, bool fill);
    bool admitPolygons(std::span<const QPolygon> polygons, bool fill);
    bool admitOutline(const QRectF& controlPoints, std::uint64_t elements, double length, bool fill);
    void drawPath(const QPainterPath& path, bool fill);
    using SpanFn = std::function<void(int y, int left, int right)>;
    void drawPolygons(std::span<const QPolygon> polygons);
    void fillUnderWidePen(const std::function<void(const SpanFn&)>& interior, std::span<const QPolygon> outlines, bool closed);
    bool thinSolidPen() const;
    bool thinDashedPen() const;
    QRect scanArea() const;
    // The polygons' interior through span, over scanArea.
    void scanInterior(std::span<const QPolygon> polygons, bool winding, const SpanFn& span);
    bool widePen() const;
    void stroke(const QPolygon& points, bool closed);
    void strokeDashed(const QPolygon& points, bool closed);
    void dashAlong(const QPolygon& pixels);
    // A run of a one-pixel dashed pen: the pen where the pattern draws, else gap, when the
    // background is opaque (dashGap), or nothing.
    std::optional<QColor> dashGap() const;
    void fillDash(const QRect& r, bool drawn, const std::optional<QColor>& gap);
    void drawLines(const QPolygon& points);
    void drawPolyline(const Params& p);
    void drawPolygon(const Params& p);
    void drawPolyPolygon(const Params& p);
    void drawRectangle(const Params& p);
    void drawRectangle(const QRectF& frame);
    void drawRoundRect(const Params& p);
    void drawEllipse(const Params& p);
    void drawRounded(const QRectF& rect, QSizeF corner);
    void drawArc(const Params& p, std::uint16_t function);
    void drawArcPath(const Params& p, std::uint16_t function, const QRectF& rect);
    void lineTo(const Params& p);
    void setPixel(const Params& p);
    void fillRegion(const Region& region, const QBrush& brush, std::optional<QPainter::CompositionMode> mode = {});
    void frameRegion(const Params& p);

    // Text.
    const QFont& currentFont();
    void textOut(const Params& p);
    void extTextOut(const Params& p);
    void drawText(QPointF logicalPoint, std::span<const std::uint8_t> bytes, const Params* dx, std::size_t dxWord,
                  int options, const QRectF& deviceRect);
    // Draws text's smoothed glyphs from start (the text's own coordinates, from ref on the device,
    // turned by the font's escapement), the first at start's whole pixel and each next one the sum
    // of the advances before it further, turned and taken to whole pixels on the device; only
    // inside clip when there is one.
    void drawSmoothed(const QString& text, const std::vector<double>& advances, double averageWidth, QPointF ref,
                      QPointF start, QRgb color, const QRectF* clip);
    // Draws the selected font's underline and strike-out, as it asks for them, under text from x0
    // along total pixels of the baseline (the text's own coordinates).
    void drawTextLines(const TextLines& lines, double x0, double total, double baseline, QRgb color);

    // Bit blocks.
    void patBlt(const Params& p);
    void bitBlt(const Record& record, const Params& p);
    void stretchDib(const Params& p);
    void setDibToDevice(const Params& p);
    QImage brushImage(const QRect& area) const;
    // The current record's bitmap, decoded once while parsing; null when it is malformed.
    const QImage* bitmap(const RecordBitmap& source);
    void blit(std::uint32_t rop, QRectF dest, bool mirrorX, bool mirrorY, const QImage* source, QRectF sourceRect);
    void blitTernary(int table, QRectF dest, bool mirrorX, bool mirrorY, const QImage* source, QRectF sourceRect);
    // One band of rows of a blit onto device (the destination's pixels); combined: whether a mix
    // of pattern and source is worked out (else the source is copied).
    void blitBand(const TernaryOp& op, const QRect& device, const QRect& band, bool combined, bool mirrorX, bool mirrorY,
                  const QImage* source, const QRectF& sourceRect);

    // Work is counted in device pixels touched, plus these for each drawing and each font looked up.
    static constexpr std::uint64_t workPerDrawing = 64;
    static constexpr std::uint64_t workPerFont = 4096;

    enum class Mode { Measure, Check, Index, Draw };

    const WmfPicture::Data& data_;
    WmfPicture::Data* parsing_ = nullptr;  // while parsing: where decoded bitmaps go
    MemoryBudget* budget_ = nullptr;       // while parsing
    Mode mode_ = Mode::Draw;
    std::size_t current_ = 0;              // the record being played
    std::optional<Error> failure_;
    RecordIndex::Builder* indexing_ = nullptr;  // while noting where records draw
    const RecordIndex* index_ = nullptr;         // while playing a part of the picture
    const CancelToken* cancel_ = nullptr;
    QPainter* painter_ = nullptr;  // only when drawing
    QRectF target_;
    std::optional<QRectF> measured_;
    std::uint64_t workLeft_ = 0;
    std::uint64_t held_ = 0;  // by the object table and saved states, while parsing

    DeviceContext dc_;
    std::vector<DeviceContext> saved_;
    std::vector<std::optional<Object>> objects_;  // nullopt: a free slot
    std::set<std::size_t> freed_;                 // free slots below objects_.size()
    const Object* objectAt(std::size_t index) const;
    std::optional<SizedFont> font_;  // the selected font at the current mapping's size
    // What penWidth last worked out, and from what: the pen's width and the mapping's terms that
    // take a logical x to a device one. Compared bit for bit, as the rounding depends on them all,
    // in one comparison of bytes: a figure asks several times, and term-by-term comparisons of
    // doubles took a tenth of a tile's playback.
    struct PenWidthKey {
        int width = 0, mode = 0;
        std::array<double, 8> mapping{};
        bool operator==(const PenWidthKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
    };
    static_assert(sizeof(PenWidthKey) == 2 * sizeof(int) + 8 * sizeof(double), "no padding between the terms");
    mutable std::optional<std::pair<PenWidthKey, int>> penWidth_;
    QPainterPath callerClip_;
    QRectF callerBounds_;  // of callerClip_
    bool callerClipped_ = false;

    // The device context's settings that prepareShape last gave the painter: setting a pen or a
    // brush costs the painter far more than comparing these, and most shapes share them.
    struct ShapeState {
        bool fill = false;
        int penStyle = 0, penWidth = 0;
        QRgb penColor = 0;
        int brushStyle = 0, hatch = 0;
        QRgb brushColor = 0;
        qint64 pattern = 0;
        int rop2 = 0;
        QPointF origin;
        int bkMode = 0;
        QRgb bkColor = 0;
        bool operator==(const ShapeState&) const = default;
    };
    std::optional<ShapeState> shapeState_;
    // The picture's pixels when the painter allows writing them directly, and the pen's and
    // the brush's colours for the figure being drawn when they are plain enough to write so.
    std::optional<PixelSurface> surface_;
    std::optional<QRgb> directPen_, directBrush_;
    bool fills_ = false;  // whether the figure being drawn has a brush
};

} // namespace formats::wmf
