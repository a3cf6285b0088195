// Progress and abort helpers shared by the engine's steps. Internal engine header.
#pragma once

#include <atomic>

#include "engine/deblur_params.h"

// Frames that run on other threads than the run's own count their progress steps
// here; the run's thread hands them to deblurParams.progress (a front end's progress
// bar is fed from the thread that started the run).
extern thread_local bool progressDeferred;
extern std::atomic<int> deferredProgressSteps;
void DeliverDeferredProgress();

inline void ProgressStep() {
  if (!deblurParams.progress)
    return;
  if (progressDeferred) {
    deferredProgressSteps.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (deferredProgressSteps.load(std::memory_order_relaxed) > 0)
    DeliverDeferredProgress();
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
