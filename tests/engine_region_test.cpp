// The region deblur: the rectangle comes out as a run on the cropped rectangle, the
// rest is an exact copy of the source, and a bad rectangle leaves a plain copy.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/deblur_params.h"
#include "engine/deblur_run.h"
#include "engine/psf.h"
#include "engine/region_deblur.h"
#include "picture/picbuf.h"

namespace {

// Runs read their settings from the global deblurParams, so SetUp sets every field these tests
// depend on and TearDown frees the PSF that would otherwise outlive the test.
struct EngineRegion : ::testing::Test {
  ScopedPic source;
  void SetUp() override {
    deblurParams.method = 0;
    deblurParams.powerIndex = 0;
    deblurParams.noiseIndex = 1;
    deblurParams.motionMode = false;
    deblurParams.ownPsf = false;
    deblurParams.abortRequested = false;
    deblurParams.progress = nullptr;
    // Needs ownPsf already false: while it is set, the builder keeps the current PSF and still
    // returns kDeblurDone.
    ASSERT_EQ(BuildDefocusPsf(deblurParams.psf, DefocusSmoothing(12)), kDeblurDone);
    ASSERT_TRUE(CBxPicBufAPI::ReinitHeap(source.pic, 160, 120, 3, 8));
    // x counts samples, not pixels, so the three channels differ; values stay within 30 to 209,
    // away from both ends of the 8-bit range.
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160 * 3; ++x)
        source.pic.data[size_t(y) * source.pic.stride + x] = uint8_t((x * 13 + y * 7) % 180 + 30);
  }
  void TearDown() override { CBxPicBufAPI::DoneHeap(deblurParams.psf); }
  uint8_t At(const SBxPicBuf& p, int x, int y, int c) const {
    return p.data[size_t(y) * p.stride + size_t(x) * p.comp + c];
  }
};

TEST_F(EngineRegion, RectangleIsDeblurredAndTheRestCopied) {
  // Right and bottom are exclusive: 100 - 30 and 90 - 20 give the 70 x 70 crop below.
  const CBxRect<int> rect{30, 20, 100, 90};
  ScopedPic destination, crop, expected;
  ASSERT_EQ(RunRegionDeblur(destination.pic, source.pic, rect), kDeblurDone);
  ASSERT_TRUE(CBxPicBufAPI::ReinitHeap(crop.pic, 70, 70, 3, 8));
  // RunDeblur refuses a destination of another size, so this one takes the crop's.
  ASSERT_TRUE(CBxPicBufAPI::ReinitHeap(expected.pic, crop.pic));
  ASSERT_TRUE(CBxPicBufAPI::Copy(crop.pic, source.pic, rect));
  ASSERT_EQ(RunDeblur(expected.pic, crop.pic), kDeblurDone);
  int changed = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x)
      for (int c = 0; c < 3; ++c) {
        const bool inside = x >= 30 && x < 100 && y >= 20 && y < 90;
        // Picture pixel (30, 20) is pixel (0, 0) of the cropped run.
        const uint8_t want = inside ? At(expected.pic, x - 30, y - 20, c) : At(source.pic, x, y, c);
        ASSERT_EQ(At(destination.pic, x, y, c), want) << x << "," << y << "," << c;
        // Without this count, a deblur that changed nothing would pass as well.
        changed += inside && want != At(source.pic, x, y, c);
      }
  EXPECT_GT(changed, 0);
}

TEST_F(EngineRegion, BadRectangleOrAbortLeavesACopyOfTheSource) {
  // In turn: zero width, a negative left edge, and right and bottom edges beyond 160 x 120.
  const CBxRect<int> bad[] = {{0, 0, 0, 50}, {-1, 0, 50, 50}, {120, 80, 170, 130}};
  for (const CBxRect<int>& rect : bad) {
    ScopedPic destination;
    EXPECT_EQ(RunRegionDeblur(destination.pic, source.pic, rect), kDeblurRefused);
    // Stops here on a wrong width, before memcmp reads byteSize bytes from the destination.
    ASSERT_EQ(destination.pic.width, 160);
    EXPECT_EQ(std::memcmp(destination.pic.data, source.pic.data, size_t(source.pic.byteSize)), 0);
  }
  ScopedPic destination;
  // Set before the call, so even a valid rectangle must come out as plain source pixels.
  deblurParams.abortRequested = true;
  EXPECT_EQ(RunRegionDeblur(destination.pic, source.pic, {10, 10, 80, 80}), kDeblurAborted);
  deblurParams.abortRequested = false;
  EXPECT_EQ(std::memcmp(destination.pic.data, source.pic.data, size_t(source.pic.byteSize)), 0);
}

}  // namespace
