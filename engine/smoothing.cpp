#include "engine/smoothing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/engine_progress.h"
#include "engine/parallel_rows.h"

float SmoothingWeight(int noiseIndex) {
  return powf(0.4f, float(2 - noiseIndex)) * -0.02f;
}

namespace {

// The divisor of one inner element: L * w + 1 with L clipped.
inline float DampDivisor(const float* up, const float* row, const float* down, int i, float w) {
  float lap = up[i] + down[i] + row[i - 1] + row[i + 1] - 4.0f * row[i];
  if (!(lap >= -0.5f)) {
    lap = -0.5f;
  } else if (lap > 0.5f) {
    lap = 0.5f;
  }
  return lap * w + 1.0f;
}

}  // namespace

void DampByLaplacian(const FrameLayout& l, float* x, const float* c, float w) {
  ForFrameRows(l, [&](int y0, int y1) {
    for (int r = y0; r < y1; ++r) {
      if (r < 1 || r > l.ny - 2)
        continue;
      const float* up = l.Row(c, r - 1);
      const float* row = l.Row(c, r);
      const float* down = l.Row(c, r + 1);
      float* xr = l.Row(x, r);
      for (int i = 1; i < l.nx - 1; ++i)
        xr[i] = xr[i] / DampDivisor(up, row, down, i, w);
    }
  });
}

uint8_t DeconvolveSmoothing(float* x,
                            const float* p,
                            const SpectralTransform& t,
                            int iterations,
                            float w,
                            const SmoothingArrays& arrays) {
  const FrameLayout& l = t.layout;
  float* const y = arrays.y;
  const float* const pHat = arrays.spectrum ? arrays.spectrum : arrays.pHat;
  float* const e = arrays.e;

  const double psfSum = arrays.spectrum ? arrays.psfSum : SumArray(l, p);
  const float s = psfSum >= 1e-5 ? float(1.0 / psfSum) : 1.0f;

  CopyArray(l, y, x);
  ProgressStep();
  if (!AbortRequested() && !arrays.spectrum) {
    CopyArray(l, arrays.pHat, p);
    ForwardFft(t, arrays.pHat);
  }
  if (iterations <= 0)
    return AbortRequested() ? kDeblurAborted : kDeblurDone;

  // The previous estimate and the estimate swap buffers every iteration: the update
  // reads `previous` and writes `current`, so the copy c <- x is not needed.
  float* previous = x;
  float* current = arrays.c;
  // Below the content the estimate is 0 on entry and stays exactly 0: there the
  // observed frame is 0, so the correction is 0, and 0 times the convolved correction,
  // damped or not, is 0. The transforms of e skip those rows (the forward row
  // transforms of zero rows are 0 and the inverse ones are not read), and the loops
  // below write 0 there.
  const int ah = arrays.activeHeight > 0 ? std::min(arrays.activeHeight, l.ny) : l.ny;
  for (int k = 0; k < iterations; ++k) {
    if (AbortRequested())
      return kDeblurAborted;
    ForRowBlocks(
        ah,
        [&](int y0, int y1) {
          for (int r = y0; r < y1; ++r)
            std::copy_n(l.Row(previous, r), l.nx, l.Row(e, r));
        },
        l.nx);
    ForwardFftRows(t, e, ah);
    MulSpectrum(l, e, pHat);
    InverseFftRows(t, e, ah);
    ProgressStep();
    if (AbortRequested())
      return kDeblurAborted;
    ForRowBlocks(
        ah,
        [&](int y0, int y1) {
          for (int r = y0; r < y1; ++r) {
            float* er = l.Row(e, r);
            const float* yr = l.Row(y, r);
            for (int i = 0; i < l.nx; ++i)
              er[i] = std::fabs(er[i]) > kGuard ? yr[i] / er[i] : 0.0f;
          }
        },
        l.nx);
    ForwardFftRows(t, e, ah);
    MulSpectrumConj(l, e, pHat);
    InverseFftRows(t, e, ah);
    if (AbortRequested())
      return kDeblurAborted;
    // x <- c * e, damped on inner elements, then scaled by the PSF's sum.
    ForFrameRows(l, [&](int y0, int y1) {
      for (int r = y0; r < y1; ++r) {
        const float* cr = l.Row(previous, r);
        const float* er = l.Row(e, r);
        float* xr = l.Row(current, r);
        if (r >= ah) {
          std::fill(xr, xr + l.nx, 0.0f);
          continue;
        }
        const bool inner = r >= 1 && r <= l.ny - 2;
        if (!inner) {
          for (int i = 0; i < l.nx; ++i)
            xr[i] = (cr[i] * er[i]) * s;
          continue;
        }
        const float* up = l.Row(previous, r - 1);
        const float* down = l.Row(previous, r + 1);
        xr[0] = (cr[0] * er[0]) * s;
        for (int i = 1; i < l.nx - 1; ++i) {
          xr[i] = ((cr[i] * er[i]) / DampDivisor(up, cr, down, i, w)) * s;
        }
        xr[l.nx - 1] = (cr[l.nx - 1] * er[l.nx - 1]) * s;
      }
    });
    ProgressStep();
    if (AbortRequested())
      return kDeblurAborted;
    std::swap(previous, current);
  }
  if (previous != x)
    CopyArray(l, x, previous);
  return kDeblurDone;
}
