// PSF builders: sizes, sums, shapes, the path curve and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/deblur_params.h"
#include "engine/psf.h"

namespace {

struct PsfFixture : ::testing::Test {
  SBxPicBuf psf;
  void SetUp() override {
    CBxPicBufAPI::Init(psf);
    deblurParams.ownPsf = false;
  }
  void TearDown() override {
    CBxPicBufAPI::DoneHeap(psf);
    deblurParams.ownPsf = false;
  }
  float At(int x, int y) const {
    return reinterpret_cast<const float*>(psf.data + size_t(psf.stride) * y)[x];
  }
  double Sum() const {
    double s = 0;
    for (int y = 0; y < psf.height; ++y)
      for (int x = 0; x < psf.width; ++x)
        s += At(x, y);
    return s;
  }
};

using EnginePsf = PsfFixture;

TEST_F(EnginePsf, DefocusKernelShapeFollowsTheLevel) {
  struct Case {
    int level;
    double oneStepRatio;  // value one pixel right of the centre / centre
  };
  for (const Case& c : {Case{12, 0.25}, Case{1, 0.0}, Case{50, 0.87}}) {
    ASSERT_EQ(BuildDefocusPsf(psf, DefocusSmoothing(c.level)), kDeblurDone);
    ASSERT_EQ(psf.width, 128);
    ASSERT_EQ(psf.height, 128);
    ASSERT_EQ(psf.bpc, 32u);
    EXPECT_NEAR(Sum(), 1.0, 1e-5) << c.level;
    const double x = DefocusSmoothing(c.level);
    EXPECT_NEAR(At(65, 64) / At(64, 64), std::pow(2.7182818, -1 / (2 * x * x)), 1e-5);
    EXPECT_NEAR(At(65, 64) / At(64, 64), c.oneStepRatio, 0.02) << c.level;
  }
  // Level 50 still has about a ten-thousandth of the centre 64 pixels away.
  EXPECT_NEAR(At(0, 64) / At(64, 64), 1e-4, 0.6e-4);
  // Level 1 is nearly a single bright pixel.
  ASSERT_EQ(BuildDefocusPsf(psf, DefocusSmoothing(1)), kDeblurDone);
  EXPECT_GT(At(64, 64), 0.99f);
}

TEST_F(EnginePsf, MotionPsfSizesAndShape) {
  struct Case {
    std::vector<PathPoint> points;
    int width, height;
  };
  const Case cases[] = {
      {{{40.5, 70.2, 0}, {40.5, 70.2, 0}}, 256, 256},
      {{{10, 10, 0}, {20, 10, 0}}, 512, 256},
      {{{-30.7, 5, 0}, {100, 90, 0}, {300, -40, 0}}, 1024, 512},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(BuildMotionPsf(psf, c.points.data(), uint32_t(c.points.size()), 0.7), kDeblurDone);
    EXPECT_EQ(psf.width, c.width);
    EXPECT_EQ(psf.height, c.height);
    EXPECT_NEAR(Sum(), 1.0, 1e-4);
  }
  // Two points at one place: the PSF is the radial kernel itself, centred on the
  // point's pixel at the 128-pixel margin.
  const PathPoint same[] = {{7.2, 9.9, 0}, {7.2, 9.9, 0}};
  ASSERT_EQ(BuildMotionPsf(psf, same, 2, 0.6), kDeblurDone);
  std::vector<double> kernel(128 * 128);
  MakeRadialKernel(kernel.data(), 0.6);
  // Shifted point (128.2, 128.9) has pixel (128, 129); kernel centre (64, 64).
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      EXPECT_NEAR(At(128 + dx, 129 + dy), kernel[(64 + dy) * 128 + 64 + dx], 1e-6);
}

TEST_F(EnginePsf, BuildersRefuseAndKeepThePreviousPsf) {
  ASSERT_EQ(BuildDefocusPsf(psf, 0.6), kDeblurDone);
  const uint8_t* before = psf.data;
  const PathPoint one[] = {{1, 1, 0}};
  EXPECT_EQ(BuildMotionPsf(psf, one, 1, 0.7), kDeblurRefused);
  // A path whose PSF would be larger than 8192 x 8192 is refused before allocating.
  const PathPoint far[] = {{0, 0, 0}, {9000, 10, 0}};
  EXPECT_EQ(BuildMotionPsf(psf, far, 2, 0.7), kDeblurRefused);
  const PathPoint huge[] = {{-1e300, 0, 0}, {1e300, 0, 0}};
  EXPECT_EQ(BuildMotionPsf(psf, huge, 2, 0.7), kDeblurRefused);
  const PathPoint nan[] = {{NAN, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(BuildMotionPsf(psf, nan, 2, 0.7), kDeblurRefused);
  // A short path far beyond the int range: its span is small, but its coordinates
  // cannot be converted.
  const PathPoint beyondInt[][2] = {{{3e9, 0, 0}, {3e9, 5, 0}},
                                    {{0, -3e9, 0}, {4, -3e9, 0}},
                                    {{kMaxPathCoordinate + 1, 0, 0}, {kMaxPathCoordinate, 0, 0}}};
  for (const auto& path : beyondInt)
    EXPECT_EQ(BuildMotionPsf(psf, path, 2, 0.7), kDeblurRefused) << path[0].x << "," << path[0].y;
  SBxPicBuf black;
  CBxPicBufAPI::Init(black);
  ASSERT_TRUE(CBxPicBufAPI::ReinitHeap(black, 9, 9, 1, 8));
  CBxPicBufAPI::Zero(black);
  EXPECT_EQ(PsfFromPicture(psf, black), kDeblurRefused);
  EXPECT_EQ(psf.data, before);
  EXPECT_EQ(psf.width, 128);
  CBxPicBufAPI::DoneHeap(black);
}

TEST_F(EnginePsf, ImportedPictureIsNormalisedAndKeptWhileOwnPsfIsSet) {
  SBxPicBuf picture;
  CBxPicBufAPI::Init(picture);
  ASSERT_TRUE(CBxPicBufAPI::ReinitHeap(picture, 3, 2, 1, 8));
  const uint8_t samples[] = {0, 10, 30, 60, 0, 100};
  for (int i = 0; i < 6; ++i)
    picture.data[(i / 3) * picture.stride + i % 3] = samples[i];
  ASSERT_EQ(PsfFromPicture(psf, picture), kDeblurDone);
  EXPECT_EQ(psf.width, 3);
  EXPECT_EQ(psf.height, 2);
  EXPECT_FLOAT_EQ(At(2, 1), 0.5f);
  EXPECT_FLOAT_EQ(At(1, 0), 0.05f);
  deblurParams.ownPsf = true;
  EXPECT_EQ(BuildDefocusPsf(psf, 0.6), kDeblurDone);
  const PathPoint path[] = {{0, 0, 0}, {5, 5, 0}};
  EXPECT_EQ(BuildMotionPsf(psf, path, 2, 0.7), kDeblurDone);
  EXPECT_EQ(psf.width, 3);
  CBxPicBufAPI::DoneHeap(picture);
}

TEST(EnginePath, CurveIsConnectedAndPassesThroughThePoints) {
  SBxPicBuf raster;
  CBxPicBufAPI::Init(raster);
  ASSERT_TRUE(CBxPicBufAPI::ReinitHeap(raster, 120, 80, 1, 8));
  CBxPicBufAPI::Zero(raster);
  const PathPoint points[] = {{-5, 10, 0}, {30.4, 60.6, 0}, {70, 12, 0}, {118, 70, 0}};
  RasterisePath(raster, points, 4);
  auto on = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < 120 && y < 80 && raster.data[y * raster.stride + x] == 255;
  };
  EXPECT_TRUE(on(30, 61));
  EXPECT_TRUE(on(70, 12));
  EXPECT_TRUE(on(118, 70));
  // Every set pixel but the two ends of the visible curve has a set 8-neighbour, and
  // every value is 0 or 255.
  int set = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      const uint8_t v = raster.data[y * raster.stride + x];
      ASSERT_TRUE(v == 0 || v == 255);
      if (!v)
        continue;
      ++set;
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          neighbours += (dx || dy) && on(x + dx, y + dy);
      EXPECT_GE(neighbours, 1) << x << "," << y;
    }
  EXPECT_GT(set, 150);
  CBxPicBufAPI::DoneHeap(raster);
}

}  // namespace
