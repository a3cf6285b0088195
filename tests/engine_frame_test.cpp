// Tile grid, frame geometry and the frame preparation steps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/deblur_params.h"
#include "engine/tiling.h"

namespace {

// Checks the steps that turn a picture into padded frames for the transform and back: splitting
// into overlapping tiles, choosing frame lengths and margins, placing the PSF, filling, tapering,
// blurring and converting to samples. Expected values are mostly worked out by hand; the box blur
// is compared with a brute-force average. Pic owns a buffer that starts zeroed, so untouched
// samples read as 0, and its At and Set treat every depth but 8 as 16 bits. Target arrays are
// filled with a marker value first, so that elements a step fails to write show up.
struct Pic {
  SBxPicBuf p;
  Pic(int w, int h, uint32_t bpc, uint32_t comp = 1) {
    CBxPicBufAPI::Init(p);
    CBxPicBufAPI::ReinitHeap(p, w, h, comp, bpc);
    CBxPicBufAPI::Zero(p);
  }
  ~Pic() { CBxPicBufAPI::DoneHeap(p); }
  uint32_t At(int x, int y) const {
    const uint8_t* row = p.data + size_t(p.stride) * y;
    return p.bpc == 8 ? row[x] : reinterpret_cast<const uint16_t*>(row)[x];
  }
  void Set(int x, int y, uint32_t v) {
    uint8_t* row = p.data + size_t(p.stride) * y;
    if (p.bpc == 8) {
      row[x] = uint8_t(v);
    } else {
      reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v);
    }
  }
};

TEST(EngineTiling, GridAndRectanglesFollowTheTileRules) {
  struct Case {
    int w, h, nx, ny, tw, th;
  };
  // A side is cut into the fewest tiles of at most 1500, and the tile length is rounded up: 1501
  // gives two of 751, and 4000 gives three of 1334. An empty side makes the whole grid zero, rows
  // included.
  const Case cases[] = {
      {1500, 1000, 1, 1, 1500, 1000}, {1501, 800, 2, 1, 751, 800}, {4000, 3000, 3, 2, 1334, 1500},
      {3000, 2000, 2, 2, 1500, 1000}, {0, 100, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const TileGrid g = ComputeTileGrid(c.w, c.h);
    EXPECT_EQ(g.nx, c.nx) << c.w;
    EXPECT_EQ(g.ny, c.ny) << c.h;
    EXPECT_EQ(g.tw, c.tw) << c.w;
    EXPECT_EQ(g.th, c.th) << c.h;
  }
  // 1501 wide: the first tile reads 0..900 and writes 0..825, the second reads
  // 601..1500 and writes 676..1500, taking its block from column 75 of its tile.
  const TileGrid g = ComputeTileGrid(1501, 800);
  // Tiles are 751 wide here. Inner edges are widened by 150 for reading and 75 for writing: 751 +
  // 150 = 901, 751 + 75 = 826, 751 - 150 = 601, 751 - 75 = 676. Outer edges stop at the picture,
  // so neighbouring write areas overlap by 150 columns.
  const CBxRect<int> r0 = TileReadRect(g, 0, 0, 1501, 800), w0 = TileWriteRect(g, 0, 0, 1501, 800);
  const CBxRect<int> r1 = TileReadRect(g, 1, 0, 1501, 800), w1 = TileWriteRect(g, 1, 0, 1501, 800);
  EXPECT_EQ(r0.left, 0);
  EXPECT_EQ(r0.right, 901);
  EXPECT_EQ(w0.right, 826);
  EXPECT_EQ(r1.left, 601);
  EXPECT_EQ(r1.right, 1501);
  EXPECT_EQ(w1.left, 676);
  EXPECT_EQ(w1.left - r1.left, 75);
  EXPECT_EQ(r1.top, 0);
  EXPECT_EQ(r1.bottom, 800);
}

TEST(EngineTiling, FramesTakeTheSmallestLengthsOfFactorsTwoToSeven) {
  struct Case {
    int w, h, pad, nx, ny;
  };
  // Each side is content plus pad, raised to an allowed length: 1828 + 246 = 2074 becomes 2100,
  // and 1000 + 100 = 1100 becomes 1120. With 300 + 200 = 500, a 500 x 500 frame has only about 5
  // percent fewer elements than 512 x 512, so the power of two wins.
  const Case cases[] = {
      {1500, 1000, 200, 1728, 1200},  // 1700 = 2^2 5^2 17; 1200 as it is
      {1828, 1844, 246, 2100, 2100},
      {900, 1000, 100, 1000, 1120},
      // Quickly planned frames keep powers of two unless the other length saves a
      // quarter: 500 against 512, but 540 against 1024.
      {300, 300, 200, 512, 512},
      {312, 312, 200, 512, 512},
      {300, 300, 238, 540, 540},
      {824, 824, 200, 1024, 1024},
      {55, 51, 200, 256, 256},
      {1, 1, 0, 2, 1},  // the row length is even
      {1, 10, 1, 2, 12},
  };
  for (const Case& c : cases) {
    const FrameGeometry f = ComputeFrameGeometry(c.w, c.h, c.pad);
    EXPECT_EQ(f.pad, c.pad);
    EXPECT_EQ(f.m, c.pad / 2);
    EXPECT_EQ(f.nx, c.nx) << c.w << " + " << c.pad;
    EXPECT_EQ(f.ny, c.ny) << c.h << " + " << c.pad;
  }
  // Lengths up to 4096: n itself when its only factors are 2, 3, 5 and 7, else the
  // length for n + 1.
  auto smooth = [](int v) {
    for (int f : {2, 3, 5, 7})
      while (v % f == 0)
        v /= f;
    return v == 1;
  };
  // Comparing with the answer for n + 1 proves that each length is the smallest without a table:
  // 11 must give what 12 gives. 4096 is a power of two, so the chain ends there.
  for (int n = 1; n <= 4096; ++n) {
    const int v = SmoothLengthAtLeast(n);
    ASSERT_EQ(v, smooth(n) ? n : SmoothLengthAtLeast(n + 1)) << n;
    ASSERT_TRUE(smooth(v)) << n;
    ASSERT_EQ(SmoothLengthAtLeast(n, true) % 2, 0) << n;
  }
}

TEST(EngineTiling, PadAndReadMarginFollowThePsfsReachWithinBounds) {
  struct Case {
    int span;  // an imported PSF of two samples this far apart: reach span / 2
    bool motion;
    int reach, pad, read;
  };
  // The motion rows fit pad = 200 + 2 x reach, at most 1600, and read margin = 75 + 4 x reach,
  // held between 150 and 675. Reach 88 gives 376 and 427; reach 200 gives 600 and 875 cut to 675;
  // reach 1500 would give a pad of 3200 and gets 1600.
  const Case cases[] = {
      {0, true, 0, 200, 150},
      {40, true, 20, 240, 155},
      {176, true, 88, 376, 427},
      {400, true, 200, 600, 675},
      {3000, true, 1500, 1600, 675},
      {400, false, 200, 200, 150},  // out of focus keeps the design's pad and margins
  };
  for (const Case& c : cases) {
    DeblurParams params;
    params.motionMode = c.motion;
    CBxPicBufAPI::Init(params.psf);
    ASSERT_TRUE(CBxPicBufAPI::ReinitHeap(params.psf, c.span + 1, 1, 1, 32));
    CBxPicBufAPI::Zero(params.psf);
    float* s = reinterpret_cast<float*>(params.psf.data);
    // Two equal samples put the centroid midway, hence a reach of span / 2. With span 0 both
    // indices name the same sample.
    s[0] = s[c.span] = 0.5f;
    EXPECT_EQ(PsfReach(params.psf), c.reach);
    const RunLayout l = PlanRunLayout(4000, 3000, params);
    EXPECT_EQ(l.pad, c.pad) << c.span;
    EXPECT_EQ(l.margins.read, c.read) << c.span;
    EXPECT_EQ(l.margins.write, 75);
    CBxPicBufAPI::DoneHeap(params.psf);
  }
}

TEST(EngineFrame, ConversionBackClipsAndRounds) {
  struct Case {
    float f;
    uint32_t bpc, expected;
  };
  // 1234.5 becoming 1235 shows that halves go up and not to the even neighbour; NaN must come out
  // as 0.
  const Case cases[] = {
      {-3.2f, 8, 0},
      {254.4f, 8, 254},
      {254.6f, 8, 255},
      {300.0f, 8, 255},
      {0.49f, 8, 0},
      {70000.0f, 16, 65535},
      {1234.5f, 16, 1235},
      {std::numeric_limits<float>::quiet_NaN(), 8, 0},
      {std::numeric_limits<float>::quiet_NaN(), 16, 0},
  };
  const FrameLayout l = MakeFrameLayout(4, 2);
  for (const Case& c : cases) {
    std::vector<float> a(l.Count(), 7.0f);
    a[l.stride + 1] = c.f;  // element (1, 1)
    Pic tile(1, 1, c.bpc);
    ConvertFrameBack(tile.p, l, a.data(), 1, 1);
    EXPECT_EQ(tile.At(0, 0), c.expected) << c.f << " at " << c.bpc << " bits";
  }
}

TEST(EngineFrame, PsfCentroidLandsOnTheOrigin) {
  SBxPicBuf psf;
  CBxPicBufAPI::Init(psf);
  ASSERT_TRUE(CBxPicBufAPI::ReinitHeap(psf, 128, 128, 1, 32));
  CBxPicBufAPI::Zero(psf);
  float* s = reinterpret_cast<float*>(psf.data);
  // Centroid at (64, 64): the tiny corner sample moves it by far less than half a pixel.
  s[64 * 128 + 64] = 0.75f;
  s[64 * 128 + 60] = 0.125f;
  s[64 * 128 + 68] = 0.125f;
  s[0] = 1e-9f;
  const FrameLayout l = MakeFrameLayout(512, 256);
  std::vector<float> a(l.Count(), 9.0f);
  // The centre (64, 64) moves to (0, 0) and what lies left of or above it wraps: the sample 4 to
  // the left goes to column 508, the corner to column 448 of row 192. The total below shows that
  // the marker 9 was cleared everywhere else.
  PlacePsf(l, a.data(), psf);
  EXPECT_EQ(a[0], 0.75f);
  EXPECT_EQ(l.Row(a.data(), 0)[512 - 4], 0.125f);
  EXPECT_EQ(l.Row(a.data(), 0)[4], 0.125f);
  EXPECT_EQ(l.Row(a.data(), 256 - 64)[512 - 64], 1e-9f);
  double total = 0;
  for (int y = 0; y < l.ny; ++y)
    for (int x = 0; x < l.nx; ++x)
      total += l.Row(a.data(), y)[x];
  EXPECT_NEAR(total, 1.0, 1e-6);
  CBxPicBufAPI::DoneHeap(psf);
}

TEST(EngineFrame, TaperRampsTheMarginsDownToZero) {
  for (uint32_t bpc : {8u, 16u}) {
    const int m = 100, w = 60, h = 60;
    Pic frame(w + 2 * m, h + 2 * m, bpc);
    for (int y = m; y < m + h; ++y)
      for (int x = m; x < m + w; ++x)
        frame.Set(x, y, 200);
    frame.Set(m, m + 10, 29);  // rewritten as trunc(29 / 100 * 100) = 28
    TaperBorders(frame.p, m);
    const int row = m + 20;
    // The ramp falls by 200 / 100 = 2 per sample going outwards, from 198 beside the content to 0
    // at the frame edge.
    EXPECT_EQ(frame.At(m, row), 200u);
    EXPECT_EQ(frame.At(m - 1, row), 198u);
    EXPECT_EQ(frame.At(1, row), 2u);
    EXPECT_EQ(frame.At(0, row), 0u);
    EXPECT_EQ(frame.At(m + w - 1, row), 200u);
    EXPECT_EQ(frame.At(m + w, row), 198u);
    EXPECT_EQ(frame.At(frame.p.width - 1, row), 0u);
    EXPECT_EQ(frame.At(m, m + 10), 28u);
    // Vertical ramps run on the result of the horizontal ones: column 1 of the rows
    // holds 2, so its top ramp is trunc(2 / 100 * k) = 0 almost everywhere, while a
    // middle column ramps from 200.
    const int col = m + 30;
    EXPECT_EQ(frame.At(col, m - 1), 198u);
    EXPECT_EQ(frame.At(col, 1), 2u);
    EXPECT_EQ(frame.At(col, 0), 0u);
    EXPECT_EQ(frame.At(col, m + h), 198u);
    EXPECT_EQ(frame.At(col, frame.p.height - 2), 2u);
    EXPECT_EQ(frame.At(col, frame.p.height - 1), 0u);
  }
}

// Brute-force reference of the clipped box blur.
uint32_t BoxReference(const Pic& src, int x, int y, int r) {
  // The divisor is the number of samples inside the picture, not the full window: radius 2 at a
  // corner averages 9 samples. The centre always counts, so it is never 0, and the division
  // truncates.
  uint64_t sum = 0, count = 0;
  for (int yy = std::max(0, y - r); yy <= std::min(src.p.height - 1, y + r); ++yy)
    for (int xx = std::max(0, x - r); xx <= std::min(src.p.width - 1, x + r); ++xx) {
      sum += src.At(xx, yy);
      ++count;
    }
  return uint32_t(sum / count);
}

TEST(EngineFrame, BoxBlurMatchesTheClippedWindowAverage) {
  std::mt19937 rng(7);
  for (uint32_t bpc : {8u, 16u}) {
    for (int window : {5, 9}) {
      // The 3 x 6 picture is narrower than both windows, so the window is clipped on both sides at
      // once.
      for (auto [w, h] : {std::pair{37, 150}, std::pair{3, 6}}) {
        Pic src(w, h, bpc), dst(w, h, bpc), flat(w, h, bpc), flatOut(w, h, bpc);
        const uint32_t top = bpc == 8 ? 255 : 65535;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            src.Set(x, y, rng() % (top + 1));
            // Near the top of the range the sum over a window of 81 samples far exceeds 16 bits,
            // and a flat area must still come out unchanged.
            flat.Set(x, y, top - 3);
          }
        BoxBlur(dst.p, src.p, window);
        BoxBlur(flatOut.p, flat.p, window);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            ASSERT_EQ(dst.At(x, y), BoxReference(src, x, y, window / 2))
                << bpc << " bits, window " << window << " at " << x << "," << y;
            ASSERT_EQ(flatOut.At(x, y), top - 3);
          }
      }
    }
  }
}

TEST(EngineFrame, BorderBandsLeaveTheInsideAlone) {
  Pic src(20, 12, 8), dst(20, 12, 8);
  CBxPicBufAPI::SetConst(src.p, 9);
  CopyBorderBands(dst.p, src.p, 3);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      // Rows 0..2 and the last b - 1 = 2 rows whole; other rows 3 samples at each end.
      const bool band = y < 3 || y >= 12 - 3 + 1 || x < 3 || x >= 20 - 3;
      EXPECT_EQ(dst.At(x, y), band ? 9u : 0u) << x << "," << y;
    }
}

TEST(EngineFrame, FrameFillZeroesBeyondThePicture) {
  Pic frame(3, 2, 16);
  frame.Set(2, 1, 65535);
  frame.Set(0, 0, 5);
  const FrameLayout l = MakeFrameLayout(4, 4);
  std::vector<float> a(l.Count(), 3.0f);
  FillFrame(l, a.data(), frame.p);
  EXPECT_EQ(l.Row(a.data(), 0)[0], 5.0f);
  EXPECT_EQ(l.Row(a.data(), 1)[2], 65535.0f);
  EXPECT_EQ(l.Row(a.data(), 1)[3], 0.0f);
  EXPECT_EQ(l.Row(a.data(), 3)[1], 0.0f);
}

}  // namespace
