// A progress bar on standard error, fed by the engine's progress interface.
#pragma once

#include <chrono>

#include "engine/deblur_params.h"

class TerminalProgressBar : public DeblurProgress {
 public:
  void SetRange(int maximum) override;
  void SetPosition(int position) override;
  void Step() override;
  // Clears the bar's line.
  void Finish();

 private:
  void Draw(bool force);
  int maximum_ = 100;
  int position_ = 0;
  int shownPercent_ = -1;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
};
