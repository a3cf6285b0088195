// Suggested settings: the noise estimate and the level chosen from a blurred picture.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/deblur_params.h"
#include "engine/psf.h"
#include "engine/spectral.h"
#include "engine/suggest.h"
#include "engine/tiling.h"
#include "picture/image_io.h"
#include "picture/picbuf.h"

namespace {

uint8_t* RowOf(const SBxPicBuf& p, int y) {
  return p.data + size_t(p.stride) * size_t(y);
}

// A w x h grey picture: a gentle ramp (so that the estimate must ignore smooth content)
// plus Gaussian noise of sigma levels, rounded to 8 bits.
void NoisyRamp(SBxPicBuf& pic, int w, int h, double sigma, unsigned start) {
  ASSERT_TRUE(CBxPicBufAPI::ReinitHeap(pic, w, h, 1, 8));
  std::mt19937 rng(start);
  std::normal_distribution<double> gauss(0.0, sigma);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double v = 60.0 + 120.0 * x / w + 30.0 * y / h + gauss(rng);
      RowOf(pic, y)[x] = uint8_t(std::lround(std::min(255.0, std::max(0.0, v))));
    }
  }
}

// The centre side x side of `sharp` blurred with the defocus PSF of `level`, with
// Gaussian noise of sigma levels, rounded to 8 bits (the margin around the centre
// gives the blur real surroundings).
void BlurredCrop(const SBxPicBuf& sharp, int side, int level, double sigma, SBxPicBuf& out) {
  ScopedPic psf;
  ASSERT_EQ(BuildDefocusPsf(psf.pic, DefocusSmoothing(level)), kDeblurDone);
  const int w = sharp.width, h = sharp.height;
  const FrameLayout l = MakeFrameLayout(1024, 1024);
  ASSERT_LE(w + 128, l.nx);
  ASSERT_LE(h + 128, l.ny);
  const SpectralTransform t = GetSpectralTransform(l.nx, l.ny, PlanEffort::kQuick);
  FrameArray a(l), p(l);
  ASSERT_TRUE(t && a && p);
  FillArray(l, a.get(), 0.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      l.Row(a.get(), y)[x] = RowOf(sharp, y)[x];
  PlacePsf(l, p.get(), psf.pic);
  ForwardFft(t, a.get());
  ForwardFft(t, p.get());
  MulSpectrum(l, a.get(), p.get());
  InverseFft(t, a.get());
  const double scale = 1.0 / (double(l.nx) * l.ny);
  ASSERT_TRUE(CBxPicBufAPI::ReinitHeap(out, side, side, 1, 8));
  std::mt19937 rng(7);
  std::normal_distribution<double> gauss(0.0, sigma);
  const int left = (w - side) / 2, top = (h - side) / 2;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double v = l.Row(a.get(), y + top)[x + left] * scale + gauss(rng);
      RowOf(out, y)[x] = uint8_t(std::lround(std::min(255.0, std::max(0.0, v))));
    }
  }
}

}  // namespace

TEST(EngineSuggest, NoiseEstimateFindsKnownNoiseLevels) {
  for (double sigma : {0.7, 1.0, 2.0, 4.0, 8.0}) {
    SCOPED_TRACE(sigma);
    ScopedPic pic;
    NoisyRamp(pic.pic, 320, 240, sigma, unsigned(sigma * 100));
    const double estimate = EstimateNoise(pic.pic, {0, 0, 320, 240});
    // Rounding to whole levels adds a variance of 1/12.
    const double expected = std::sqrt(sigma * sigma + 1.0 / 12.0);
    EXPECT_NEAR(estimate, expected, 0.2 * expected);
  }
  ScopedPic clean;
  NoisyRamp(clean.pic, 100, 100, 0.0, 1);
  EXPECT_LT(EstimateNoise(clean.pic, {0, 0, 100, 100}), 0.4);  // rounding alone: 0.29
  EXPECT_EQ(EstimateNoise(clean.pic, {0, 0, 101, 100}), -1);   // region beyond the picture
}

TEST(EngineSuggest, StrongerBlurGivesClearlyHigherLevel) {
  InitImageIO();
  ScopedPic photo, mask;
  ASSERT_EQ(ReadImageFile(std::string(TARNWICK_SAMPLES_DIR) + "/camera.png", photo.pic, mask.pic),
            ImageReadResult::kOk);
  ASSERT_TRUE(CBxPicBufAPI::ConvertBpcComp(photo.pic, 8, 1));
  int levels[2] = {0, 0};
  const int truths[2] = {6, 30};
  for (int i = 0; i < 2; ++i) {
    ScopedPic blurred;
    BlurredCrop(photo.pic, 300, truths[i], 1.0, blurred.pic);
    Suggestion s;
    ASSERT_EQ(SuggestSettings(blurred.pic, {0, 0, 0, 0}, SuggestRequest{}, s), kDeblurDone);
    levels[i] = s.level;
    EXPECT_GT(s.noise, 0.5);
  }
  EXPECT_GE(levels[1], levels[0] + 10) << levels[0] << " then " << levels[1];
  EXPECT_LE(levels[0], 12);
  EXPECT_GE(levels[1], 20);
}

TEST(EngineSuggest, KeepsGivenSettingsAndRefusesUnusablePictures) {
  ScopedPic pic;
  NoisyRamp(pic.pic, 120, 120, 2.0, 3);
  // Only the level is asked for: method, power and noise stay as they came.
  Suggestion s;
  s.method = 1;
  s.powerIndex = 0;
  s.noiseIndex = 2;
  SuggestRequest levelOnly;
  levelOnly.chooseSettings = false;
  ASSERT_EQ(SuggestSettings(pic.pic, {0, 0, 0, 0}, levelOnly, s), kDeblurDone);
  EXPECT_EQ(s.method, 1);
  EXPECT_EQ(s.powerIndex, 0);
  EXPECT_EQ(s.noiseIndex, 2);
  EXPECT_GE(s.level, 1);
  EXPECT_LE(s.level, 50);
  // An imported PSF in use does not stop the suggestion, and stays marked in use.
  deblurParams.ownPsf = true;
  EXPECT_EQ(SuggestSettings(pic.pic, {0, 0, 0, 0}, SuggestRequest{}, s), kDeblurDone);
  EXPECT_TRUE(deblurParams.ownPsf);
  deblurParams.ownPsf = false;

  ScopedPic small;
  NoisyRamp(small.pic, 40, 120, 2.0, 4);
  EXPECT_EQ(SuggestSettings(small.pic, {0, 0, 0, 0}, SuggestRequest{}, s), kDeblurRefused);
  ScopedPic empty;
  EXPECT_EQ(SuggestSettings(empty.pic, {0, 0, 0, 0}, SuggestRequest{}, s), kDeblurRefused);
}

TEST(EngineSuggest, RegionFallsBackToTheCentre) {
  // A usable region is kept; an empty or outside one gives the central square.
  const CBxRect<int> given{10, 20, 110, 120};
  const CBxRect<int> kept = SuggestionRegion(1000, 800, given);
  EXPECT_EQ(kept.left, 10);
  EXPECT_EQ(kept.bottom, 120);
  for (const CBxRect<int>& bad :
       {CBxRect<int>{0, 0, 0, 0}, CBxRect<int>{900, 700, 1100, 900}, CBxRect<int>{0, 0, 30, 30}}) {
    const CBxRect<int> r = SuggestionRegion(1000, 800, bad);
    EXPECT_EQ(r.left, (1000 - kSuggestRegionSide) / 2);
    EXPECT_EQ(r.top, (800 - kSuggestRegionSide) / 2);
    EXPECT_EQ(r.right - r.left, kSuggestRegionSide);
    EXPECT_EQ(r.bottom - r.top, kSuggestRegionSide);
  }
  const CBxRect<int> whole = SuggestionRegion(120, 90, {0, 0, 0, 0});
  EXPECT_EQ(whole.right, 120);
  EXPECT_EQ(whole.bottom, 90);
}
