#include <gtest/gtest.h>

#include <vector>

#include "panel/overlay_rules.h"

namespace {

// A small 24-bit surface with padded rows, filled with one grey.
struct Surface {
  std::vector<uint8_t> bytes;
  SBxPicBuf buf;
  Surface(int width, int height, uint8_t grey) {
    uint32_t stride = uint32_t(width) * 3 + 5;
    bytes.assign(size_t(stride) * height, grey);
    buf = SBxPicBuf{bytes.data(), int32_t(stride * height), stride, width, height, 3, 8};
  }
  const uint8_t* At(int x, int y) const { return &bytes[size_t(y) * buf.stride + x * 3]; }
  bool Is(int x, int y, uint8_t b, uint8_t g, uint8_t r) const {
    const uint8_t* p = At(x, y);
    return p[0] == b && p[1] == g && p[2] == r;
  }
};

}  // namespace

TEST(PanelOverlay, PathCurveAndMarkers) {
  Surface s(40, 30, 0);
  ScreenPoint items[] = {{5, 10, 0}, {30, 10, 1}, {30, 25, 0}};
  ScreenPoints points{items, 3, 3};
  DrawPathOverlay(s.buf, points);
  // The first segment bends slightly toward the third point: one green pixel in every
  // column between the markers, within a pixel of row 10 (8-connected).
  for (int x = 10; x <= 25; ++x) {
    int greens = 0;
    for (int y = 0; y < 30; ++y)
      greens += s.Is(x, y, 100, 250, 100) ? 1 : 0;
    EXPECT_GE(greens, 1) << x;
    EXPECT_TRUE(s.Is(x, 9, 100, 250, 100) || s.Is(x, 10, 100, 250, 100)) << x;
  }
  EXPECT_TRUE(s.Is(17, 12, 0, 0, 0));
  // The ring of an unselected marker is red, of the selected one yellow; the inner
  // 5 x 5 keeps what was below it (here the curve through the point).
  EXPECT_TRUE(s.Is(1, 6, 100, 100, 250));
  EXPECT_TRUE(s.Is(2, 14, 100, 100, 250));
  EXPECT_TRUE(s.Is(3, 12, 0, 0, 0));
  EXPECT_TRUE(s.Is(5, 10, 100, 250, 100));
  EXPECT_TRUE(s.Is(34, 6, 100, 250, 250));
  EXPECT_TRUE(s.Is(27, 13, 100, 250, 250));
  EXPECT_TRUE(s.Is(0, 0, 0, 0, 0));
  // The second segment reaches the third point: every row between is touched near x 30.
  for (int y = 15; y <= 20; ++y) {
    bool green = false;
    for (int x = 27; x <= 33; ++x)
      green = green || s.Is(x, y, 100, 250, 100);
    EXPECT_TRUE(green) << y;
  }
}

TEST(PanelOverlay, PathOffTheSurfaceIsSkipped) {
  Surface s(10, 10, 7);
  ScreenPoint items[] = {{-50, -50, 0}, {5, 5, 0}, {400, 9, 0}};
  ScreenPoints points{items, 3, 3};
  DrawPathOverlay(s.buf, points);
  // The curve enters the surface from the left on its way to the middle point.
  int greens = 0;
  for (int y = 0; y < 10; ++y)
    greens += s.Is(0, y, 100, 250, 100) ? 1 : 0;
  EXPECT_GT(greens, 0);
  // The row padding beyond the last pixel is untouched.
  for (int y = 0; y < 10; ++y)
    for (int k = 30; k < 35; ++k)
      EXPECT_EQ(s.bytes[size_t(y) * s.buf.stride + k], 7);
}

TEST(PanelOverlay, PreviewFrameInvertsTwoPixelBorder) {
  Surface s(12, 12, 0x30);
  DrawPreviewFrame(s.buf, 2, 3, 9, 10);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      bool onRow = (y == 3 || y == 4 || y == 9 || y == 10) && x >= 4 && x <= 7;
      bool onColumn = (x == 2 || x == 3 || x == 8 || x == 9) && y >= 3 && y <= 10;
      uint8_t v = onRow || onColumn ? 0xCF : 0x30;
      EXPECT_TRUE(s.Is(x, y, v, v, v)) << x << "," << y;
    }
  }
  // Drawing it again restores the picture: each frame pixel is inverted once.
  DrawPreviewFrame(s.buf, 2, 3, 9, 10);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_TRUE(s.Is(x, y, 0x30, 0x30, 0x30));
}

TEST(PanelOverlay, PreviewFrameClipsAndSurvivesTinyRects) {
  Surface s(8, 8, 0);
  DrawPreviewFrame(s.buf, -5, -5, 3, 20);  // reaches beyond three edges
  EXPECT_TRUE(s.Is(2, 0, 255, 255, 255));
  EXPECT_TRUE(s.Is(3, 7, 255, 255, 255));
  EXPECT_TRUE(s.Is(1, 4, 0, 0, 0));
  Surface t(8, 8, 0);
  DrawPreviewFrame(t.buf, 3, 3, 4, 4);  // a frame one pixel across: lines coincide
  EXPECT_TRUE(t.Is(3, 3, 255, 255, 255));
  EXPECT_TRUE(t.Is(4, 4, 255, 255, 255));
  EXPECT_TRUE(t.Is(5, 5, 0, 0, 0));
}
