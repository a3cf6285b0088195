// "Progressive": Richardson-Lucy deconvolution in the frequency domain, accelerated by
// pushing the estimate along its own trend with the ratio of the last two estimates
// raised to a measured power alpha (0 to 1). Internal engine header (includes TBB).
#pragma once

#include <tbb/blocked_range2d.h>

#include <cstdint>

#include "engine/spectral.h"

// Body of the parallel power loop: every element of a block of rows and columns of
// the frame array becomes powf(element, alpha). Elements are at row * stride + column;
// width and height are Nx and Ny. When `factor` is set, the block then also forms the
// prediction while it is in the cache: data <- data * factor, copied into `copy`.
class cPowVkAlpha {
 public:
  float* data;
  float alpha;
  int width;
  int height;
  size_t stride;
  const float* factor = nullptr;
  float* copy = nullptr;
  // With `factor`: elements outside the active rows and columns are only set to 0 in
  // `copy` (the prediction is 0 where the estimate is).
  int activeWidth = 0;
  int activeHeight = 0;
  void operator()(const tbb::blocked_range2d<int>& block) const;
};

// a <- a^alpha, as a parallel loop over rows 0..Ny-1 and columns 0..Nx-1 with grain 1
// under the automatic partitioner, in a task group context of its own. Nothing happens
// when Nx or Ny is not positive. With `factor` and `copy`: a <- a^alpha * factor and
// copy <- a, in the same loop.
void RaiseToPower(float* a,
                  const FrameLayout& layout,
                  float alpha,
                  const float* factor = nullptr,
                  float* copy = nullptr,
                  int activeWidth = 0,
                  int activeHeight = 0);

// The extrapolation power alpha from the new estimate x, the previous estimate d and
// the last two correction factors f (newer) and g (older), which are raw factors:
// their logarithms times 2.3 are taken here. Elements whose scaled logarithms are not
// both above -10 do not count.
float ExtrapolationPower(const FrameLayout& layout,
                         const float* x,
                         const float* d,
                         const float* f,
                         const float* g);

// Work arrays of the method; each holds a full frame. The method may exchange the
// roles of d, e, f and g between iterations.
struct ProgressiveArrays {
  float* y;     // copy of the observed frame
  float* pHat;  // PSF spectrum
  float* c;     // ratio of the last two estimates, then the prediction
  float* d;     // previous estimate
  float* e;     // correction factor
  float* f;     // newer correction of the history, kept as 2.3 * its logarithm
  float* g;     // older one, likewise
  // The frame's content lies in columns 0..activeWidth-1 and rows 0..activeHeight-1;
  // x is 0 beyond them on entry (0: the whole frame). The estimate stays exactly 0
  // there (every update multiplies it), so the method does no work there.
  int activeWidth = 0;
  int activeHeight = 0;
  // When set, the PSF's spectrum and sum are given (shared by the frames of one size):
  // pHat is not used and p may be null.
  const float* spectrum = nullptr;
  double psfSum = 0;
};

// Deconvolves the frame x (observed on entry, estimate on return) with the PSF array p
// (centroid at element (0, 0)), or with the given spectrum, in `iterations`
// iterations. p is not changed. Two progress steps in the set-up, three per
// iteration. Returns 0, or 6 on abort.
uint8_t DeconvolveProgressive(float* x,
                              const float* p,
                              const SpectralTransform& transform,
                              int iterations,
                              const ProgressiveArrays& arrays);
