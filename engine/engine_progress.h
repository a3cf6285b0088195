// Progress and abort helpers shared by the engine's steps. Internal engine header.
#pragma once

#include "engine/deblur_params.h"

inline void ProgressStep() {
  if (deblurParams.progress)
    deblurParams.progress->Step();
}

inline bool AbortRequested() {
  return deblurParams.abortRequested.load(std::memory_order_relaxed);
}

// Divisions by an estimate or a convolution are guarded by |v| > 1e-20 compared in
// double precision. For a float v that equals v > kGuard with kGuard the largest float
// not above 1e-20, which keeps the comparison in single precision.
constexpr float kGuard = 9.99999968e-21f;
static_assert(double(kGuard) <= 1e-20, "guard must not exceed 1e-20");
