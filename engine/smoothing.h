// "Smoothing": Richardson-Lucy deconvolution in the frequency domain whose update is
// damped by the discrete Laplacian of the previous estimate. Internal engine header.
#pragma once

#include <cstdint>

#include "engine/spectral.h"

// The damping weight for a noise level: powf(0.4, 2 - noiseIndex) * -0.02 in single
// precision (about -0.0032, -0.008, -0.02 for "Clear", "Medium", "Noisy").
float SmoothingWeight(int noiseIndex);

// For every inner element (rows and columns 1 to N - 2): L = the 4-neighbour Laplacian
// of the previous estimate c, clipped to -0.5..0.5 (not a number: -0.5), and
// x <- x / (L * w + 1). The outermost rows and columns are left alone.
void DampByLaplacian(const FrameLayout& layout, float* x, const float* c, float w);

struct SmoothingArrays {
  float* y;     // copy of the observed frame
  float* pHat;  // PSF spectrum
  float* c;     // previous estimate
  float* e;     // correction factor
  // The frame's content lies in rows 0..activeHeight-1 (0: all rows); the rows below
  // are 0 on entry.
  int activeHeight = 0;
  // When set, the PSF's spectrum and sum are given (shared by the frames of one size):
  // pHat is not used and p may be null.
  const float* spectrum = nullptr;
  double psfSum = 0;
};

// Deconvolves the frame x (observed on entry, estimate on return) with the PSF array p
// in `iterations` iterations with damping weight w. p is not changed. One progress
// step in the set-up, two per iteration. Returns 0, or 6 on abort.
uint8_t DeconvolveSmoothing(float* x,
                            const float* p,
                            const SpectralTransform& transform,
                            int iterations,
                            float w,
                            const SmoothingArrays& arrays);
