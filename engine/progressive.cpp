#include "engine/progressive.h"

#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_group.h>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/engine_progress.h"
#include "engine/parallel_rows.h"

void cPowVkAlpha::operator()(const tbb::blocked_range2d<int>& block) const {
  const int x0 = block.cols().begin(), x1 = block.cols().end();
  const int activeW = factor && activeWidth > 0 ? activeWidth : width;
  const int activeH = factor && activeHeight > 0 ? activeHeight : height;
  const int end = std::min(x1, activeW);
  for (int y = block.rows().begin(); y < block.rows().end(); ++y) {
    const size_t rowStart = size_t(y) * stride;
    int zeroFrom = x0;
    if (y < activeH && x0 < end) {
      float* d = data + rowStart + size_t(x0);
      const int n = end - x0;
      PowInPlace(d, n, alpha);
      if (factor) {
        const float* f = factor + rowStart + size_t(x0);
        float* c = copy + rowStart + size_t(x0);
        for (int i = 0; i < n; ++i)
          c[i] = d[i] = d[i] * f[i];
      }
      zeroFrom = end;
    }
    if (factor && zeroFrom < x1)
      std::fill(copy + rowStart + size_t(zeroFrom), copy + rowStart + size_t(x1), 0.0f);
  }
}

void RaiseToPower(float* a,
                  const FrameLayout& layout,
                  float alpha,
                  const float* factor,
                  float* copy,
                  int activeWidth,
                  int activeHeight) {
  if (layout.nx <= 0 || layout.ny <= 0)
    return;
  cPowVkAlpha body{a,      alpha, layout.nx,   layout.ny,   layout.stride,
                   factor, copy,  activeWidth, activeHeight};
  tbb::task_group_context context;
  tbb::parallel_for(tbb::blocked_range2d<int>(0, layout.ny, 1, 0, layout.nx, 1), body,
                    tbb::auto_partitioner(), context);
}

namespace {

// The history of correction factors is kept as their natural logarithms times 2.3.
void ScaleLogRow(float* row, int n) {
  LogInPlace(row, n);
  for (int i = 0; i < n; ++i)
    row[i] *= 2.3f;
}

// One row of the extrapolation sums, in double precision from single-precision
// products; lf and lg are the scaled logarithms of the newer and the older factor.
void ExtrapolationRow(int n,
                      const float* xr,
                      const float* dr,
                      const float* lf,
                      const float* lg,
                      double* sum,
                      double* total) {
  // Four interleaved partial sums keep the additions from waiting on each other:
  // element j goes to sum j % 4. Four elements at a time in SSE lanes, the float
  // products as in scalar code, each widened to double before it is added.
  const __m128 limit = _mm_set1_ps(-10.0f);
  __m128d s01 = _mm_setzero_pd(), s23 = _mm_setzero_pd();
  __m128d t01 = _mm_setzero_pd(), t23 = _mm_setzero_pd();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128 f = _mm_loadu_ps(lf + i), g = _mm_loadu_ps(lg + i);
    const __m128 counts = _mm_and_ps(_mm_cmpgt_ps(f, limit), _mm_cmpgt_ps(g, limit));
    const __m128 gd = _mm_and_ps(_mm_mul_ps(g, _mm_loadu_ps(dr + i)), counts);
    const __m128 term = _mm_and_ps(_mm_mul_ps(_mm_mul_ps(f, _mm_loadu_ps(xr + i)), gd), counts);
    const __m128 gd2 = _mm_mul_ps(gd, gd);
    s01 = _mm_add_pd(s01, _mm_cvtps_pd(term));
    s23 = _mm_add_pd(s23, _mm_cvtps_pd(_mm_movehl_ps(term, term)));
    t01 = _mm_add_pd(t01, _mm_cvtps_pd(gd2));
    t23 = _mm_add_pd(t23, _mm_cvtps_pd(_mm_movehl_ps(gd2, gd2)));
  }
  double s[4], t[4];
  _mm_storeu_pd(s, s01);
  _mm_storeu_pd(s + 2, s23);
  _mm_storeu_pd(t, t01);
  _mm_storeu_pd(t + 2, t23);
  for (; i < n; ++i) {
    if (lf[i] > -10.0f && lg[i] > -10.0f) {
      const float gd = lg[i] * dr[i];
      s[0] += lf[i] * xr[i] * gd;
      t[0] += gd * gd;
    }
  }
  *sum = (s[0] + s[1]) + (s[2] + s[3]);
  *total = (t[0] + t[1]) + (t[2] + t[3]);
}

float AlphaFromSums(const std::vector<double>& sums, const std::vector<double>& totals) {
  double sum = 0, total = 0;
  for (size_t i = 0; i < sums.size(); ++i) {
    sum += sums[i];
    total += totals[i];
  }
  if (!(total > 1e-10))
    return 0.0f;
  const float a = float(sum / total);
  if (a >= 1.0f)
    return 1.0f;
  if (a > 0.0f)
    return a;
  return 0.0f;
}

}  // namespace

float ExtrapolationPower(const FrameLayout& l,
                         const float* x,
                         const float* d,
                         const float* f,
                         const float* g) {
  std::vector<double> sums(size_t(l.ny)), totals(size_t(l.ny));
  ForFrameRows(l, [&](int y0, int y1) {
    std::vector<float> lf(size_t(l.nx)), lg(size_t(l.nx));
    for (int y = y0; y < y1; ++y) {
      std::copy_n(l.Row(f, y), l.nx, lf.data());
      std::copy_n(l.Row(g, y), l.nx, lg.data());
      ScaleLogRow(lf.data(), l.nx);
      ScaleLogRow(lg.data(), l.nx);
      ExtrapolationRow(l.nx, l.Row(x, y), l.Row(d, y), lf.data(), lg.data(), &sums[size_t(y)],
                       &totals[size_t(y)]);
    }
  });
  return AlphaFromSums(sums, totals);
}

uint8_t DeconvolveProgressive(float* x,
                              const float* p,
                              const SpectralTransform& t,
                              int iterations,
                              const ProgressiveArrays& arrays) {
  const FrameLayout& l = t.layout;
  float* const y = arrays.y;
  const float* const pHat = arrays.spectrum ? arrays.spectrum : arrays.pHat;
  float* const c = arrays.c;
  float* e = arrays.e;
  float* f = arrays.f;
  float* g = arrays.g;

  const double psfSum = arrays.spectrum ? arrays.psfSum : SumArray(l, p);
  const float s = psfSum >= 1e-5 ? float(1.0 / psfSum) : 1.0f;

  CopyArray(l, y, x);
  ProgressStep();
  if (!AbortRequested()) {
    if (!arrays.spectrum) {
      CopyArray(l, arrays.pHat, p);
      ForwardFft(t, arrays.pHat);
    }
    FillArray(l, c, 1.0f);
  }
  ProgressStep();
  // Histories of factors 1, kept as scaled logarithms: 0.
  FillArray(l, f, 0.0f);
  FillArray(l, g, 0.0f);
  if (iterations <= 0)
    return AbortRequested() ? kDeblurAborted : kDeblurDone;

  // Only the frame's content is worked on: beyond it the estimate is 0 on entry and
  // stays exactly 0, the prediction and the correction there are 0 as well. The
  // transforms of e skip the empty rows below the content (their forward row
  // transforms are 0, and the inverse ones are not read), so the loops that fill e
  // leave those rows alone.
  const int aw = arrays.activeWidth > 0 ? std::min(arrays.activeWidth, l.nx) : l.nx;
  const int ah = arrays.activeHeight > 0 ? std::min(arrays.activeHeight, l.ny) : l.ny;
  auto zeroOutside = [&](float* row, int r) {
    const int from = r < ah ? aw : 0;
    std::fill(row + from, row + l.nx, 0.0f);
  };

  // The estimate and the previous estimate live in two buffers whose roles swap after
  // every iteration: the previous estimate equals the estimate when an iteration
  // starts, so `current` serves as both, and the update writes into `next`.
  float* current = x;
  float* next = arrays.d;
  if (aw < l.nx || ah < l.ny)
    FillArray(l, next, 0.0f);
  float alpha = 1.0f;
  std::vector<double> sums(size_t(l.ny)), totals(size_t(l.ny));

  for (int k = 0; k < iterations; ++k) {
    if (AbortRequested())
      return kDeblurAborted;
    // Prediction c <- c^alpha * x, copied into e for the convolution. powf(v, 1) is v
    // and powf(v, 0) is 1 for every v, so those powers need no power loop.
    if (alpha != 1.0f && alpha != 0.0f) {
      FrameLayout content = l;
      content.ny = ah;
      RaiseToPower(c, content, alpha, current, e, aw, ah);
    } else {
      const bool ratioIsOne = alpha == 0.0f;
      ForRowBlocks(
          ah,
          [&](int y0, int y1) {
            for (int r = y0; r < y1; ++r) {
              float* cr = l.Row(c, r);
              float* er = l.Row(e, r);
              const float* xr = l.Row(current, r);
              const int n = r < ah ? aw : 0;
              if (ratioIsOne) {
                for (int i = 0; i < n; ++i)
                  er[i] = cr[i] = xr[i];
              } else {
                for (int i = 0; i < n; ++i)
                  er[i] = cr[i] = cr[i] * xr[i];
              }
              zeroOutside(er, r);
            }
          },
          l.nx);
    }
    if (AbortRequested())
      return kDeblurAborted;
    ForwardFftRows(t, e, ah);
    MulSpectrum(l, e, pHat);
    InverseFftRows(t, e, ah);
    if (AbortRequested())
      return kDeblurAborted;
    ProgressStep();
    // Correction: observed / reblurred prediction, 0 where the convolution vanishes
    // (and where nothing was observed).
    ForRowBlocks(
        ah,
        [&](int y0, int y1) {
          for (int r = y0; r < y1; ++r) {
            float* er = l.Row(e, r);
            const float* yr = l.Row(y, r);
            for (int i = 0; i < aw; ++i)
              er[i] = std::fabs(er[i]) > kGuard ? yr[i] / er[i] : 0.0f;
            zeroOutside(er, r);
          }
        },
        l.nx);
    if (AbortRequested())
      return kDeblurAborted;
    ForwardFftRows(t, e, ah);
    MulSpectrumConj(l, e, pHat);
    InverseFftRows(t, e, ah);
    ProgressStep();
    if (AbortRequested())
      return kDeblurAborted;
    // New estimate, the ratio to the previous one and the sums of the extrapolation
    // power, row by row in one pass. The history f (newer) and g (older) holds the
    // scaled logarithms of the last two corrections; this iteration's correction is
    // turned into its scaled logarithm in place once the estimate has used it. Beyond
    // the content every term of the sums is 0.
    ForFrameRows(l, [&](int y0, int y1) {
      for (int r = y0; r < y1; ++r) {
        sums[size_t(r)] = totals[size_t(r)] = 0;
        if (r >= ah)
          continue;
        float* cr = l.Row(c, r);
        float* er = l.Row(e, r);
        const float* dr = l.Row(current, r);
        float* nr = l.Row(next, r);
        for (int i = 0; i < aw; ++i) {
          const float v = cr[i] * er[i];
          nr[i] = v * s;
        }
        for (int i = 0; i < aw; ++i)
          cr[i] = dr[i] > kGuard ? nr[i] / dr[i] : 1.0f;
        ScaleLogRow(er, aw);
        ExtrapolationRow(aw, nr, dr, l.Row(f, r), l.Row(g, r), &sums[size_t(r)],
                         &totals[size_t(r)]);
      }
    });
    ProgressStep();
    if (AbortRequested())
      return kDeblurAborted;
    alpha = AlphaFromSums(sums, totals);
    if (AbortRequested())
      return kDeblurAborted;
    // The newer history becomes the older one, this iteration's correction the newer
    // one; e's old storage is free until the next prediction fills it.
    std::swap(current, next);
    float* freed = g;
    g = f;
    f = e;
    e = freed;
  }
  if (current != x)
    CopyArray(l, x, current);
  return kDeblurDone;
}
