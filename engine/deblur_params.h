// The parameter record through which the deblur panel drives the engine, and the
// engine's progress interface. Portable: no window types. The Win32 front end keeps
// its progress window's handle in `progressWindow` (opaque here) and connects
// `progress` to that window's progress bar; the command-line tool connects it to a
// terminal progress bar.
#pragma once

#include <atomic>
#include <cstdint>

#include "picture/picbuf.h"

// Result codes of engine operations.
constexpr uint8_t kDeblurDone = 0;
constexpr uint8_t kDeblurRefused = 1;  // refused, or out of memory
constexpr uint8_t kDeblurAborted = 6;  // stopped because abortRequested was set

// Receives the progress of a run: a range with minimum 0, a start position, and
// single steps. Calls come from the thread that runs the engine.
class DeblurProgress {
 public:
  virtual ~DeblurProgress() = default;
  virtual void SetRange(int maximum) = 0;  // maximum already taken modulo 65536
  virtual void SetPosition(int position) = 0;
  virtual void Step() = 0;
};

struct DeblurParams {
  int method = 0;      // 1: "Smoothing"; any other value: "Progressive"
  int powerIndex = 1;  // 0 "Low", 1 "Medium", 2 "High"
  int noiseIndex = 1;  // 0 "Clear", 1 "Medium", 2 "Noisy" (Smoothing only)
  bool motionMode = false;
  bool ownPsf = false;                       // an imported PSF replaces the built one
  std::atomic<bool> abortRequested{false};   // written by the interface, polled by the engine
  SBxPicBuf psf{nullptr, 0, 0, 0, 0, 0, 0};  // 1 component, 32-bit float, sum 1
  void* progressWindow = nullptr;            // the deblur panel's window, for the front end
  DeblurProgress* progress = nullptr;        // may be null: no progress reported
};

// The one process-wide record.
extern DeblurParams deblurParams;
