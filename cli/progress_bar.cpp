/*
 * Redraws one terminal line on standard error as the engine reports progress; range and position
 * changes draw at once, single steps only when the percentage has changed and 100 ms have passed.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <cstdio>

void TerminalProgressBar::SetRange(int maximum) {
  // At least 1, since Draw divides by it and a budget taken modulo 65536 can be 0.
  maximum_ = std::max(1, maximum);
  Draw(true);
}

void TerminalProgressBar::SetPosition(int position) {
  position_ = position;
  Draw(true);
}

void TerminalProgressBar::Step() {
  ++position_;
  Draw(false);
}

void TerminalProgressBar::Draw(bool force) {
  // The budget of a motion run can be used up before the run ends: stay at 100%.
  const int percent = std::min(100, position_ * 100 / maximum_);
  const auto now = std::chrono::steady_clock::now();
  if (!force && (percent == shownPercent_ || now - lastDraw_ < std::chrono::milliseconds(100)))
    return;
  constexpr int kWidth = 40;
  char bar[kWidth + 1];
  const int filled = percent * kWidth / 100;
  for (int i = 0; i < kWidth; ++i)
    bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\rDeblurring [%s] %3d%%", bar, percent);
  std::fflush(stderr);
  shownPercent_ = percent;
  lastDraw_ = now;
  drawn_ = true;
}

void TerminalProgressBar::Finish() {
  if (!drawn_)
    return;
  // 60 blanks cover the bar's 58 characters.
  std::fprintf(stderr, "\r%60s\r", "");
  std::fflush(stderr);
  drawn_ = false;
}
