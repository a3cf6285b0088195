// The skin's drawing decisions: colour arithmetic, shading profiles, frame and arrow
// pixels, glyph and caption placement, and the layouts of thumbs, tabs and toolbars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/draw_rules.h"

namespace {

// A small character raster: rectangles are painted with a letter, '.' is untouched.
struct Raster {
  int width, height;
  std::vector<std::string> rows;
  Raster(int w, int h) : width(w), height(h), rows(size_t(h), std::string(size_t(w), '.')) {}
  void Fill(const SkinRect& r, char c) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
      for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x)
        rows[size_t(y)][size_t(x)] = c;
  }
};

Raster Frame(int w, int h, unsigned sides) {
  Raster raster(w, h);
  for (const FrameLine& line : FrameEdgeLines(0, 0, w, h, sides))
    raster.Fill(line.rect, line.topLeftColour ? 'T' : 'B');
  return raster;
}

TEST(SkinDraw, FrameEdgesGiveCornersToTheirSideColours) {
  struct Case {
    unsigned sides;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {kSidesAll, {"TTTB", "T..B", "BBBB"}},
      {0x200F, {"TTTB", "T..B", "BBBB"}},  // bits above the four sides are ignored
      {kSideTop | kSideLeft, {"TTT.", "T...", "...."}},
      {kSideBottom, {"....", "....", "BBBB"}},
      {kSideRight, {"...B", "...B", "...B"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Frame(4, 3, c.sides).rows, c.expected) << "sides " << c.sides;
}

TEST(SkinDraw, EdgeColoursFollowThePaletteIndicesLiterally) {
  struct Case {
    unsigned edge;
    int outerTl, outerBr, innerTl, innerBr;
  };
  const Case cases[] = {
      {kEdgeRaised, kColourLight, kColourDarkShadow, kColourHighlight, kColourShadow},
      {kEdgeSunken, kColourShadow, kColourHighlight, kColourDarkShadow, kColourLight},
      {kEdgeEtched, kColourShadow, kColourHighlight, kColourHighlight, kColourShadow},
      {kEdgeSunkenOuter, kColourShadow, kColourHighlight, -1, -1},
      {kEdgeRaisedOuter | kEdgeSunkenOuter, kColourLight, kColourDarkShadow, -1, -1},
      {0, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    const EdgeColours e = SkinEdgeColours(c.edge);
    EXPECT_EQ(e.outerTopLeft, c.outerTl) << c.edge;
    EXPECT_EQ(e.outerBottomRight, c.outerBr) << c.edge;
    EXPECT_EQ(e.innerTopLeft, c.innerTl) << c.edge;
    EXPECT_EQ(e.innerBottomRight, c.innerBr) << c.edge;
  }
}

TEST(SkinDraw, ButtonFacesByState) {
  struct Case {
    unsigned flags;
    std::vector<std::pair<int, int>> frames;
  };
  const Case cases[] = {
      {0, {{kColourLight, kColourDarkShadow}, {kColourHighlight, kColourShadow}}},
      {kFacePressed, {{kColourShadow, kColourHighlight}, {kColourDarkShadow, kColourLight}}},
      {kFaceChecked, {{kColourDarkShadow, kColourLight}}},
      {kFaceChecked | kFacePressed,
       {{kColourShadow, kColourHighlight}, {kColourDarkShadow, kColourLight}}},
      {kFaceFlat, {{kColourHighlight, kColourShadow}}},
      {kFaceFlat | kFacePressed, {{kColourShadow, kColourHighlight}}},
      {kFaceDisabled, {{kColourLight, kColourDarkShadow}, {kColourHighlight, kColourShadow}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> got;
    for (const FacePair& p : ButtonFaceFrames(c.flags))
      got.emplace_back(p.topLeft, p.bottomRight);
    EXPECT_EQ(got, c.frames) << "flags " << c.flags;
  }
}

TEST(SkinDraw, TriangleRowsAndColumns) {
  // Width 7, height 4 at 10, 20: rows 7, 5, 3, 1 going down; with height -4 going up.
  const std::vector<SkinRect> down = {
      {10, 20, 17, 21}, {11, 21, 16, 22}, {12, 22, 15, 23}, {13, 23, 14, 24}};
  EXPECT_EQ(TriangleRows(10, 20, 7, 4), down);
  const std::vector<SkinRect> up = {
      {10, 20, 17, 21}, {11, 19, 16, 20}, {12, 18, 15, 19}, {13, 17, 14, 18}};
  EXPECT_EQ(TriangleRows(10, 20, 7, -4), up);
  // An even width loses a pixel: 8 gives 7, 5, 3, 1, moved down by (4 - 4) / 2 = 0.
  EXPECT_EQ(TriangleRows(0, 0, 8, 4).size(), 4u);
  EXPECT_EQ(TriangleRows(0, 0, 8, 4)[0].Width(), 7);

  Raster left(4, 10), right(4, 10);
  for (const SkinRect& c : TriangleColumns(3, 0, -4))
    left.Fill(c, '#');
  for (const SkinRect& c : TriangleColumns(0, 0, 4))
    right.Fill(c, '#');
  // (|4| - 3) / 2 = 0: the first, tallest column stays at x.
  EXPECT_EQ(left.rows, (std::vector<std::string>{"...#", "..##", ".###", "####", ".###", "..##",
                                                 "...#", "....", "....", "...."}));
  EXPECT_EQ(right.rows, (std::vector<std::string>{"#...", "##..", "###.", "####", "###.", "##..",
                                                  "#...", "....", "....", "...."}));
}

TEST(SkinDraw, ShadeProfiles) {
  // Intensity 70 (0x464646) over 20 rows: mid 10, so l = 10, hi 80, up 75, lo 65.
  const std::vector<int> rows = {80, 80, 80, 80, 80, 80, 79, 78, 77, 76,
                                 70, 69, 68, 67, 66, 65, 65, 65, 65, 65};
  EXPECT_EQ(ShadeProfile(0, 20, 70, false), rows);
  std::vector<int> pressed = rows;
  const int firstQuarter[] = {65, 68, 71, 74, 77};
  std::copy(std::begin(firstQuarter), std::end(firstQuarter), pressed.begin());
  EXPECT_EQ(ShadeProfile(0, 20, 70, true), pressed);

  // 300 columns: l is cut to 14, hi 84, up 77, lo 63.
  const std::vector<int> columns = ShadeProfile(0, 300, 70, false);
  ASSERT_EQ(columns.size(), 300u);
  for (int x = 0; x < 75; ++x)
    EXPECT_EQ(columns[size_t(x)], 84) << x;
  EXPECT_EQ(columns[75], 84);
  EXPECT_EQ(columns[149], 78);
  EXPECT_EQ(columns[150], 70);
  EXPECT_EQ(columns[224], 64);
  for (int x = 225; x < 300; ++x)
    EXPECT_EQ(columns[size_t(x)], 63) << x;

  // Offset rectangles: `mid` is a coordinate, so a rectangle lower down gets l = 14.
  const std::vector<int> lower = ShadeProfile(100, 120, 70, false);
  EXPECT_EQ(lower.front(), 84);
  EXPECT_EQ(lower.back(), 63);
  // Tones stay in the byte range near white and black.
  for (int v : ShadeProfile(0, 40, 250, false))
    EXPECT_LE(v, 255);
  for (int v : ShadeProfile(0, 40, 3, true))
    EXPECT_GE(v, 0);
  EXPECT_TRUE(ShadeProfile(5, 5, 70, false).empty());
}

TEST(SkinDraw, HsiRoundTrips) {
  for (int grey : {0, 1, 70, 128, 255}) {
    const SkinHsi hsi = RgbToHsi(uint8_t(grey), uint8_t(grey), uint8_t(grey));
    EXPECT_EQ(hsi.hue, 0);
    EXPECT_EQ(hsi.saturation, 0);
    EXPECT_EQ(hsi.intensity, grey);
    const SkinRgb rgb = HsiToRgb(hsi.hue, hsi.saturation, hsi.intensity);
    EXPECT_EQ(rgb.red, grey);
    EXPECT_EQ(rgb.green, grey);
    EXPECT_EQ(rgb.blue, grey);
  }
  struct Colour {
    int r, g, b;
  };
  // One colour in each hue sector, and one with blue above green (hue past one half).
  const Colour colours[] = {{200, 100, 50}, {60, 180, 90}, {40, 80, 200}, {180, 40, 160}};
  for (const Colour& c : colours) {
    const SkinHsi hsi = RgbToHsi(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b));
    const SkinRgb rgb = HsiToRgb(hsi.hue, hsi.saturation, hsi.intensity);
    EXPECT_NEAR(rgb.red, c.r, 4) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(rgb.green, c.g, 4) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(rgb.blue, c.b, 4) << c.r << "," << c.g << "," << c.b;
  }
  // A brighter tone of a saturated colour that leaves the gamut reads 255, not a wrap.
  const SkinHsi red = RgbToHsi(250, 10, 10);
  EXPECT_EQ(HsiToRgb(red.hue, red.saturation, 200).red, 255);
}

TEST(SkinDraw, CheckGlyphsAndPlacement) {
  struct Glyph {
    int state;
    bool enabled;
    const char* name;
  };
  const Glyph glyphs[] = {
      {0, true, "CHECKD_DESON"},    {1, true, "CHECKD_SELON"},   {2, true, "CHECKD_SEMION"},
      {3, true, "CHECKD_SELON"},    {0, false, "CHECKD_DESOFF"}, {1, false, "CHECKD_SELOFF"},
      {2, false, "CHECKD_SEMIOFF"},
  };
  for (const Glyph& g : glyphs)
    EXPECT_STREQ(CheckGlyphName(g.state, g.enabled), g.name) << g.state << g.enabled;

  // 100 x 13, glyph side 13, "t" 4 wide: glyph at 0, 0, caption from 18.
  CheckBoxLayout box = CheckBoxGeometry(100, 13, 13, false, 4);
  int x, y;
  CentreGlyph(box.glyphBox, 13, 13, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(box.text.left, 18);
  EXPECT_FALSE(box.rightAligned);
  // With the text on the left: glyph at 87, caption right-aligned in 0..87.
  box = CheckBoxGeometry(100, 13, 13, true, 4);
  CentreGlyph(box.glyphBox, 13, 13, &x, &y);
  EXPECT_EQ(x, 87);
  EXPECT_EQ(box.text, (SkinRect{0, 0, 87, 13}));
  EXPECT_TRUE(box.rightAligned);
  // A taller box centres the glyph vertically.
  box = CheckBoxGeometry(100, 21, 13, false, 4);
  CentreGlyph(box.glyphBox, 13, 13, &x, &y);
  EXPECT_EQ(y, 4);

  // A radio button's caption starts at the glyph's top unless multiline.
  const CheckBoxLayout radio = RadioGeometry(100, 21, 13, 4, false);
  EXPECT_EQ(radio.glyphBox, (SkinRect{0, 3, 13, 16}));
  EXPECT_EQ(radio.text, (SkinRect{18, 3, 100, 21}));
  EXPECT_EQ(RadioGeometry(100, 21, 13, 4, true).text.top, 0);
}

TEST(SkinDraw, StaticsPaintedBySkinOrLeftToTheControl) {
  struct Case {
    unsigned style, exStyle;
    bool caption, enabled, subclassed, painted;
  };
  const Case cases[] = {
      {0x0, 0, true, true, false, false},           // enabled plain text: the control's own
      {0x0, 0, true, false, false, true},           // disabled text: the skin's grey
      {0x0, 0, false, false, false, false},         // disabled but empty
      {0x10, 0, false, true, false, true},          // etched horizontal line
      {0x12, 0, false, true, false, true},          // etched frame
      {0x1000, 0, true, true, false, true},         // sunken
      {0x1000, 0x20000, true, true, false, false},  // sunken with static edge, enabled
      {0x1000, 0x20000, true, false, false, true},  // ... disabled with a caption
      {0x1000, 0x20000, false, false, false, false},
      {0x0, 0x200, false, true, false, true},  // client edge
      {0x10, 0, false, true, true, false},     // subclassed by other code
  };
  for (const Case& c : cases)
    EXPECT_EQ(StaticIsSkinPainted(c.style, c.exStyle, c.caption, c.enabled, c.subclassed),
              c.painted)
        << std::hex << c.style << " " << c.exStyle << " " << c.caption << c.enabled;

  struct Flags {
    unsigned style, flags;
  };
  const Flags flags[] = {
      {0x0, 0x10},       {0x1, 0x11},       {0x2, 0x12},          {0x4000, 0x48010},
      {0x8000, 0x44010}, {0xC000, 0x4C010}, {0x201, 0x11 | 0x24},
  };
  for (const Flags& f : flags)
    EXPECT_EQ(StaticTextFlags(f.style), f.flags) << std::hex << f.style;
}

TEST(SkinDraw, DraggedScrollThumb) {
  // 234 wide, arrows 17, range 0..100, page 10: scale 2, thumb 20 long from 17 + 2 x pos.
  ScrollDrag d;
  d.length = 234;
  d.arrow = 17;
  d.start = 17;
  d.end = 217;
  d.minimum = 0;
  d.maximum = 100;
  d.page = 10;
  d.systemNear = 40;
  d.systemFar = 60;
  struct Case {
    int trackPos, cursor, thumbNear, thumbFar;
  };
  const Case cases[] = {
      {30, 80, 77, 97},     // follows the track position
      {30, 20, 40, 60},     // cursor off the thumb: the system's span
      {95, 210, 197, 217},  // clamped at the far end of the track
      {0, 20, 17, 37},
  };
  for (const Case& c : cases) {
    d.trackPos = c.trackPos;
    d.cursor = c.cursor;
    int thumbNear, thumbFar;
    DraggedThumbSpan(d, &thumbNear, &thumbFar);
    EXPECT_EQ(thumbNear, c.thumbNear) << c.trackPos;
    EXPECT_EQ(thumbFar, c.thumbFar) << c.trackPos;
  }
  // A page of 0 uses the arrow length as the thumb length.
  d.page = 0;
  d.trackPos = 50;
  d.cursor = 110;
  int thumbNear, thumbFar;
  DraggedThumbSpan(d, &thumbNear, &thumbFar);
  EXPECT_EQ(thumbFar - thumbNear, 17);
  // An empty range keeps the system's thumb.
  d.maximum = d.minimum;
  DraggedThumbSpan(d, &thumbNear, &thumbFar);
  EXPECT_EQ(thumbNear, 40);
  EXPECT_EQ(thumbFar, 60);
}

TEST(SkinDraw, SizeGripCyclesHighlightShadowShadowGap) {
  const std::vector<GripLine> lines = SizeGripLines(16, 16, false);
  // i from 4 to 15: 12 lines, every fourth skipped.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_TRUE(lines[0].highlight);
  EXPECT_FALSE(lines[1].highlight);
  EXPECT_FALSE(lines[2].highlight);
  EXPECT_TRUE(lines[3].highlight);
  EXPECT_EQ(lines[0].x1, 4);
  EXPECT_EQ(lines[0].y1, 16);
  EXPECT_EQ(lines[0].x2, 16);
  EXPECT_EQ(lines[0].y2, 4);
  EXPECT_EQ(lines[3].x1, 8);  // the line at i = 7 is the gap
  const std::vector<GripLine> corner = SizeGripLines(16, 16, true);
  ASSERT_FALSE(corner.empty());
  EXPECT_EQ(corner[0].x1, 1);
  EXPECT_EQ(corner[0].y2, 1);
}

TEST(SkinDraw, ListGridRowHeights) {
  struct Case {
    int text;
    int icons[3];
    bool ownerDraw;
    int row;
  };
  const Case cases[] = {
      {13, {0, 0, 0}, false, 14}, {13, {0, 0, 0}, true, 16}, {13, {0, 0, 16}, false, 17},
      {13, {0, 8, 0}, false, 14},  // a smaller icon does not lower the row
      {20, {0, 0, 0}, true, 21},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ListRowHeight(c.text, c.icons, c.ownerDraw), c.row) << c.text;
}

TEST(SkinDraw, HeaderCaptionAlignment) {
  EXPECT_EQ(HeaderTextFlags(0x0), 0x8028u);
  EXPECT_EQ(HeaderTextFlags(0x2), 0x8029u);
  EXPECT_EQ(HeaderTextFlags(0x1), 0x802Au);
  EXPECT_EQ(HeaderTextFlags(0x1002), 0x8028u);  // image on the right: left-aligned text
}

TEST(SkinDraw, TabEdgesAroundTheSelectedTab) {
  const std::vector<SkinRect> items = {{2, 2, 50, 20}, {50, 2, 100, 20}, {100, 2, 150, 20}};
  const TabLayout tabs = TabGeometry(items, 1, false, 200, 100);
  ASSERT_EQ(tabs.edges.size(), 4u);
  const unsigned open = kSideLeft | kSideTop | kSideRight;
  EXPECT_EQ(tabs.edges[0].rect, (SkinRect{2, 2, 50, 22}));
  EXPECT_EQ(tabs.edges[0].sides, open);
  EXPECT_EQ(tabs.edges[1].rect, (SkinRect{100, 2, 150, 22}));
  EXPECT_EQ(tabs.edges[2].rect, (SkinRect{0, 20, 200, 100}));  // the body
  EXPECT_EQ(tabs.edges[2].sides, kSidesAll);
  EXPECT_EQ(tabs.edges[3].rect, (SkinRect{48, 0, 102, 23}));  // the selected tab, larger
  EXPECT_EQ(tabs.edges[3].sides, open);
  EXPECT_EQ(tabs.fillUnderSelected, (SkinRect{50, 20, 100, 22}));

  const TabLayout buttons = TabGeometry(items, 1, true, 200, 100);
  ASSERT_EQ(buttons.edges.size(), 3u);
  EXPECT_EQ(buttons.edges[2].edge, kEdgeSunken);
  EXPECT_EQ(buttons.edges[2].rect, items[1]);
  EXPECT_EQ(buttons.fillUnderSelected.Width(), 0);

  // Without items the body is the whole control.
  const TabLayout empty = TabGeometry({}, -1, false, 200, 100);
  ASSERT_EQ(empty.edges.size(), 1u);
  EXPECT_EQ(empty.edges[0].rect, (SkinRect{0, 0, 200, 100}));
}

TEST(SkinDraw, TrackbarPointerTips) {
  const SkinRect thumb{10, 5, 21, 25};  // 11 wide: half 6
  const ThumbPointer down = TrackbarPointer(thumb, false);
  EXPECT_EQ(down.fill, (SkinRect{10, 19, 21, 25}));
  EXPECT_EQ(down.lines[0].colour, kColourLight);
  EXPECT_EQ(down.lines[0].x1, 10);
  EXPECT_EQ(down.lines[0].y1, 19);
  EXPECT_EQ(down.lines[0].x2, 16);
  EXPECT_EQ(down.lines[0].y2, 25);
  EXPECT_EQ(down.lines[3].colour, kColourDarkShadow);
  EXPECT_EQ(down.lines[3].x1, 20);
  EXPECT_EQ(down.lines[3].x2, 14);
  const ThumbPointer up = TrackbarPointer(thumb, true);
  EXPECT_EQ(up.fill, (SkinRect{10, 5, 21, 12}));
  EXPECT_EQ(up.lines[0].y1, 11);
  EXPECT_EQ(up.lines[0].y2, 5);
}

TEST(SkinDraw, ToolbarTextAndImageCentredAsOneGroup) {
  // A 41 x 41 button, a 32 x 32 image and a text 5 wide: the group starts at 2.
  int x, y;
  ToolbarContentOrigin(SkinRect{100, 0, 141, 41}, 32, 32, 5, false, &x, &y);
  EXPECT_EQ(x, 102);
  EXPECT_EQ(y, 4);
  ToolbarContentOrigin(SkinRect{100, 0, 141, 41}, 32, 32, 5, true, &x, &y);
  EXPECT_EQ(x, 103);
  EXPECT_EQ(y, 5);
  ToolbarContentOrigin(SkinRect{0, 0, 41, 41}, 32, 32, 0, false, &x, &y);
  EXPECT_EQ(x, 4);
}

}  // namespace
