// The run driver: progress budget, refusals, abort, tile pasting, and end to end: a
// sharp photo blurred with a known PSF comes out measurably closer to the original.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/deblur_run.h"
#include "engine/psf.h"
#include "engine/spectral.h"
#include "engine/tiling.h"
#include "picture/image_io.h"

namespace {

struct Pic {
  SBxPicBuf p;
  Pic() { CBxPicBufAPI::Init(p); }
  Pic(int w, int h, uint32_t comp, uint32_t bpc) : Pic() {
    CBxPicBufAPI::ReinitHeap(p, w, h, comp, bpc);
  }
  ~Pic() { CBxPicBufAPI::DoneHeap(p); }
  Pic(const Pic&) = delete;
  Pic& operator=(const Pic&) = delete;
  double At(int x, int y, int c) const {
    const uint8_t* row = p.data + size_t(p.stride) * y;
    const size_t i = size_t(x) * p.comp + c;
    return p.bpc == 8 ? row[i] : reinterpret_cast<const uint16_t*>(row)[i];
  }
  void Set(int x, int y, int c, double v) {
    uint8_t* row = p.data + size_t(p.stride) * y;
    const size_t i = size_t(x) * p.comp + c;
    if (p.bpc == 8) {
      row[i] = uint8_t(v);
    } else {
      reinterpret_cast<uint16_t*>(row)[i] = uint16_t(v);
    }
  }
};

struct Recorder : DeblurProgress {
  std::vector<std::string> calls;
  int steps = 0;
  void SetRange(int m) override { calls.push_back("range " + std::to_string(m)); }
  void SetPosition(int p) override { calls.push_back("position " + std::to_string(p)); }
  void Step() override { ++steps; }
};

struct RunFixture : ::testing::Test {
  Recorder recorder;
  void SetUp() override {
    deblurParams.method = 0;
    deblurParams.powerIndex = 0;
    deblurParams.noiseIndex = 1;
    deblurParams.motionMode = false;
    deblurParams.ownPsf = false;
    deblurParams.abortRequested = false;
    deblurParams.progress = &recorder;
    ASSERT_EQ(BuildDefocusPsf(deblurParams.psf, DefocusSmoothing(12)), kDeblurDone);
  }
  void TearDown() override {
    deblurParams.progress = nullptr;
    deblurParams.abortRequested = false;
    CBxPicBufAPI::DoneHeap(deblurParams.psf);
  }
};

using EngineRun = RunFixture;

TEST(EngineBudget, ProgressMaximumFollowsTilesMethodAndPower) {
  struct Case {
    int w, h, method, power;
    bool motion;
    int expected;
  };
  const Case cases[] = {
      {3000, 2000, 0, 2, false, 263},  // 2 x 2 tiles of 65 steps, + 3
      {3000, 2000, 0, 2, true, 133},   // step 2800: 2 x 1
      {300, 300, 1, 0, false, 35},
      {300, 300, 1, 2, false, 95},
      {300, 300, 0, 1, false, 47},
      {300, 300, 7, 1, false, -1},
      {150000, 150000, 1, 2, false, (91 * 100 * 100 + 4) % 65536},
  };
  for (const Case& c : cases) {
    DeblurParams params;
    params.method = c.method;
    params.powerIndex = c.power;
    params.motionMode = c.motion;
    EXPECT_EQ(DeblurProgressMaximum(c.w, c.h, params), c.expected) << c.w << "x" << c.h;
  }
}

TEST_F(EngineRun, ProgressStartsAtOneAndStepsOncePerMethodStep) {
  // 1501 x 60: two tiles, each 2 + 3 * 7 = 23 steps under "Progressive" at "Low".
  Pic source(1501, 60, 1, 8), destination(1501, 60, 1, 8);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 1501; ++x)
      source.Set(x, y, 0, (x * 7 + y * 3) % 200 + 20);
  EXPECT_EQ(RunDeblur(destination.p, source.p), kDeblurDone);
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0], "range 49");
  EXPECT_EQ(recorder.calls[1], "position 1");
  EXPECT_EQ(recorder.steps, 46);
  recorder = Recorder();
  deblurParams.method = 1;
  EXPECT_EQ(RunDeblur(destination.p, source.p), kDeblurDone);
  EXPECT_EQ(recorder.calls[0], "range 66");
  EXPECT_EQ(recorder.steps, 2 * 31);
}

TEST_F(EngineRun, RefusalsSendNothingAndRefusedTilesStayUnprocessed) {
  Pic source(120, 100, 1, 8), narrow(119, 100, 1, 8);
  EXPECT_EQ(RunDeblur(narrow.p, source.p), kDeblurRefused);
  EXPECT_TRUE(recorder.calls.empty());
  // A picture 49 pixels high: every frame step refuses; the tiles are pasted as they
  // were read and the run reports the failure.
  Pic low(1600, 49, 1, 16), out(1600, 49, 1, 16);
  for (int y = 0; y < 49; ++y)
    for (int x = 0; x < 1600; ++x)
      low.Set(x, y, 0, x * 40 + y);
  CBxPicBufAPI::Zero(out.p);
  EXPECT_EQ(RunDeblur(out.p, low.p), kDeblurRefused);
  for (int y = 0; y < 49; ++y)
    for (int x = 0; x < 1600; ++x)
      ASSERT_EQ(out.At(x, y, 0), low.At(x, y, 0));
  // Without a PSF nothing is deblurred.
  CBxPicBufAPI::DoneHeap(deblurParams.psf);
  EXPECT_EQ(RunDeblur(source.p, source.p), kDeblurRefused);
}

TEST_F(EngineRun, InPlaceRunEqualsACopyingOne) {
  // Wide enough for two tiles whose read margins overlap the other's write area.
  Pic picture(1600, 60, 1, 8), separate(1600, 60, 1, 8);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 1600; ++x)
      picture.Set(x, y, 0, (x * 13 + y * 7) % 180 + 30);
  ASSERT_EQ(RunDeblur(separate.p, picture.p), kDeblurDone);
  ASSERT_EQ(RunDeblur(picture.p, picture.p), kDeblurDone);
  EXPECT_EQ(std::memcmp(picture.p.data, separate.p.data, size_t(picture.p.byteSize)), 0);
}

TEST_F(EngineRun, AbortedColourRunLeavesTheDestinationUntouched) {
  Pic source(100, 80, 3, 8), destination(100, 80, 3, 8);
  CBxPicBufAPI::SetConst(source.p, 120);
  CBxPicBufAPI::SetConst(destination.p, 7);
  deblurParams.abortRequested = true;
  EXPECT_EQ(RunDeblur(destination.p, source.p), kDeblurAborted);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x)
      ASSERT_EQ(destination.At(x, y, 1), 7.0);
}

// A smooth texture with a little grain, 8 bits.
void FillTexture(Pic& pic, unsigned grain) {
  std::mt19937 rng(grain);
  std::uniform_real_distribution<double> noise(-4.0, 4.0);
  for (int y = 0; y < pic.p.height; ++y)
    for (int x = 0; x < pic.p.width; ++x)
      pic.Set(x, y, 0,
              std::round(128 + 60 * std::sin(x / 17.0) * std::cos(y / 13.0) +
                         30 * std::sin(x / 5.3 + y / 7.1) + noise(rng)));
}

// The picture convolved with the current PSF, its edges extended, in place.
void BlurWithPsf(Pic& pic) {
  const int w = pic.p.width, h = pic.p.height;
  const int nx = SmoothLengthAtLeast(w + 512, true), ny = SmoothLengthAtLeast(h + 512);
  const FrameLayout l = MakeFrameLayout(nx, ny);
  FrameArray a(l), k(l);
  PlacePsf(l, k.get(), deblurParams.psf);
  const SpectralTransform t = GetSpectralTransform(nx, ny, PlanEffort::kQuick);
  ForwardFft(t, k.get());
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x)
      l.Row(a.get(), y)[x] =
          float(pic.At(std::clamp(x - 256, 0, w - 1), std::clamp(y - 256, 0, h - 1), 0));
  ForwardFft(t, a.get());
  MulSpectrum(l, a.get(), k.get());
  InverseFft(t, a.get());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pic.Set(
          x, y, 0,
          std::clamp(std::round(l.Row(a.get(), y + 256)[x + 256] / double(nx) / ny), 0.0, 255.0));
}

// The whole picture deblurred as one frame, with the pad that a run gives it.
void DeblurAsOneFrame(Pic& out, const Pic& in) {
  const RunLayout run = PlanRunLayout(in.p.width, in.p.height, deblurParams);
  const FrameGeometry geo = ComputeFrameGeometry(in.p.width, in.p.height, run.pad);
  FrameShared shared;
  shared.transform = GetSpectralTransform(geo.nx, geo.ny, PlanEffort::kQuick);
  FrameArray spectrum(shared.transform.layout);
  PlacePsf(shared.transform.layout, spectrum.get(), deblurParams.psf);
  shared.psfSum = SumArray(shared.transform.layout, spectrum.get());
  ForwardFft(shared.transform, spectrum.get());
  shared.spectrum = spectrum.get();
  FrameWorkspace workspace;
  ASSERT_EQ(DeblurTile(out.p, in.p, geo, shared, workspace), kDeblurDone);
}

TEST_F(EngineRun, TiledMotionRunMatchesAWholeFrameAtTheTileBorders) {
  // A 150-pixel horizontal path reaches far beyond the design's 75 pixels between a
  // tile's written part and the edge of what it reads.
  deblurParams.progress = nullptr;
  deblurParams.motionMode = true;
  deblurParams.powerIndex = 1;
  const PathPoint path[] = {{100, 100, 0}, {250, 100, 0}};
  ASSERT_EQ(BuildMotionPsf(deblurParams.psf, path, 2, kMotionRunSmoothing), kDeblurDone);
  const int reach = PsfReach(deblurParams.psf);
  EXPECT_GT(reach, 75);
  EXPECT_LT(reach, 100);
  Pic picture(1600, 120, 1, 8), tiled(1600, 120, 1, 8), whole(1600, 120, 1, 8);
  FillTexture(picture, 5);
  BlurWithPsf(picture);
  ASSERT_EQ(RunDeblur(tiled.p, picture.p), kDeblurDone);
  DeblurAsOneFrame(whole, picture);
  // Two tiles of 800 columns; the second one's part starts at column 725. Columns
  // near the picture's own left and right edges see different margins and are not
  // compared.
  double largest = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 400; x < 1200; ++x)
      largest = std::max(largest, std::fabs(tiled.At(x, y, 0) - whole.At(x, y, 0)));
  EXPECT_LE(largest, 3.0);
}

TEST_F(EngineRun, FramesSideBySideGiveTheSequentialResultAndProgressOnTheRunsThread) {
  // Three tiles, whose read margins overlap their neighbours' written parts. On one
  // thread the frames run one after another; with three threads and three frames in
  // flight each frame gets one thread, so both use the same transform plans.
  struct ThreadRecorder : DeblurProgress {
    std::thread::id owner = std::this_thread::get_id();
    int steps = 0, foreign = 0;
    void SetRange(int) override {}
    void SetPosition(int) override {}
    void Step() override {
      ++steps;
      foreign += std::this_thread::get_id() != owner;
    }
  } progress;
  deblurParams.progress = &progress;
  Pic picture(4000, 70, 1, 16), sequential(4000, 70, 1, 16), sideBySide(4000, 70, 1, 16);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 4000; ++x)
      picture.Set(x, y, 0, ((x * 131 + y * 71) % 9000) * 7 + 1000);
  for (bool motion : {false, true}) {
    deblurParams.motionMode = motion;
    const PathPoint path[] = {{10, 10, 0}, {40, 22, 0}};
    if (motion) {
      ASSERT_EQ(BuildMotionPsf(deblurParams.psf, path, 2, kMotionRunSmoothing), kDeblurDone);
    }
    SetEngineThreads(1);
    ASSERT_EQ(RunDeblur(sequential.p, picture.p), kDeblurDone);
    SetEngineThreads(3);
    const RunLayout layout = PlanRunLayout(4000, 70, deblurParams);
    const TileConcurrency c = ChooseTileConcurrency(layout, 16, uint64_t(1) << 32);
    EXPECT_EQ(c.slots, 3);
    EXPECT_EQ(c.threads, 1);
    progress.steps = progress.foreign = 0;
    ASSERT_EQ(RunDeblur(sideBySide.p, picture.p), kDeblurDone);
    EXPECT_EQ(std::memcmp(sequential.p.data, sideBySide.p.data, size_t(picture.p.byteSize)), 0)
        << (motion ? "motion" : "focus");
    EXPECT_EQ(progress.steps, 3 * 23);
    EXPECT_EQ(progress.foreign, 0);
    // Memory for one frame only: one at a time, with all threads.
    const TileConcurrency tight = ChooseTileConcurrency(layout, 16, 1);
    EXPECT_EQ(tight.slots, 1);
    EXPECT_EQ(tight.threads, 3);
  }
  SetEngineThreads(0);
}

TEST_F(EngineRun, FramesSideBySideFinishWhenNoWorkerThreadIsFree) {
  // The engine plans three frames of one thread side by side, but the scheduler may
  // use one thread only: the run's own thread then takes every frame.
  deblurParams.progress = nullptr;
  Pic picture(4000, 60, 1, 8), alone(4000, 60, 1, 8), limited(4000, 60, 1, 8);
  FillTexture(picture, 9);
  SetEngineThreads(1);
  ASSERT_EQ(RunDeblur(alone.p, picture.p), kDeblurDone);
  SetEngineThreads(3);
  {
    tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
    ASSERT_EQ(RunDeblur(limited.p, picture.p), kDeblurDone);
  }
  SetEngineThreads(0);
  EXPECT_EQ(std::memcmp(alone.p.data, limited.p.data, size_t(picture.p.byteSize)), 0);
}

TEST_F(EngineRun, AbortStopsFramesSideBySide) {
  struct AbortingProgress : DeblurProgress {
    int steps = 0;
    void SetRange(int) override {}
    void SetPosition(int) override {}
    void Step() override {
      if (++steps == 5)
        deblurParams.abortRequested = true;
    }
  } progress;
  deblurParams.progress = &progress;
  deblurParams.powerIndex = 2;
  SetEngineThreads(4);
  SetSpectralPlanPolicy(PlanPolicy::kAlwaysQuick);  // no measuring in a test
  Pic picture(4000, 3100, 1, 8), out(4000, 3100, 1, 8);
  FillTexture(picture, 3);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunDeblur(out.p, picture.p), kDeblurAborted);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  SetEngineThreads(0);
  SetSpectralPlanPolicy(PlanPolicy::kAsAsked);
  // Nine frames of 65 steps: the run stops long before their end.
  EXPECT_LT(progress.steps, 9 * 65 / 2);
  EXPECT_LT(seconds, 30.0);  // a loose bound against a hang, not a speed figure
}

// A grey photo stored as colour comes back grey, with the grey pixels of a deblurred
// single-plane run, and colours keep their chroma exactly.
TEST_F(EngineRun, ColourRunKeepsGreysGreyAndUnchangedPixelsExact) {
  for (const uint32_t bpc : {8u, 16u}) {
    const double top = bpc == 8 ? 255 : 65535;
    Pic colour(120, 90, 3, bpc), grey(120, 90, 1, bpc), colourOut(120, 90, 3, bpc),
        greyOut(120, 90, 1, bpc);
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x) {
        const double v = std::round(((x * 7 + y * 3) % 160 + 40) * top / 255);
        grey.Set(x, y, 0, v);
        for (int c = 0; c < 3; ++c)
          colour.Set(x, y, c, v);
      }
    ASSERT_EQ(RunDeblur(colourOut.p, colour.p), kDeblurDone);
    ASSERT_EQ(RunDeblur(greyOut.p, grey.p), kDeblurDone);
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(colourOut.At(x, y, c), greyOut.At(x, y, 0)) << bpc << " " << x << "," << y;

    // A colour version of the same picture changes by the same amount in all three
    // samples (the chroma is kept exactly), unless a sample reaches the range's end.
    const double shift[3] = {-30 * top / 255, 20 * top / 255, 0};
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x)
        for (int c = 0; c < 3; ++c)
          colour.Set(x, y, c, grey.At(x, y, 0) + std::round(shift[c]));
    ASSERT_EQ(RunDeblur(colourOut.p, colour.p), kDeblurDone);
    int compared = 0;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x) {
        double change[3];
        bool clamped = false;
        for (int c = 0; c < 3; ++c) {
          change[c] = colourOut.At(x, y, c) - colour.At(x, y, c);
          clamped = clamped || colourOut.At(x, y, c) == 0 || colourOut.At(x, y, c) == top;
        }
        if (clamped)
          continue;
        ++compared;
        ASSERT_TRUE(change[0] == change[1] && change[1] == change[2])
            << bpc << " " << x << "," << y;
      }
    EXPECT_GT(compared, 120 * 90 / 2);
  }
}

// ---- End to end ------------------------------------------------------------------------

// Crop of a sample photo, optionally widened to 16 bits (v * 257).
bool LoadCrop(const char* name, int left, int top, int size, uint32_t bpc, Pic& out) {
  Pic full, mask;
  if (ReadImageFile(std::string(TARNWICK_SAMPLES_DIR) + "/" + name, full.p, mask.p) !=
      ImageReadResult::kOk)
    return false;
  if (!CBxPicBufAPI::ReinitHeap(out.p, size, size, full.p.comp, bpc))
    return false;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      for (int c = 0; c < int(full.p.comp); ++c) {
        const double v = full.At(left + x, top + y, c);
        out.Set(x, y, c, bpc == full.p.bpc ? v : (full.p.bpc == 8 ? v * 257 : v / 257));
      }
  return true;
}

// Each channel convolved with the current PSF (edges extended), plus Gaussian noise of
// `noise` sample steps, as a camera would record it.
void Blur(const Pic& sharp, Pic& blurred, double noise) {
  const int n = sharp.p.width, big = 512, off = (big - n) / 2;
  const FrameLayout l = MakeFrameLayout(big, big);
  FrameArray a(l), k(l);
  PlacePsf(l, k.get(), deblurParams.psf);
  const SpectralTransform t = GetSpectralTransform(big, big, PlanEffort::kQuick);
  ForwardFft(t, k.get());
  CBxPicBufAPI::ReinitHeap(blurred.p, sharp.p);
  std::mt19937 rng(11);
  std::normal_distribution<double> gauss(0.0, noise);
  const double top = sharp.p.bpc == 8 ? 255 : 65535;
  for (int c = 0; c < int(sharp.p.comp); ++c) {
    for (int y = 0; y < big; ++y)
      for (int x = 0; x < big; ++x)
        l.Row(a.get(), y)[x] =
            float(sharp.At(std::clamp(x - off, 0, n - 1), std::clamp(y - off, 0, n - 1), c));
    ForwardFft(t, a.get());
    MulSpectrum(l, a.get(), k.get());
    InverseFft(t, a.get());
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const double v = l.Row(a.get(), y + off)[x + off] / double(big * big) + gauss(rng);
        blurred.Set(x, y, c, std::clamp(std::round(v), 0.0, top));
      }
  }
}

// PSNR over the picture without a 12-pixel border, in decibels.
double Psnr(const Pic& a, const Pic& b) {
  const double top = a.p.bpc == 8 ? 255 : 65535;
  double se = 0;
  long count = 0;
  for (int y = 12; y < a.p.height - 12; ++y)
    for (int x = 12; x < a.p.width - 12; ++x)
      for (int c = 0; c < int(a.p.comp); ++c) {
        const double d = a.At(x, y, c) - b.At(x, y, c);
        se += d * d;
        ++count;
      }
  return 10 * std::log10(top * top / (se / count));
}

TEST_F(EngineRun, DeblurredPhotosComeOutCloserToTheSharpOriginal) {
  deblurParams.progress = nullptr;
  ASSERT_EQ(BuildDefocusPsf(deblurParams.psf, DefocusSmoothing(30)), kDeblurDone);
  struct Case {
    const char* file;
    int left, top;
    uint32_t bpc;
    int method;
    double minGain;  // dB of PSNR gained over the blurred picture
  };
  // Measured gains (level 30, noise 0.5 steps, "Medium" power): about 3.9 dB with
  // "Progressive" and 2.85 dB with "Smoothing", grey and colour, 8 and 16 bits alike;
  // the bounds leave room for float rounding on other machines.
  const Case cases[] = {
      {"camera.png", 150, 60, 8, 0, 3.0},     {"camera.png", 150, 60, 8, 1, 2.2},
      {"camera.png", 150, 60, 16, 0, 3.0},    {"camera.png", 150, 60, 16, 1, 2.2},
      {"astronaut.png", 180, 40, 8, 0, 3.0},  {"astronaut.png", 180, 40, 8, 1, 2.2},
      {"astronaut.png", 180, 40, 16, 0, 3.0}, {"astronaut.png", 180, 40, 16, 1, 2.2},
  };
  for (const Case& c : cases) {
    Pic sharp, blurred;
    ASSERT_TRUE(LoadCrop(c.file, c.left, c.top, 192, c.bpc, sharp)) << c.file;
    Blur(sharp, blurred, c.bpc == 8 ? 0.5 : 128);
    deblurParams.method = c.method;
    deblurParams.powerIndex = 1;
    Pic result;
    CBxPicBufAPI::ReinitHeap(result.p, blurred.p);
    ASSERT_EQ(RunDeblur(result.p, blurred.p), kDeblurDone);
    const double before = Psnr(blurred, sharp), after = Psnr(result, sharp);
    EXPECT_GT(after - before, c.minGain) << c.file << " " << c.bpc << "-bit method " << c.method
                                         << ": " << before << " dB -> " << after << " dB";
  }
}

}  // namespace
