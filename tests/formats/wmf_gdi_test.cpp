// Small metafiles, one per rule by which GDI decides a pixel, compared pixel for pixel with a GDI
// implementation's rendering of the same file (tests/formats/wmf_gdi/NAME.png, made by
// tests/formats/wmf_gdi/regenerate.sh); text within a pixel (see textDiffering). With PICTAVO_WRITE_WMF_GDI_CASES=DIR set, the test writes
// each case's metafile into DIR instead, for that script.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "formats/WmfBuilder.h"
#include "platform/formats/Wmf.h"

namespace fs = std::filesystem;
using formats::WmfPicture;
using wmfbuilder::Bytes;
using wmfbuilder::rgb;
using wmfbuilder::WmfBuilder;

namespace {

// The GDI names and values of the Windows headers, none of which is included here.
constexpr int MM_ANISOTROPIC = 8;
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6;
// These bits are combined with a style from the line above: PS_ENDCAP_SQUARE | PS_JOIN_BEVEL is
// 0x1100. With none of them set, caps and joins are round.
constexpr int PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000;
constexpr int BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2;
constexpr int TRANSPARENT = 1, OPAQUE = 2;
constexpr int ALTERNATE = 1, WINDING = 2;
constexpr int R2_NOT = 6, R2_XORPEN = 7, R2_MASKPEN = 9, R2_MERGEPEN = 15;
constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;
// The horizontal and the vertical choice use separate bits, so they combine: TA_RIGHT | TA_BOTTOM
// is 10.
constexpr int TA_CENTER = 6, TA_RIGHT = 2, TA_BOTTOM = 8, TA_BASELINE = 24;
constexpr int ETO_OPAQUE = 2, ETO_CLIPPED = 4;
// Bits 16 to 23 are the truth table. With 0xF0 for the pattern, 0xCC for the source and 0xAA for
// the destination, PATINVERT is 0xF0 ^ 0xAA = 0x5A, SRCINVERT is 0xCC ^ 0xAA = 0x66, and DSTINVERT
// is the inverse of 0xAA, 0x55.
constexpr std::uint32_t PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, SRCINVERT = 0x00660046;

// A 64 x 64 picture at 96 pixels per inch: one logical unit is one pixel.
WmfBuilder picture(int size = 64)
{
    WmfBuilder b;
    b.placeable(0, 0, size, size, 96);
    return b;
}

// Objects are created in slots 0, 1, ... as long as none is deleted.
WmfBuilder& nullPen(WmfBuilder& b, int slot) { return b.createPen(PS_NULL, 0, 0).selectObject(slot); }

// One channel rises with x and one with y, from 0 to 255: across five pixels 0, 63, 127, 191, 255.
// The third alternates like a chessboard, so a neighbour taken by mistake, or an average, shows.
// The max avoids a division by zero for a side of one pixel.
std::vector<std::uint32_t> gradient(int w, int h)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(std::uint32_t((x * 255 / std::max(w - 1, 1)) << 16 | (y * 255 / std::max(h - 1, 1)) << 8 |
                                           ((x + y) % 2 ? 0xC0 : 0x20)));
    return pixels;
}

// The name does four jobs: the name of the metafile and its PNG, the key into exceptions, the name
// of the test instance, and, if it starts with "text_", the choice of the text rule. build makes a
// new builder at each call, so tests can call it independently.
struct Case {
    std::string name;
    std::function<WmfBuilder()> build;
};

// GoogleTest finds this by the argument's type and prints the name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A static inside the function is built on first use, so the test suites can be instantiated from
// it during static initialisation. Returning a reference means that begin and end taken from two
// calls belong to the same vector.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"polygon_alternate",
         [] {
             // A five-pointed star drawn in one stroke. Its centre is wound round twice, so the
             // alternate rule leaves it empty; the next case fills it with the winding rule.
             // Without a pen only the fill decides the pixels.
             auto b = picture();
             nullPen(b, 0).createBrush(BS_SOLID, rgb(0, 0, 128)).selectObject(1).setPolyFillMode(ALTERNATE);
             return b.polygon({32, 2, 50, 60, 3, 22, 61, 22, 14, 60});
         }},
        {"polygon_winding",
         [] {
             auto b = picture();
             nullPen(b, 0).createBrush(BS_SOLID, rgb(0, 0, 128)).selectObject(1).setPolyFillMode(WINDING);
             return b.polygon({32, 2, 50, 60, 3, 22, 61, 22, 14, 60});
         }},
        {"polygon_outlined",
         [] {
             // The triangle lies inside the first polygon and has the same fill, so only its red
             // outline shows. A pen of width 0 is one pixel wide.
             auto b = picture();
             b.createPen(PS_SOLID, 0, rgb(255, 0, 0)).selectObject(0).createBrush(BS_SOLID, rgb(0, 128, 0)).selectObject(1);
             return b.polygon({5, 5, 58, 12, 40, 58, 9, 41}).polygon({20, 20, 30, 20, 25, 30});
         }},
        {"lines_thin_every_octant",
         [] {
             // From the centre along the four half axes, once into each octant, and twice at a
             // shallow slope of 4 in 30. LineTo leaves out the end pixel, which this shows as
             // well.
             auto b = picture();
             b.createPen(PS_SOLID, 0, 0).selectObject(0);
             for (auto [x, y] : std::vector<std::pair<int, int>>{
                      {62, 32}, {62, 45}, {45, 62}, {32, 62}, {19, 62}, {2, 45}, {2, 32}, {2, 19}, {19, 2}, {32, 2}, {45, 2}, {62, 19},
                      {62, 36}, {36, 62}})
                 b.moveTo(32, 32).lineTo(x, y);
             return b;
         }},
        {"polyline_xor_vertices_once",
         [] {
             auto b = picture();
             b.createPen(PS_SOLID, 1, 0).selectObject(0).setRop2(R2_XORPEN);
             b.createBrush(BS_SOLID, rgb(255, 255, 0)).selectObject(1);
             // With a null pen GDI fills one pixel less to the right and below, so 65 x 33 covers
             // 64 x 32. The raster operation is already XOR here: yellow on white gives blue.
             nullPen(b, 2).rectangle(0, 0, 65, 33);
             b.selectObject(0);
             return b.polyline({4, 4, 60, 10, 30, 50, 4, 4, 60, 60});
         }},
        {"pen_widths_under_mapping",
         [] {
             // Ten logical units make one pixel, so the widths below stand for 0 to 3 pixels, with
             // 14 and 15 on either side of the rounding at one and a half.
             auto b = picture();
             b.setMapMode(MM_ANISOTROPIC).setWindowExt(640, 640).setViewportExt(64, 64);
             int y = 40;
             for (int width : {0, 3, 6, 9, 14, 15, 20, 25, 30}) {
                 // Deleting the pen frees slot 0, and a new object takes the lowest free slot, so
                 // selectObject(0) finds the new pen each time round.
                 b.createPen(PS_SOLID, width, 0).selectObject(0).moveTo(40, y).lineTo(600, y + 30).deleteObject(0);
                 y += 65;
             }
             return b;
         }},
        {"wide_pen_caps_and_joins",
         [] {
             auto b = picture();
             int y = 8;
             // The same bent line three times, 20 pixels apart: round caps and join, square caps
             // with a bevel, flat caps with a mitre.
             for (int style : {0, PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, PS_ENDCAP_FLAT | PS_JOIN_MITER}) {
                 b.createPen(PS_SOLID | style, 5, rgb(0, 0, 160)).selectObject(0);
                 b.polyline({8, y, 30, y + 12, 56, y}).deleteObject(0);
                 y += 20;
             }
             return b;
         }},
        {"wide_pens_every_direction",
         [] {
             // Sixteen directions, none along an axis or a diagonal but two, at even and odd widths;
             // a line of no length is the pen's disc.
             auto b = picture(96);
             int slot = 0;
             for (int width : {2, 3, 4, 7}) {
                 // slot counts the quarters of the picture, not the objects: 2 gives the centre
                 // 24, 72, the lower left. The pen stays object 0, since it is deleted at the end
                 // of each round.
                 int cx = 24 + 48 * (slot % 2), cy = 24 + 48 * (slot / 2);
                 b.createPen(PS_SOLID, width, rgb(0, 0, 160)).selectObject(0);
                 // The lines start a third of the way out, which keeps the centre clear for the
                 // disc: 20, 9 runs from 6, 3. The division cuts towards zero, so -17 starts at
                 // -5.
                 for (auto [dx, dy] : std::vector<std::pair<int, int>>{{20, 0}, {20, 3}, {20, 9}, {20, 15}, {20, 20}, {13, 20},
                                                                      {5, 20}, {0, 20}, {-6, 20}, {-17, 20}, {-20, 11},
                                                                      {-20, 2}, {-20, -7}, {-9, -20}, {4, -20}, {20, -12}})
                     b.moveTo(cx + dx / 3, cy + dy / 3).lineTo(cx + dx, cy + dy);
                 b.moveTo(cx, cy).lineTo(cx, cy).deleteObject(0);
                 ++slot;
             }
             return b;
         }},
        {"wide_pen_polygon_outline_xor",
         [] {
             // Joins are the pen's discs, and where pieces overlap each pixel is drawn once.
             auto b = picture();
             // Under XOR on white the yellow pen comes out blue and the blue brush yellow. A pixel
             // drawn twice by the pen would turn white again, so overlaps show.
             b.createPen(PS_SOLID, 5, rgb(255, 255, 0)).selectObject(0).createBrush(BS_SOLID, rgb(0, 0, 255)).selectObject(1);
             b.setRop2(R2_XORPEN).polygon({6, 6, 58, 14, 30, 30, 50, 58, 8, 40});
             // Ends with the same point twice, a last piece of no length.
             return b.polyline({4, 60, 20, 44, 36, 60, 44, 40, 44, 40});
         }},
        {"rectangles_pen_and_null_pen",
         [] {
             auto b = picture();
             b.createPen(PS_SOLID, 0, rgb(255, 0, 0)).selectObject(0).createBrush(BS_SOLID, rgb(0, 128, 0)).selectObject(1);
             b.rectangle(3, 3, 30, 20).rectangle(40, 30, 34, 50);  // the second one given right to left
             // A null pen takes one pixel off the width and the height, so by that rule the 1 x 1
             // box has nothing left to fill.
             nullPen(b, 2).rectangle(3, 40, 30, 61).rectangle(40, 5, 41, 6);
             return b;
         }},
        {"rectangle_inside_frame_wide_pen",
         [] {
             auto b = picture();
             // This style keeps the whole 6 pixels of the frame inside the box instead of centring
             // them on its edge. The ellipse is 18 high, so its frame leaves only 6 rows for the
             // fill in the middle.
             b.createPen(PS_INSIDEFRAME, 6, rgb(0, 0, 200)).selectObject(0).createBrush(BS_SOLID, rgb(255, 255, 0)).selectObject(1);
             return b.rectangle(4, 4, 60, 40).ellipse(10, 44, 54, 62);
         }},
        {"ellipses",
         [] {
             auto b = picture();
             b.createPen(PS_SOLID, 0, rgb(255, 0, 0)).selectObject(0).createBrush(BS_SOLID, rgb(0, 128, 0)).selectObject(1);
             // Odd and even sides have different middles: these boxes are 29 x 23, 28 x 28 and 5 x
             // 3, and those without a pen 27 x 28 and 29 x 11.
             b.ellipse(2, 2, 31, 25).ellipse(34, 2, 62, 30).ellipse(40, 40, 45, 43);
             nullPen(b, 2).ellipse(2, 34, 29, 62).ellipse(33, 50, 62, 61);
             return b;
         }},
        {"thin_and_small_ellipses",
         [] {
             // Widths of one to six pixels against heights of 10 to 33, flat ones and small
             // circles, outlined and not: the steps end early on the thinnest, and two pixels
             // across is a rectangle.
             auto b = picture(96);
             b.createPen(PS_SOLID, 0, rgb(255, 0, 0)).selectObject(0).createBrush(BS_SOLID, rgb(0, 128, 0)).selectObject(1);
             int y = 2;
             // Four rows of six ellipses, w pixels wide, at x = 3, 12, 21 and so on. The tops are
             // at 2, 15, 33 and 60, so the last row ends at 93, inside the picture.
             for (int h : {10, 15, 24, 33}) {
                 for (int w = 1; w <= 6; ++w)
                     b.ellipse(9 * w - 6, y, 9 * w - 6 + w, y + h);
                 y += h + 3;
             }
             for (int d = 1; d <= 8; ++d) {
                 // The integer division puts two circles in a column, the even one at the top 2
                 // and the odd one at 12: 7 and 8 both go to x = 85.
                 int x = 58 + (d - 1) / 2 * 9, top = 2 + (d % 2) * 10;
                 b.ellipse(x, top, x + d, top + d);
             }
             b.ellipse(58, 24, 91, 27).ellipse(58, 30, 94, 34).ellipse(60, 37, 85, 42);
             nullPen(b, 2).ellipse(58, 46, 91, 48).ellipse(58, 51, 94, 54).ellipse(60, 57, 85, 62);
             // The two factors differ by one, so the width is w: for w = 3 the box runs from 79 to
             // 82.
             for (int w = 1; w <= 4; ++w)
                 b.ellipse(52 + 9 * w, 66, 52 + 10 * w, 93);
             return b;
         }},
        {"round_rectangles",
         [] {
             auto b = picture();
             b.createPen(PS_SOLID, 0, rgb(255, 0, 0)).selectObject(0).createBrush(BS_SOLID, rgb(0, 128, 0)).selectObject(1);
             // The second box is 18 x 48 but asks for corners of 30 x 60, larger than the box
             // itself.
             b.roundRect(2, 2, 40, 28, 12, 8).roundRect(44, 2, 62, 50, 30, 60);
             nullPen(b, 2).roundRect(2, 34, 40, 62, 9, 9);
             return b;
         }},
        {"chord_pie_arc",
         [] {
             auto b = picture();
             b.createPen(PS_SOLID, 0, rgb(255, 0, 0)).selectObject(0).createBrush(BS_SOLID, rgb(0, 128, 0)).selectObject(1);
             // After the box come two points; the rays to them from the box's centre bound the
             // curve, which runs counter-clockwise from the first to the second.
             b.pie(2, 2, 40, 30, 40, 5, 2, 30).chord(30, 30, 62, 62, 62, 40, 30, 50);
             return b.arc(2, 34, 28, 62, 2, 34, 28, 62);
         }},
        {"arcs_from_ray_to_ray",
         [] {
             // Rays through a pixel's corner, along the box's middle and beyond it; the last
             // pixel is left out.
             auto b = picture();
             b.createPen(PS_SOLID, 0, rgb(0, 0, 200)).selectObject(0);
             // The centre of this box is 22, 18, so the rays of the second arc point straight up
             // and straight down.
             b.arc(2, 2, 42, 34, 52, -6, -8, 20).arc(2, 2, 42, 34, 22, 0, 22, 64);
             return b.arc(20, 30, 60, 62, 20, 20, 80, 80).arc(20, 30, 60, 62, 80, 60, 10, 40);
         }},
        {"hatched_brushes_from_the_device_origin",
         [] {
             auto b = picture();
             b.createPen(PS_NULL, 0, 0).selectObject(0).setBkColor(rgb(255, 255, 0));
             for (int hatch = 0; hatch < 6; ++hatch) {
                 b.createBrush(BS_HATCHED, rgb(0, 0, 255), hatch).selectObject(1);
                 // Even hatches fill their gaps with the yellow background colour; odd ones leave
                 // what is there.
                 b.setBkMode(hatch % 2 ? TRANSPARENT : OPAQUE);
                 // Three columns and two rows. The corners do not fall on multiples of 8, the size
                 // of a hatch pattern, so a pattern started at the figure's corner instead of the
                 // device's origin would show.
                 int x = 3 + (hatch % 3) * 20, y = 5 + (hatch / 3) * 29;
                 b.rectangle(x, y, x + 19, y + 27).deleteObject(1);
             }
             return b;
         }},
        {"pattern_brush",
         [] {
             auto b = picture();
             b.createPen(PS_NULL, 0, 0).selectObject(0);
             // Two diagonals over halves of different colours: a pattern shifted, or mirrored left
             // to right, does not look the same.
             std::vector<std::uint32_t> pattern;
             for (int y = 0; y < 8; ++y)
                 for (int x = 0; x < 8; ++x)
                     pattern.push_back(x == y || x == 7 - y ? 0xFF0000 : (x < 4 ? 0x00FF00 : 0xFFFFFF));
             b.createDibPatternBrush(wmfbuilder::dib24(8, 8, pattern)).selectObject(1);
             return b.rectangle(3, 5, 40, 39).polygon({45, 3, 62, 60, 30, 60});
         }},
        {"rop2_on_figures",
         [] {
             auto b = picture();
             b.createPen(PS_NULL, 0, 0).selectObject(0).createBrush(BS_SOLID, rgb(0, 200, 255)).selectObject(1);
             // Covers the upper 32 rows. The ellipses below run from row 10 to 60, so each raster
             // operation meets this colour and white.
             b.rectangle(0, 0, 65, 33);
             b.createBrush(BS_SOLID, rgb(255, 60, 0)).selectObject(2);
             int x = 2;
             for (int rop : {R2_NOT, R2_XORPEN, R2_MASKPEN, R2_MERGEPEN}) {
                 b.setRop2(rop).ellipse(x, 10, x + 14, 60);
                 // The ellipses are 14 wide, so a step of 15 keeps them from touching and mixing
                 // their results.
                 x += 15;
             }
             return b;
         }},
        {"raster_operations_of_patblt",
         [] {
             auto b = picture();
             b.createBrush(BS_SOLID, rgb(0, 200, 0)).selectObject(0).patBlt(0, 0, 64, 32, 0x00F00021);
             b.createBrush(BS_HATCHED, rgb(200, 0, 200), 4).selectObject(1);
             // The first two blocks cross the edge between the green half and the white one.
             // DSTINVERT ignores the brush; the last operation has truth table 0, which gives
             // black whatever is there.
             return b.patBlt(4, 4, 26, 56, PATINVERT).patBlt(34, 4, 26, 56, DSTINVERT).patBlt(20, 40, 30, 20, 0x00000042);
         }},
        {"stretch_modes_enlarging",
         [] {
             auto b = picture();
             // 5 x 4 pixels drawn at 19 x 29 are 3.8 and 7.25 times as large, so source pixels
             // cannot all come out the same size and the rounding shows.
             auto dib = wmfbuilder::dib24(5, 4, gradient(5, 4));
             int x = 1;
             for (int mode : {BLACKONWHITE, COLORONCOLOR, HALFTONE}) {
                 b.setStretchBltMode(mode).stretchDib(x, 2, 19, 29, 0, 0, 5, 4, dib);
                 x += 21;
             }
             // The negative width mirrors the bitmap: it is drawn from x = 60 to the left.
             return b.setStretchBltMode(COLORONCOLOR).stretchDib(60, 34, -17, 27, 0, 0, 5, 4, dib);
         }},
        {"stretch_modes_shrinking",
         [] {
             auto b = picture();
             // 37 x 41 pixels go into 14 x 17, between two and three source pixels for one, so the
             // modes must differ in what they drop, combine or average.
             auto dib = wmfbuilder::dib24(37, 41, gradient(37, 41));
             int x = 1;
             for (int mode : {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR, HALFTONE}) {
                 b.setStretchBltMode(mode).stretchDib(x, 2, 14, 17, 0, 0, 37, 41, dib);
                 x += 15;
             }
             // Takes only part of the source, starting at 3, 5, and combines it with the white
             // page by XOR, which inverts it.
             return b.setStretchBltMode(COLORONCOLOR).stretchDib(2, 30, 30, 30, 3, 5, 31, 33, dib, SRCINVERT);
         }},
        {"clip_rectangles_under_mapping",
         [] {
             auto b = picture();
             b.setMapMode(MM_ANISOTROPIC).setWindowExt(300, 300).setViewportExt(64, 64);
             b.createPen(PS_NULL, 0, 0).selectObject(0).createBrush(BS_SOLID, rgb(160, 0, 0)).selectObject(1);
             // One unit is 64 / 300 of a pixel, so these edges fall between pixels: 12 becomes
             // 2.56 and 251 becomes 53.55.
             b.intersectClipRect(12, 17, 251, 263).excludeClipRect(77, 83, 163, 171);
             // Larger than the clipping area, so what is painted is the clipping area itself.
             return b.rectangle(0, 0, 300, 300);
         }},
        {"clip_region_selected_under_mapping",
         [] {
             // A selected region, then rectangles cut from it, at a scale that puts their edges
             // between pixels.
             auto b = picture();
             b.setMapMode(MM_ANISOTROPIC).setWindowExt(300, 300).setViewportExt(64, 64);
             b.createPen(PS_NULL, 0, 0).selectObject(0).createBrush(BS_SOLID, rgb(0, 120, 0)).selectObject(1);
             // The pen and the brush hold slots 0 and 1, so the region is object 2. Selecting it
             // replaces the clipping so far, so the two clip rectangles must come after it.
             b.createRegion({{7, 11, 143, 101}, {31, 117, 287, 289}}).selectClipRegion(2);
             b.excludeClipRect(50, 40, 97, 73).intersectClipRect(3, 5, 271, 281);
             return b.rectangle(0, 0, 300, 300);
         }},
        {"text_alignment",
         [] {
             auto b = picture(96);
             // A negative height is that of the characters, 14 pixels to the em; a positive one,
             // as in some later cases, is that of the whole cell.
             b.createFont(-14, "Arial").selectObject(0).setBkMode(TRANSPARENT);
             b.textOut(4, 4, "Left").setTextAlign(TA_CENTER).textOut(48, 30, "Mid");
             // The alignment stays until it is set again, so each piece of text needs its own
             // before it.
             b.setTextAlign(TA_RIGHT | TA_BOTTOM).textOut(92, 60, "Right").setTextAlign(TA_BASELINE).textOut(4, 88, "Base");
             return b;
         }},
        {"text_dx_extra_justification",
         [] {
             auto b = picture(96);
             b.createFont(-13, "Arial").selectObject(0).setBkMode(TRANSPARENT);
             // The list replaces the font's own advances: the letters start at 2, 16, 30 and 44.
             b.extTextOut(2, 2, 0, {}, "wide", {14, 14, 14, 14});
             // Adds 3 pixels after each character and then goes back to 0, or the next line would
             // be spaced out too.
             b.setTextCharacterExtra(3).textOut(2, 24, "extra").setTextCharacterExtra(0);
             // 20 pixels shared out over 2 spaces, 10 for each in "a b c".
             b.setTextJustification(20, 2).textOut(2, 46, "a b c").setTextJustification(0, 0);
             return b;
         }},
        {"text_underline_opaque_clipped",
         [] {
             auto b = picture(96);
             b.createFont(-16, "Arial", 400, 0, 0, true, true).selectObject(0);
             b.setBkMode(OPAQUE).setBkColor(rgb(255, 255, 0)).textOut(4, 4, "Under");
             // The background mode is transparent again, so the cyan behind "Opaque" can come only
             // from ETO_OPAQUE, which fills the given rectangle by itself.
             b.setBkMode(TRANSPARENT).setBkColor(rgb(0, 255, 255));
             // The last rectangle starts 6 pixels to the right of the text and 2 below its top, so
             // it cuts into the glyphs.
             b.extTextOut(4, 40, ETO_OPAQUE, {2, 36, 90, 60}, "Opaque").extTextOut(4, 70, ETO_CLIPPED, {10, 72, 40, 80}, "Clipped");
             return b;
         }},
        {"text_smoothed_by_size",
         [] {
             // Grey where the face's table asks for it (24 and 7 pixels an em), sharp between
             // (12); coloured text blended with a coloured background.
             auto b = picture(128);
             // No font is deleted in this case, so each new one takes the next slot, from 0 to 4.
             b.createFont(-24, "Arial").selectObject(0).setBkMode(TRANSPARENT).textOut(2, 2, "Smooth");
             b.createFont(-12, "Arial").selectObject(1).textOut(2, 34, "Sharp at twelve");
             b.createFont(-7, "Arial").selectObject(2).textOut(2, 52, "Smoothed at seven pixels");
             b.createFont(-20, "Arial").selectObject(3).setTextColor(rgb(200, 0, 0));
             b.setBkMode(OPAQUE).setBkColor(rgb(190, 225, 255)).textOut(2, 66, "Red on blue");
             b.createFont(-36, "Arial", 700).selectObject(4).setBkMode(TRANSPARENT).setTextColor(rgb(0, 0, 120));
             return b.textOut(2, 88, "Bold");
         }},
        {"text_smoothed_underline_strike_out",
         [] {
             auto b = picture(96);
             b.createFont(-24, "Arial", 400, 0, 0, true, true).selectObject(0).setBkMode(TRANSPARENT).textOut(2, 2, "Lines");
             // Each later font is selected under its own slot. The text colour set here also holds
             // for the two pieces of text that follow.
             b.createFont(-40, "Arial", 700, 0, 0, true, true).selectObject(1).setTextColor(rgb(0, 100, 0)).textOut(2, 34, "Ab");
             b.createFont(-7, "Arial", 400, 0, 0, true, false).selectObject(2).textOut(60, 80, "small");
             return b.createFont(-20, "Arial").selectObject(3).extTextOut(2, 72, ETO_CLIPPED, {5, 78, 40, 90}, "Clipped");
         }},
        {"text_smoothed_sizes_under_mapping",
         [] {
             // Heights that fall between whole pixels: 23.68 pixels (character height) and
             // 32.64 (cell height).
             auto b = picture(64);
             // 64 pixels over 500 units is 0.128 pixel a unit: 185 becomes 23.68 and 255 becomes
             // 32.64.
             b.setMapMode(MM_ANISOTROPIC).setWindowExt(500, 500).setViewportExt(64, 64).setBkMode(TRANSPARENT);
             b.createFont(-185, "Arial").selectObject(0).textOut(10, 10, "Frac");
             return b.createFont(255, "Arial", 700).selectObject(1).textOut(10, 220, "Cell");
         }},
        {"text_smoothed_average_width",
         [] {
             // Fonts asked for at an average width: 10.88 and 20.48 pixels.
             auto b = picture(128);
             b.setMapMode(MM_ANISOTROPIC).setWindowExt(1000, 1000).setViewportExt(128, 128).setBkMode(TRANSPARENT);
             // The last argument is the average width, again at 0.128 pixel a unit: 85 becomes
             // 10.88. The other fonts here leave it out and keep the face's own proportions.
             b.createFont(-185, "Arial", 400, 0, 0, false, false, 85).selectObject(0).textOut(20, 20, "Narrowed");
             return b.createFont(255, "Arial", 700, 0, 0, false, false, 160).selectObject(1).textOut(20, 300, "Wide");
         }},
        {"dashed_thin_pens_along_lines_and_polylines",
         [] {
             // The pattern counts the pixels along the longer axis; it starts afresh at each LineTo
             // and runs on along a polyline; the gaps take the background colour when opaque.
             auto b = picture();
             b.createPen(PS_DASH, 0, 0).selectObject(0).setBkMode(TRANSPARENT);
             // Three LineTo calls in a row, against one polyline of as many pieces below, to tell
             // a pattern that starts afresh from one that runs on.
             b.moveTo(2, 4).lineTo(30, 4).lineTo(40, 14).lineTo(62, 16);
             b.polyline({2, 20, 25, 20, 35, 34, 62, 30}).deleteObject(0);
             b.setBkMode(OPAQUE).setBkColor(rgb(255, 255, 0));
             b.createPen(PS_DOT, 0, rgb(0, 0, 200)).selectObject(0).moveTo(62, 40).lineTo(2, 44).deleteObject(0);
             b.createPen(PS_DASHDOT, 0, rgb(200, 0, 0)).selectObject(0).moveTo(2, 50).lineTo(62, 52).deleteObject(0);
             b.createPen(PS_DASHDOTDOT, 0, 0).selectObject(0);
             return b.polyline({2, 58, 30, 62, 40, 56, 62, 60});
         }},
        {"dashed_thin_pens_round_rectangles_and_polygons",
         [] {
             // A rectangle's dashes run from its top right corner to the left and round, its fill
             // inside the frame; a polygon's from its first point, over its fill.
             auto b = picture();
             b.createPen(PS_DASH, 0, 0).selectObject(0).createBrush(BS_SOLID, rgb(0, 192, 0)).selectObject(1);
             b.setBkMode(TRANSPARENT).rectangle(2, 2, 30, 26).polygon({34, 4, 62, 10, 50, 30, 36, 20}).deleteObject(0);
             // The old pen was deleted, so this one takes slot 0 again while the green brush stays
             // selected from slot 1. From here on the gaps are yellow.
             b.createPen(PS_DOT, 0, rgb(0, 0, 200)).selectObject(0).setBkMode(OPAQUE).setBkColor(rgb(255, 255, 0));
             return b.rectangle(2, 34, 29, 61).polygon({36, 36, 62, 40, 44, 62});
         }},
        {"dashed_thin_pens_round_ellipses_and_arcs",
         [] {
             // The dashes run counter-clockwise from the right end of an ellipse's middle row, over
             // its whole fill, and along an arc from its first pixel.
             auto b = picture();
             b.createPen(PS_DASH, 0, 0).selectObject(0).createBrush(BS_SOLID, rgb(0, 192, 0)).selectObject(1);
             // The arc runs between opposite corners of its box, so it covers about half of the
             // ellipse. The pen is deleted last, to free its slot for the next one.
             b.setBkMode(TRANSPARENT).ellipse(2, 2, 40, 27).ellipse(44, 2, 61, 31).arc(2, 30, 40, 50, 40, 30, 2, 50).deleteObject(0);
             b.createPen(PS_DASHDOT, 0, rgb(200, 0, 0)).selectObject(0).setBkMode(OPAQUE).setBkColor(rgb(255, 255, 0));
             return b.ellipse(3, 52, 40, 63).arc(42, 34, 62, 62, 52, 62, 62, 30);
         }},
        {"wide_pens_with_dash_styles_are_solid",
         [] {
             auto b = picture();
             int y = 6, slot = 0;
             for (int style : {PS_DASH, PS_DOT, PS_DASHDOT}) {
                 // The widths are 2, 3 and 4; GDI draws dashes only with pens one pixel wide. The
                 // null brush leaves the rectangles unfilled.
                 b.createPen(style, 2 + slot, rgb(0, 0, 160)).selectObject(0).createBrush(BS_NULL, 0).selectObject(1);
                 b.moveTo(4, y).lineTo(60, y).moveTo(4, y + 6).lineTo(40, y + 14);
                 // Both slots are freed, so the next round finds its pen in 0 and its brush in 1
                 // again.
                 b.rectangle(44, y + 5, 60, y + 15).deleteObject(0).deleteObject(1);
                 y += 20;
                 ++slot;
             }
             return b;
         }},
        {"text_smoothed_escapement",
         [] {
             auto b = picture(96);
             // The angle is in tenths of a degree, counter-clockwise: 300 is 30 degrees, and 900
             // below runs straight up.
             b.createFont(-24, "Arial", 400, 300).selectObject(0).setBkMode(TRANSPARENT).textOut(6, 80, "Angled");
             return b.createFont(-20, "Arial", 700, 900).selectObject(1).setTextColor(rgb(0, 0, 160)).textOut(72, 92, "Up");
         }},
        {"dashed_thin_pen",
         [] {
             auto b = picture();
             b.createPen(PS_DASH, 0, 0).selectObject(0).setBkMode(TRANSPARENT);
             // One level line and one that falls 30 pixels over 60, each after its own MoveTo, so
             // both start the pattern afresh.
             return b.moveTo(2, 10).lineTo(62, 10).moveTo(2, 20).lineTo(62, 50);
         }},
    };
    return all;
}

// Cases whose GDI rendering we do not reach yet, with the reason and the most pixels that differ
// (for text, the most that fall outside the reference's neighbourhoods: see textDiffering).
struct Exception {
    std::string reason;
    int maxDiffering;
};
// Keyed by the name of a case; a case that is not listed may not differ at all. The figures are
// upper bounds, so a change that makes a case worse than its bound fails, and one that improves it
// can lower the bound.
const std::map<std::string, Exception> exceptions = {
    {"text_smoothed_average_width", {"the face scaled across: the reference's glyphs are a fraction of a pixel narrower", 29}},
    {"text_dx_extra_justification", {"the reference leaves out SetTextJustification's extra space: \"a b c\" at its natural spacing", 40}},
    {"text_underline_opaque_clipped",
     {"the reference's cell and lines run two pixels past its sharp glyphs' advances, and it draws the lines outside "
      "the clipping rectangle",
      126}},
    {"text_smoothed_by_size", {"FreeType 2.13 hints the seven-pixel line lighter than the reference's FreeType 2.12 does", 21}},
    {"text_smoothed_underline_strike_out", {"FreeType 2.13 hints the small sizes lighter than the reference's FreeType 2.12 does", 10}},
};

fs::path fixtureDir()
{
    const char* env = std::getenv("PICTAVO_SOURCE_DIR");
    // The environment variable wins over the path built in, but an empty one counts as not set.
    fs::path source = env && *env ? fs::path(env) : fs::path(PICTAVO_SOURCE_DIR);
    return source / "tests" / "formats" / "wmf_gdi";
}

// Pixels whose channels differ by more than 2, as the corpus figures count them.
int differing(const QImage& a, const QImage& b)
{
    // Walks over a's pixels and reads b at the same places, so both must have the same size;
    // DrawsAsGdiDoes asserts that first.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // A pixel counts once however many channels differ: a difference of 2 passes, one of 3
            // counts.
            count += std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 || std::abs(qBlue(p) - qBlue(q)) > 2;
        }
    return count;
}

// Text is compared by a rule that holds across the versions of the faces and of FreeType that
// Debian ships, whose glyphs differ in their hinting: a stem a pixel over, a small size drawn
// lighter. A pixel of either rendering passes when it lies within the range that the other takes
// in its 3 x 3 neighbourhood, widened by kTextLevels in each channel. A glyph a pixel off
// passes; one two pixels off, missing, or in another colour does not.
constexpr int kTextLevels = 96;

// Tests a's pixels against b only, one direction of the rule; textDiffering adds the other.
int outsideNeighbourhoods(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Starts with the range turned inside out, so the first neighbour sets both ends.
            std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
            // Clipped to the image: a corner pixel has a neighbourhood of 4 pixels instead of 9.
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, b.height() - 1); ++ny)
                for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, b.width() - 1); ++nx) {
                    QRgb q = b.pixel(nx, ny);
                    std::array<int, 3> channels{qRed(q), qGreen(q), qBlue(q)};
                    for (int i = 0; i < 3; ++i) {
                        low[i] = std::min(low[i], channels[i]);
                        high[i] = std::max(high[i], channels[i]);
                    }
                }
            QRgb p = a.pixel(x, y);
            std::array<int, 3> channels{qRed(p), qGreen(p), qBlue(p)};
            bool outside = false;
            // Where the neighbourhood is plain white, low is 255 and the bound 159, so a channel
            // of 150 is outside and one of 160 passes.
            for (int i = 0; i < 3; ++i)
                outside = outside || channels[i] < low[i] - kTextLevels || channels[i] > high[i] + kTextLevels;
            count += outside;
        }
    return count;
}

// Both directions are needed. Where a thin stroke is missing, the white pixel in its place still
// finds white next to it and passes; only the stroke's dark pixel, held against an all-white
// neighbourhood, fails. One place may be counted twice.
int textDiffering(const QImage& a, const QImage& b) { return outsideNeighbourhoods(a, b) + outsideNeighbourhoods(b, a); }

// rfind from position 0 can match only at the start, so "text_" elsewhere in a name does not
// count.
bool isText(const Case& c) { return c.name.rfind("text_", 0) == 0; }

int allowedDiffering(const Case& c)
{
    auto exception = exceptions.find(c.name);
    return exception == exceptions.end() ? 0 : exception->second.maxDiffering;
}

QImage reference(const Case& c)
{
    QImage image(QString::fromStdString((fixtureDir() / (c.name + ".png")).string()));
    // A null image is passed on so that the caller's check can name the case whose PNG did not
    // load.
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

// The picture played on white into an image of SIZE, moved by OFFSET pixels.
QImage render(const WmfPicture& picture, QSize size, QPointF offset = {})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The picture is scaled to the image's size; at its own size one picture pixel falls on one
    // image pixel. The offset moves the target without changing the scale.
    picture.play(painter, QRectF(image.rect()).translated(offset));
    return image;
}

class WmfGdi : public testing::TestWithParam<Case> {};

TEST_P(WmfGdi, DrawsAsGdiDoes)
{
    const Case& c = GetParam();
    Bytes bytes = c.build().build();
    // Comes before the reference is loaded, since in this mode the metafiles are written in order
    // to make the references. GTEST_SKIP leaves the test here.
    if (const char* out = std::getenv("PICTAVO_WRITE_WMF_GDI_CASES")) {
        std::ofstream(fs::path(out) / (c.name + ".wmf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        GTEST_SKIP() << "written for the reference";
    }
    auto parsed = WmfPicture::parse(bytes);
    ASSERT_FALSE(parsed.isError()) << parsed.error().message();
    const QImage expected = reference(c);
    ASSERT_FALSE(expected.isNull()) << "no reference rendering for " << c.name;
    const WmfPicture& picture = parsed.value();
    // The size from the file must agree with GDI's first; otherwise the pixels would be compared
    // at different scales, or outside one image.
    ASSERT_EQ(QSize(picture.width(), picture.height()), expected.size());
    const QImage ours = render(picture, expected.size());
    const int count = isText(c) ? textDiffering(ours, expected) : differing(ours, expected);
    // A case without an exception must match entirely. One with an exception is held to its bound,
    // and its present count is printed, so that a bound grown too wide can be seen.
    auto exception = exceptions.find(c.name);
    if (exception == exceptions.end()) {
        EXPECT_EQ(count, 0) << c.name << ": pixels differ from GDI's";
    } else {
        EXPECT_LE(count, exception->second.maxDiffering) << c.name << " (" << exception->second.reason << ")";
        std::printf("%s: %d pixels differ (%s)\n", c.name.c_str(), count, exception->second.reason.c_str());
    }
    // The variable names a directory. The picture is kept for any difference, also one within an
    // exception's bound.
    if (count > 0 && std::getenv("PICTAVO_WMF_GDI_KEEP"))
        ours.save(QString::fromStdString(std::string(std::getenv("PICTAVO_WMF_GDI_KEEP")) + "/" + c.name + ".png"));
}

// The rule for text still tells a misplaced glyph: the same text two pixels across or down fails.
class WmfGdiText : public testing::TestWithParam<Case> {};

// Holds the shifted text to the case's own allowance rather than to zero: an exception raised so
// far that text two pixels off would pass under it fails here.
TEST_P(WmfGdiText, TwoPixelsOffIsTold)
{
    const Case& c = GetParam();
    auto parsed = WmfPicture::parse(c.build().build());
    ASSERT_FALSE(parsed.isError()) << parsed.error().message();
    const QImage expected = reference(c);
    ASSERT_FALSE(expected.isNull()) << "no reference rendering for " << c.name;
    for (QPointF offset : {QPointF(2, 0), QPointF(0, 2)})
        EXPECT_GT(textDiffering(render(parsed.value(), expected.size(), offset), expected), allowedDiffering(c))
            << c.name << " moved by " << offset.x() << ", " << offset.y();
}

// Picks by the same isText that chooses the rule in DrawsAsGdiDoes, so the text rule is put to
// this test for each case that uses it.
std::vector<Case> textCases()
{
    std::vector<Case> text;
    std::copy_if(cases().begin(), cases().end(), std::back_inserter(text), isText);
    return text;
}

// The instances take their names from the cases, so these must be unique and made of letters,
// digits and underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Rules, WmfGdi, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Rules, WmfGdiText, testing::ValuesIn(textCases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
