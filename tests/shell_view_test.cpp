// Rendering rules of the image view: the mapping, the background, the checkerboard
// under transparency, and the greying of toolbar images.
#include <gtest/gtest.h>

#include <vector>

#include "shell/image_rules.h"
#include "shell/view_rules.h"

namespace {

// A picture over a vector the test owns.
struct OwnedPicture {
  // Declared before buf and sized in the initialiser list, so the constructor's body can point buf
  // at the finished storage. Use the struct in place: the buf of a copy would still point into the
  // bytes of the original.
  std::vector<uint8_t> bytes;
  SBxPicBuf buf;
  OwnedPicture(int width, int height, uint32_t comp, uint8_t fill)
      : bytes(size_t(width) * height * comp, fill) {
    // Rows are packed without padding, so the row size is width * comp; At() relies on this.
    buf = SBxPicBuf{
        bytes.data(), int32_t(bytes.size()), uint32_t(width * comp), width, height, comp, 8};
  }
  // Gives the first byte of a pixel, with no bounds check. On the 40 pixel wide, 3 component
  // surface below, At(10, 10) is byte (10 * 40 + 10) * 3 = 1230.
  uint8_t* At(int x, int y) { return bytes.data() + (size_t(y) * buf.width + x) * buf.comp; }
};

// Owns the three buffers that the renderer fills. View() lends pointers to them, so whatever a
// render call allocates remains here for the next call and is freed by the destructor.
struct Caches {
  SBxPicBuf opened, result, alpha;
  Caches() {
    CBxPicBufAPI::Init(opened);
    CBxPicBufAPI::Init(result);
    CBxPicBufAPI::Init(alpha);
  }
  ~Caches() {
    CBxPicBufAPI::DoneHeap(opened);
    CBxPicBufAPI::DoneHeap(result);
    CBxPicBufAPI::DoneHeap(alpha);
  }
  ViewCaches View() { return ViewCaches{&opened, &result, &alpha}; }
};

}  // namespace

// The arguments are the zoom, the view's anchor and the picture's anchor. Picture point 1010 lies
// 10 right of the anchor 1000, so it maps to 400 + 10 * 2 = 420, and 805 maps to 300 + 5 * 2 =
// 310.
TEST(ShellViewMapping, MapsBothWays) {
  const CBxPicMap map = MakeViewMap(2, 400, 300, 1000, 800);
  int x, y;
  map.MapPointSrcToDst(&x, &y, 1010, 805);
  EXPECT_EQ(x, 420);
  EXPECT_EQ(y, 310);
  double px, py;
  map.MapPointDstToSrc(&px, &py, 420, 310);
  EXPECT_DOUBLE_EQ(px, 1010);
  EXPECT_DOUBLE_EQ(py, 805);
}

// The far edges belong to the rectangle: (500, 500) becomes (200, 100), not (199, 99). Each axis
// is limited by itself, so (-10, 50) keeps its y.
TEST(ShellViewMapping, ClampsPointsIntoThePictureRectangle) {
  struct Case {
    int x, y, ex, ey;
  } cases[] = {{50, 50, 50, 50}, {-10, 50, 0, 50}, {500, 500, 200, 100}, {150, -3, 150, 0}};
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    ClampPointToRect(&x, &y, 0, 0, 200, 100);
    EXPECT_EQ(x, c.ex);
    EXPECT_EQ(y, c.ey);
  }
}

TEST(ShellViewRender, BackgroundGreyFollowsTheScheme) {
  EXPECT_EQ(ViewBackgroundGrey(2), 48);
  EXPECT_EQ(ViewBackgroundGrey(0), 190);
}

TEST(ShellViewRender, DrawsPictureOverGreyAndKeepsGreyOutside) {
  OwnedPicture picture(10, 10, 1, 200);  // a grey 8-bit picture
  OwnedPicture surface(40, 30, 3, 0);
  SBxPicBuf noAlpha;
  CBxPicBufAPI::Init(noAlpha);
  Caches caches;
  // At zoom 1 the ten pixels cover 5 to 14 on both axes, so (10, 10) below samples the picture
  // while (0, 0) and (30, 20) sample the background.
  const CBxPicMap map = MakeViewMap(1, 5, 5, 0, 0);  // picture at (5, 5)..(15, 15)
  EXPECT_TRUE(RenderViewSurface(surface.buf, caches.View(), true, picture.buf, kViewSourceResult,
                                true, noAlpha, map, 1, 48));
  EXPECT_EQ(caches.result.comp, 3u);  // cached as 8-bit colour
  EXPECT_EQ(surface.At(10, 10)[0], 200);
  EXPECT_EQ(surface.At(10, 10)[2], 200);
  EXPECT_EQ(surface.At(30, 20)[1], 48);
  EXPECT_EQ(surface.At(0, 0)[0], 48);
}

// The return value tells whether a picture was drawn, not whether the surface changed: the first
// call returns false and still fills the surface with grey 48.
TEST(ShellViewRender, EmptyCacheOrNoDrawLeavesNothingToDraw) {
  OwnedPicture surface(8, 8, 3, 7);
  SBxPicBuf empty;
  CBxPicBufAPI::Init(empty);
  Caches caches;
  const CBxPicMap map = MakeViewMap(1, 0, 0, 0, 0);
  EXPECT_FALSE(RenderViewSurface(surface.buf, caches.View(), false, empty, kViewSourceOpened, true,
                                 empty, map, 1, 48));
  EXPECT_EQ(surface.At(3, 3)[0], 48);
  // Refresh without drawing rebuilds the cache and leaves the surface alone.
  OwnedPicture picture(4, 4, 3, 90);
  // Filled with 7, a value that the renderer would not leave behind, so that a write to the
  // surface would show.
  OwnedPicture untouched(8, 8, 3, 7);
  EXPECT_FALSE(RenderViewSurface(untouched.buf, caches.View(), true, picture.buf, kViewSourceOpened,
                                 false, empty, map, 1, 48));
  EXPECT_NE(caches.opened.data, nullptr);
  EXPECT_EQ(untouched.At(1, 1)[0], 7);
  // Source none: background only.
  EXPECT_FALSE(RenderViewSurface(untouched.buf, caches.View(), false, picture.buf, kViewSourceNone,
                                 true, empty, map, 1, 48));
  // The cache still holds the picture from the refresh above, yet source none draws the background
  // alone.
  EXPECT_EQ(untouched.At(1, 1)[0], 48);
}

TEST(ShellViewRender, TransparentAreaShowsCheckerboardOpaqueKeepsPicture) {
  // A picture value of 100 differs from both checkerboard greys, 190 and 220, so each sample shows
  // which layer it came from.
  OwnedPicture picture(60, 30, 3, 100);
  OwnedPicture alpha(60, 30, 1, 0);  // left half transparent, right half opaque
  for (int y = 0; y < 30; ++y)
    for (int x = 30; x < 60; ++x)
      *alpha.At(x, y) = 255;
  OwnedPicture surface(60, 30, 3, 0);
  Caches caches;
  const CBxPicMap map = MakeViewMap(1, 0, 0, 0, 0);
  // Asserted, because without a drawn picture the samples below would have no meaning.
  ASSERT_TRUE(RenderViewSurface(surface.buf, caches.View(), true, picture.buf, kViewSourceResult,
                                true, alpha.buf, map, 0, 48));
  EXPECT_EQ(surface.At(2, 2)[0], 190);    // square (0, 0): both even
  EXPECT_EQ(surface.At(17, 2)[0], 220);   // square (1, 0)
  EXPECT_EQ(surface.At(17, 17)[1], 190);  // square (1, 1): both odd
  EXPECT_EQ(surface.At(2, 17)[2], 220);   // square (0, 1)
  EXPECT_EQ(surface.At(45, 10)[0], 100);  // opaque: the picture unchanged
}

TEST(ShellViewRender, HalfTransparentPixelBlendsInIntegers) {
  OwnedPicture surface(1, 1, 3, 100);
  OwnedPicture coverage(1, 1, 1, 128);
  BlendCheckerboard(surface.buf, coverage.buf);
  // The checkerboard square at (0, 0) is 190 and gets the weight 255 - 128 = 127: (24130 + 12800)
  // / 255 is 144.8, which integer division cuts to 144.
  EXPECT_EQ(surface.At(0, 0)[0], (127 * 190 + 100 * 128) / 255);
}

// Pixels are in blue, green, red, alpha order. White gives int(255 * 0.43 + 120) - 70 = 229 - 70 =
// 159, and black gives 120 - 70 = 50, so the result stays in a narrow band of greys. Alpha drops
// by 50 when it is below 100 (99 becomes 49) but not under 0, and stays as it is from 100 up.
TEST(ShellImages, GreyingMapsWhiteBlackAndAlpha) {
  struct Case {
    uint8_t in[4];
    uint8_t grey, alpha;
  } cases[] = {
      {{255, 255, 255, 255}, 159, 255},
      {{0, 0, 0, 255}, 50, 255},
      {{0, 0, 0, 0}, 50, 0},
      {{0, 0, 0, 99}, 50, 49},
      {{0, 0, 0, 100}, 50, 100},
      {{0, 0, 255, 255}, 82, 255},  // red only: int(0.3 * 255 * 0.43 + 120) - 70
  };
  for (const Case& c : cases) {
    uint8_t out[4];
    GreyPixel(c.in, out);
    EXPECT_EQ(out[0], c.grey);
    EXPECT_EQ(out[1], c.grey);
    EXPECT_EQ(out[2], c.grey);
    EXPECT_EQ(out[3], c.alpha);
  }
}

// Alpha 127 is the lowest value that keeps the colour; 126 gives 192 in all three channels. There
// is no blending in between.
TEST(ShellImages, ReductionTurnsTransparentPixelsLightGrey) {
  const uint8_t opaque[4] = {10, 20, 30, 127}, clear[4] = {10, 20, 30, 126};
  uint8_t out[3];
  ReducePixel(opaque, out);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[2], 30);
  ReducePixel(clear, out);
  EXPECT_EQ(out[0], 192);
  EXPECT_EQ(out[1], 192);
  EXPECT_EQ(out[2], 192);
}
