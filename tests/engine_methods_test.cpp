// The spectral layer and the two deconvolution methods against plain references that
// follow the method steps literally (direct circular convolution, every array kept).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/deblur_params.h"
#include "engine/progressive.h"
#include "engine/smoothing.h"
#include "engine/spectral.h"

namespace {

using Plane = std::vector<float>;  // nx * ny, rows unpadded (reference side)

// Counts only the steps, which the tests compare with a fixed number per set-up and iteration.
// Range and position are ignored.
struct CountingProgress : DeblurProgress {
  int steps = 0;
  void SetRange(int) override {}
  void SetPosition(int) override {}
  void Step() override { ++steps; }
};

// Frame arrays for the engine side, filled from and read back to plain planes.
struct Frame {
  FrameLayout l;
  std::vector<FrameArray> arrays;
  // The layout is declared before the arrays and so is initialised first, which matters because
  // each array is sized from it.
  Frame(int nx, int ny, int count) : l(MakeFrameLayout(nx, ny)) {
    for (int i = 0; i < count; ++i)
      arrays.emplace_back(l);
  }
  float* operator[](int i) { return arrays[size_t(i)].get(); }
  // Copies row by row because engine rows are longer than nx: an in-place real transform needs
  // room for nx + 2 floats. Elements past nx are left as they were.
  void Put(int i, const Plane& p) {
    for (int y = 0; y < l.ny; ++y)
      for (int x = 0; x < l.nx; ++x)
        l.Row((*this)[i], y)[x] = p[size_t(y * l.nx + x)];
  }
  Plane Get(int i) {
    Plane p(size_t(l.nx * l.ny));
    for (int y = 0; y < l.ny; ++y)
      for (int x = 0; x < l.nx; ++x)
        p[size_t(y * l.nx + x)] = l.Row((*this)[i], y)[x];
    return p;
  }
};

// Unscaled circular convolution (or correlation) as the transform pair gives it:
// nx * ny times the plain one.
Plane Circular(const Plane& a, const Plane& p, int nx, int ny, bool correlate) {
  // Every output sums over the whole plane, so the cost grows with the square of the element
  // count: about a million products for 32 x 32. That is why the scenes are tiny.
  Plane out(a.size());
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x) {
      double s = 0;
      for (int v = 0; v < ny; ++v)
        for (int u = 0; u < nx; ++u) {
          // Adding ny before the remainder keeps the index from going negative: y = 0, v = 7, ny =
          // 8 gives 1. Correlation swaps the sign of the offset, which is what conjugating the
          // spectrum does.
          const int py = correlate ? (v - y + ny) % ny : (y - v + ny) % ny;
          const int px = correlate ? (u - x + nx) % nx : (x - u + nx) % nx;
          s += double(a[size_t(v * nx + u)]) * p[size_t(py * nx + px)];
        }
      out[size_t(y * nx + x)] = float(s * nx * ny);
    }
  return out;
}

struct Scene {
  int nx, ny;
  Plane observed, psf;
};

// Equal arguments give equal scenes. Observed values lie between 40 and 199, so the blurred
// estimate stays positive; the blur weights are products of 0.25, 0.5, 0.25, and offset -1 wraps
// to the last row or column.
Scene MakeScene(int nx, int ny, unsigned gen) {
  std::mt19937 rng(gen);
  Scene s{nx, ny, Plane(size_t(nx * ny)), Plane(size_t(nx * ny), 0.0f)};
  for (float& v : s.observed)
    v = 40.0f + float(rng() % 160);
  // A small blur around the origin, wrapping, summing to 1.
  const float w[3] = {0.25f, 0.5f, 0.25f};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      s.psf[size_t(((dy + ny) % ny) * nx + (dx + nx) % nx)] = w[dy + 1] * w[dx + 1];
  return s;
}

// A PSF that sums to almost nothing keeps the scale at 1 instead of dividing by about zero.
float PsfScale(const Plane& p) {
  double sum = 0;
  for (float v : p)
    sum += v;
  return sum >= 1e-5 ? float(1.0 / sum) : 1.0f;
}

// Progressive, step by step as the method is written (logs in place, H kept).
Plane ReferenceProgressive(const Scene& s, int iterations) {
  const int nx = s.nx, ny = s.ny;
  const size_t n = size_t(nx * ny);
  const float scale = PsfScale(s.psf);
  // x is the estimate, d the one before it and y the observed picture. c holds in turn the ratio
  // of the last two estimates and the predicted point; e is the newest correction, f and g the two
  // before it. The ones in c, f and g make the early iterations neutral. The nx * ny factors of
  // the two Circular calls cancel, which leaves only the PSF sum to scale away.
  Plane x = s.observed, y = x, c(n, 1.0f), e(n), f(n, 1.0f), g(n, 1.0f), h(n), d = x;
  double alpha = 1;
  for (int k = 0; k < iterations; ++k) {
    // Together with the product below this predicts x * (x / d)^alpha: an element that went from
    // 100 to 110 goes on to 121 with alpha 1 and stays at 110 with alpha 0.
    for (float& v : c)
      v = powf(v, float(alpha));
    for (size_t i = 0; i < n; ++i)
      c[i] *= x[i];
    e = Circular(c, s.psf, nx, ny, false);
    for (size_t i = 0; i < n; ++i)
      e[i] = std::fabs(double(e[i])) > 1e-20 ? y[i] / e[i] : 0.0f;
    e = Circular(e, s.psf, nx, ny, true);
    for (size_t i = 0; i < n; ++i)
      x[i] = c[i] * e[i];
    for (size_t i = 0; i < n; ++i)
      x[i] *= scale;
    for (size_t i = 0; i < n; ++i)
      c[i] = d[i] > 1e-20 ? x[i] / d[i] : 1.0f;
    // The logarithms below overwrite f, so the plain correction is saved first; it becomes g at
    // the end of the iteration. Without the copy the next round would take the logarithm of a
    // logarithm.
    h = f;
    for (float& v : f)
      v = logf(v) * 2.3f;
    for (float& v : g)
      v = logf(v) * 2.3f;
    double sum = 0, total = 0;
    for (size_t i = 0; i < n; ++i) {
      // Both factors must pass, so an element with a vanishing correction in either history is
      // left out. Zero gives minus infinity and a negative correction NaN, and both fail the
      // comparison.
      if (f[i] > -10 && g[i] > -10) {
        const float gd = g[i] * d[i];
        sum += f[i] * x[i] * gd;
        total += gd * gd;
      }
    }
    // Written as a negation so that NaN takes this branch too and alpha becomes 0, which turns the
    // prediction off.
    if (!(total > 1e-10)) {
      alpha = 0;
    } else {
      const float a = float(sum / total);
      alpha = a >= 1 ? 1 : (a > 0 ? a : 0);
    }
    d = x;
    g = h;
    f = e;
  }
  return x;
}

// Plain Richardson-Lucy, which the first three progressive iterations must equal.
Plane ReferenceRichardsonLucy(const Scene& s, int iterations) {
  // No guard on the division is needed here, since observed values of at least 40 keep the blurred
  // estimate well above zero.
  const size_t n = size_t(s.nx * s.ny);
  const float scale = PsfScale(s.psf);
  Plane x = s.observed;
  for (int k = 0; k < iterations; ++k) {
    Plane e = Circular(x, s.psf, s.nx, s.ny, false);
    for (size_t i = 0; i < n; ++i)
      e[i] = s.observed[i] / e[i];
    e = Circular(e, s.psf, s.nx, s.ny, true);
    for (size_t i = 0; i < n; ++i)
      x[i] = x[i] * e[i] * scale;
  }
  return x;
}

Plane ReferenceSmoothing(const Scene& s, int iterations, float w) {
  const int nx = s.nx, ny = s.ny;
  const size_t n = size_t(nx * ny);
  const float scale = PsfScale(s.psf);
  Plane x = s.observed, y = x;
  for (int k = 0; k < iterations; ++k) {
    // The curvature below has to come from the estimate before this iteration's correction, so the
    // old one is kept while x is rewritten.
    const Plane c = x;
    Plane e = Circular(c, s.psf, nx, ny, false);
    for (size_t i = 0; i < n; ++i)
      e[i] = std::fabs(double(e[i])) > 1e-20 ? y[i] / e[i] : 0.0f;
    e = Circular(e, s.psf, nx, ny, true);
    for (size_t i = 0; i < n; ++i)
      x[i] = c[i] * e[i];
    for (int r = 1; r < ny - 1; ++r)
      for (int col = 1; col < nx - 1; ++col) {
        const size_t i = size_t(r * nx + col);
        float lap = c[i - size_t(nx)] + c[i + size_t(nx)] + c[i - 1] + c[i + 1] - 4 * c[i];
        lap = std::isnan(lap) ? -0.5f : std::min(0.5f, std::max(-0.5f, lap));
        // lap is positive in a dip, and the weights used here are negative, so a dip is raised and
        // a peak lowered: with w = -0.02 the clipped values 0.5 and -0.5 give divisors 0.99 and
        // 1.01.
        x[i] = x[i] / (lap * w + 1);
      }
    for (float& v : x)
      v *= scale;
  }
  return x;
}

// The added 1 gives elements near zero an absolute tolerance: with 1e-3 a wanted 100 may be off by
// 0.101 and a wanted 0 by 0.001. A NaN fails. The ASSERT ends only this helper; the calling test
// goes on.
void ExpectClose(const Plane& got, const Plane& want, double relative) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_NEAR(got[i], want[i], relative * (std::fabs(want[i]) + 1.0)) << "element " << i;
  }
}

uint8_t RunProgressive(const Scene& s,
                       int iterations,
                       Plane* out,
                       int* steps,
                       int activeWidth = 0,
                       int activeHeight = 0) {
  // Array 0 carries the observed picture in and the result out, array 1 the PSF, and 2 to 8 are
  // working space for the method.
  Frame f(s.nx, s.ny, 9);
  f.Put(0, s.observed);
  f.Put(1, s.psf);
  const SpectralTransform t = GetSpectralTransform(s.nx, s.ny, PlanEffort::kQuick);
  CountingProgress progress;
  deblurParams.progress = &progress;
  const uint8_t r = DeconvolveProgressive(
      f[0], f[1], t, iterations,
      ProgressiveArrays{f[2], f[3], f[4], f[5], f[6], f[7], f[8], activeWidth, activeHeight});
  // The global points to a local object, so it has to be cleared before this function returns.
  deblurParams.progress = nullptr;
  *out = f.Get(0);
  *steps = progress.steps;
  return r;
}

uint8_t RunSmoothing(const Scene& s,
                     int iterations,
                     float w,
                     Plane* out,
                     int* steps,
                     int activeHeight = 0) {
  Frame f(s.nx, s.ny, 6);
  f.Put(0, s.observed);
  f.Put(1, s.psf);
  const SpectralTransform t = GetSpectralTransform(s.nx, s.ny, PlanEffort::kQuick);
  CountingProgress progress;
  deblurParams.progress = &progress;
  const uint8_t r = DeconvolveSmoothing(f[0], f[1], t, iterations, w,
                                        SmoothingArrays{f[2], f[3], f[4], f[5], activeHeight});
  deblurParams.progress = nullptr;
  *out = f.Get(0);
  *steps = progress.steps;
  return r;
}

TEST(EngineSpectral, TransformPairIsUnscaledAndConvolves) {
  const Scene s = MakeScene(16, 8, 1);
  Frame f(16, 8, 2);
  f.Put(0, s.observed);
  f.Put(1, s.psf);
  const SpectralTransform t = GetSpectralTransform(16, 8, PlanEffort::kQuick);
  ASSERT_TRUE(t);
  ForwardFft(t, f[0]);
  InverseFft(t, f[0]);
  Plane roundTrip = f.Get(0);
  // The transform pair multiplies by nx * ny, here 16 * 8 = 128.
  for (float& v : roundTrip)
    v /= 128.0f;
  ExpectClose(roundTrip, s.observed, 1e-6);

  for (bool conjugate : {false, true}) {
    // Both arrays are loaded again in each round because the transforms and the product overwrite
    // them in place.
    f.Put(0, s.observed);
    f.Put(1, s.psf);
    ForwardFft(t, f[0]);
    ForwardFft(t, f[1]);
    conjugate ? MulSpectrumConj(f.l, f[0], f[1]) : MulSpectrum(f.l, f[0], f[1]);
    InverseFft(t, f[0]);
    ExpectClose(f.Get(0), Circular(s.observed, s.psf, 16, 8, conjugate), 1e-5);
  }
}

TEST(EngineSpectral, TransformsOfTheContentRowsMatchTheWholeOnes) {
  struct Case {
    int nx, ny, rows;
  };
  for (const Case c : {Case{16, 8, 5}, Case{32, 32, 24}, Case{64, 16, 1}, Case{8, 32, 31}}) {
    SCOPED_TRACE(std::to_string(c.nx) + " x " + std::to_string(c.ny) + ", " +
                 std::to_string(c.rows) + " rows");
    Scene s = MakeScene(c.nx, c.ny, 3);
    for (size_t i = size_t(c.rows) * size_t(c.nx); i < s.observed.size(); ++i)
      s.observed[i] = 0.0f;
    Frame f(c.nx, c.ny, 2);
    const SpectralTransform t = GetSpectralTransform(c.nx, c.ny, PlanEffort::kQuick);
    ASSERT_TRUE(t);
    f.Put(0, s.observed);
    ForwardFft(t, f[0]);
    // The rows below the content hold garbage, which the forward transform ignores.
    Plane garbage = s.observed;
    // One NaN read from these rows would spread through the transform and fail the comparison, so
    // the test shows that they are not read, which zeros or small numbers could not show.
    for (size_t i = size_t(c.rows) * size_t(c.nx); i < garbage.size(); ++i)
      garbage[i] = std::numeric_limits<float>::quiet_NaN();
    f.Put(1, garbage);
    // The two spare floats at the end of each row also start as garbage and must not reach the
    // spectrum.
    for (int y = 0; y < c.ny; ++y)
      f.l.Row(f[1], y)[c.nx] = f.l.Row(f[1], y)[c.nx + 1] = 7.0f;
    ForwardFftRows(t, f[1], c.rows);
    // Rounding is relative to the largest frequency.
    const size_t count = f.l.Count();
    float largest = 0;
    for (size_t i = 0; i < count; ++i)
      largest = std::max(largest, std::fabs(f[0][i]));
    for (size_t i = 0; i < count; ++i)
      ASSERT_NEAR(f[1][i], f[0][i], 1e-6 * largest) << "spectrum " << i;
    InverseFft(t, f[0]);
    InverseFftRows(t, f[1], c.rows);
    for (int y = 0; y < c.rows; ++y)
      for (int x = 0; x < c.nx; ++x)
        ASSERT_NEAR(f.l.Row(f[1], y)[x], f.l.Row(f[0], y)[x],
                    1e-5 * (std::fabs(f.l.Row(f[0], y)[x]) + 1.0))
            << "element " << x << ", " << y;
  }
}

TEST(EngineSpectral, MeasuredPlansAreRememberedInAWisdomFile) {
  char folder[] = "/tmp/tarnwick-wisdom-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/wisdom";
  // A plan has to be measured before the export, so that there is something to remember in the
  // file.
  ASSERT_TRUE(GetSpectralTransform(32, 16, PlanEffort::kMeasured));
  ASSERT_TRUE(ExportSpectralWisdom(path));
  FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char head[16] = {};
  EXPECT_GT(std::fread(head, 1, sizeof head - 1, f), 0u);
  std::fclose(f);
  EXPECT_TRUE(ImportSpectralWisdom(path));
  EXPECT_FALSE(ImportSpectralWisdom(std::string(folder) + "/missing"));
  std::remove(path.c_str());
  rmdir(folder);
}

TEST(EngineSpectral, VectorPowerAndLogKeepTheScalarValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> values = {0.0f, -0.0f, 1.0f, 2.5f, 1e-30f, 1e-42f, 3e38f, -2.0f, inf, nan};
  std::mt19937 rng(3);
  // 10 special values and 53 random ones make 63 elements, not a multiple of 4, 8 or 16, so code
  // that works in blocks also has to handle a remainder.
  for (int i = 0; i < 53; ++i)
    values.push_back(float(rng() % 100000) / 997.0f);
  for (float alpha : {0.37f, 0.999f}) {
    std::vector<float> a = values;
    PowInPlace(a.data(), int(a.size()), alpha);
    for (size_t i = 0; i < a.size(); ++i) {
      const float want = powf(values[i], alpha);
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(a[i])) << values[i];
      } else if (std::isinf(want)) {
        // Infinities are compared exactly, since the difference of two infinities is NaN and a
        // tolerance check would fail.
        EXPECT_EQ(a[i], want) << values[i];
      } else {
        EXPECT_NEAR(a[i], want, 4e-7 * std::fabs(want)) << values[i];
      }
    }
  }
  std::vector<float> a = values;
  LogInPlace(a.data(), int(a.size()));
  for (size_t i = 0; i < a.size(); ++i) {
    const float want = logf(values[i]);
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(a[i])) << values[i];
    } else if (std::isinf(want)) {
      EXPECT_EQ(a[i], want) << values[i];
    } else {
      // The absolute part is for inputs near 1, where the logarithm approaches 0 and a relative
      // bound shrinks to nothing.
      EXPECT_NEAR(a[i], want, 4e-7 * std::fabs(want) + 1e-7) << values[i];
    }
  }
  // RaiseToPower walks the real elements of a frame array.
  Frame f(16, 8, 1);
  const Scene s = MakeScene(16, 8, 2);
  f.Put(0, s.observed);
  RaiseToPower(f[0], f.l, 0.5f);
  Plane want = s.observed;
  for (float& v : want)
    v = powf(v, 0.5f);
  ExpectClose(f.Get(0), want, 1e-6);
}

// The first prediction uses a ratio of all ones, so alpha has no effect. After iterations one and
// two the older correction is still all ones, its logarithm is 0 and alpha becomes 0. Only after
// the third do two real corrections exist, so the fourth iteration is the first that can differ.
TEST(EngineProgressive, FirstThreeIterationsArePlainRichardsonLucy) {
  const Scene s = MakeScene(16, 8, 4);
  Plane got;
  int steps = 0;
  ASSERT_EQ(RunProgressive(s, 3, &got, &steps), kDeblurDone);
  ExpectClose(got, ReferenceRichardsonLucy(s, 3), 1e-4);
  EXPECT_EQ(steps, 2 + 3 * 3);
}

TEST(EngineProgressive, MatchesTheStepByStepMethod) {
  for (int iterations : {7, 14}) {
    const Scene s = MakeScene(16, 16, 5);
    Plane got;
    int steps = 0;
    ASSERT_EQ(RunProgressive(s, iterations, &got, &steps), kDeblurDone);
    ExpectClose(got, ReferenceProgressive(s, iterations), 2e-3);
    // Two steps for the set-up and three per iteration: 23 for 7 iterations and 44 for 14.
    EXPECT_EQ(steps, 2 + 3 * iterations);
  }
}

TEST(EngineProgressive, WorkBeyondTheContentIsSkippedWithoutChangingTheResult) {
  // Content in the top-left 20 x 24 of a 32 x 32 frame, zero beyond, as the frame
  // step lays out a padded tile.
  Scene s = MakeScene(32, 32, 9);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (x >= 20 || y >= 24)
        s.observed[size_t(y * 32 + x)] = 0.0f;
  Plane whole, skipped;
  int steps = 0;
  ASSERT_EQ(RunProgressive(s, 14, &whole, &steps), kDeblurDone);
  // The same scene again, now with the content size passed, so that the method may skip the rest.
  ASSERT_EQ(RunProgressive(s, 14, &skipped, &steps, 20, 24), kDeblurDone);
  // The transforms that skip the empty rows add in another order: float rounding.
  ExpectClose(skipped, whole, 1e-5);
  for (float v : std::vector<float>(skipped.begin() + 24 * 32, skipped.end()))
    EXPECT_EQ(v, 0.0f);
}

TEST(EngineProgressive, ExtrapolationPowerEdgeCases) {
  Frame f(8, 4, 4);
  const Scene s = MakeScene(8, 4, 6);
  f.Put(0, s.observed);
  f.Put(1, s.observed);
  FillArray(f.l, f[2], 1.0f);
  FillArray(f.l, f[3], 1.0f);
  // Histories of ones: logarithms 0, total 0, alpha 0.
  EXPECT_EQ(ExtrapolationPower(f.l, f[0], f[1], f[2], f[3]), 0.0f);
  // Equal corrections above 1 on equal estimates: sum / total = 1 exactly.
  FillArray(f.l, f[2], 1.2f);
  FillArray(f.l, f[3], 1.2f);
  EXPECT_EQ(ExtrapolationPower(f.l, f[0], f[1], f[2], f[3]), 1.0f);
  // Factors below about 0.013 (scaled log -10 or less) do not count: all excluded.
  FillArray(f.l, f[3], 0.01f);
  // The scaled logarithm of 0.01 is about -10.6, so every element drops out and the total stays 0.
  EXPECT_EQ(ExtrapolationPower(f.l, f[0], f[1], f[2], f[3]), 0.0f);
  // Opposite trends give a negative ratio: alpha 0.
  FillArray(f.l, f[3], 1.0f / 1.2f);
  EXPECT_EQ(ExtrapolationPower(f.l, f[0], f[1], f[2], f[3]), 0.0f);
}

TEST(EngineProgressive, AbortBeforeTheCallStillTakesTheSetUpSteps) {
  const Scene s = MakeScene(16, 8, 7);
  Plane got;
  int steps = 0;
  deblurParams.abortRequested = true;
  EXPECT_EQ(RunProgressive(s, 7, &got, &steps), kDeblurAborted);
  EXPECT_EQ(steps, 2);
  Plane smoothed;
  EXPECT_EQ(RunSmoothing(s, 15, -0.008f, &smoothed, &steps), kDeblurAborted);
  EXPECT_EQ(steps, 1);
  // The flag is global and the methods do not clear it for the caller here, so leaving it set
  // would abort the runs of later tests.
  deblurParams.abortRequested = false;
}

TEST(EngineSmoothing, MatchesTheStepByStepMethod) {
  // These two settings give the weakest and the strongest of the three weights, -0.0032 and -0.02.
  for (int noise : {0, 2}) {
    const float w = SmoothingWeight(noise);
    const Scene s = MakeScene(16, 16, 8);
    Plane got;
    int steps = 0;
    ASSERT_EQ(RunSmoothing(s, 15, w, &got, &steps), kDeblurDone);
    ExpectClose(got, ReferenceSmoothing(s, 15, w), 1e-3);
    EXPECT_EQ(steps, 1 + 2 * 15);
  }
}

TEST(EngineSmoothing, RowsBelowTheContentAreSkippedAndStayZero) {
  // Content in the top 24 rows of a 32 x 32 frame, zero below, as in a padded tile.
  Scene s = MakeScene(32, 32, 9);
  std::fill(s.observed.begin() + 24 * 32, s.observed.end(), 0.0f);
  const float w = SmoothingWeight(2);
  Plane whole, skipped;
  int steps = 0;
  ASSERT_EQ(RunSmoothing(s, 15, w, &whole, &steps), kDeblurDone);
  ASSERT_EQ(RunSmoothing(s, 15, w, &skipped, &steps, 24), kDeblurDone);
  // Float rounding of the other order of the transforms' additions, grown over the
  // iterations as in the step-by-step comparison.
  ExpectClose(skipped, whole, 1e-3);
  ExpectClose(skipped, ReferenceSmoothing(s, 15, w), 1e-3);
  for (size_t i = 24 * 32; i < whole.size(); ++i) {
    // Exact zero is right even for the full run: each update multiplies by the old estimate, which
    // starts at 0 in these rows.
    EXPECT_EQ(whole[i], 0.0f) << "element " << i;
    EXPECT_EQ(skipped[i], 0.0f) << "element " << i;
  }
}

TEST(EngineSmoothing, WeightsAndDamping) {
  EXPECT_EQ(SmoothingWeight(0), powf(0.4f, 2.0f) * -0.02f);
  EXPECT_EQ(SmoothingWeight(1), 0.4f * -0.02f);
  EXPECT_EQ(SmoothingWeight(2), -0.02f);
  EXPECT_NEAR(SmoothingWeight(0), -0.0032f, 1e-7);

  Frame f(8, 8, 2);
  FillArray(f.l, f[0], 100.0f);
  FillArray(f.l, f[1], 50.0f);
  DampByLaplacian(f.l, f[0], f[1], -0.02f);  // flat: L = 0, no change
  for (float v : f.Get(0))
    EXPECT_EQ(v, 100.0f);
  // A dip of the previous estimate at (3, 3): L = 4, clipped to 0.5, divisor 0.99.
  f.l.Row(f[1], 3)[3] = 49.0f;
  f.l.Row(f[1], 0)[0] = 0.0f;  // outermost elements are left alone
  // The element left of the dip sees L = 49 + 3 * 100 - 400 in units of its own level, or with the
  // values used here 49 + 150 - 200 = -1, which is clipped to -0.5 and gives the divisor 1.01.
  DampByLaplacian(f.l, f[0], f[1], -0.02f);
  EXPECT_FLOAT_EQ(f.l.Row(f[0], 3)[3], 100.0f / 0.99f);
  EXPECT_FLOAT_EQ(f.l.Row(f[0], 3)[2], 100.0f / (-0.5f * -0.02f + 1.0f));  // a peak beside it
  EXPECT_EQ(f.l.Row(f[0], 0)[1], 100.0f);
}

}  // namespace
