/*
 * Holds the panel's arithmetic and decisions as functions that keep no state and call no window
 * functions; callers pass in positions, sizes and codes and act on the result. Placing or moving
 * the preview region changes its fractional edges and then derives the whole-pixel rectangle from
 * them. The memory check compares an estimate with a capped amount of available memory. Slider
 * codes become a level plus a decision to refresh, and a run's result code becomes a report.
 */
#include "panel/job_rules.h"

#include <algorithm>
#include <cmath>

#include "engine/deblur_params.h"

namespace {

constexpr uint64_t kMemoryCap = 16000000000ull;
constexpr uint64_t kProgressiveOverhead = 0x8400000;  // 138,412,032 bytes
constexpr uint64_t kSmoothingOverhead = 0xC400000;    // 205,520,896 bytes

// Rounds halves up, so 9.5 gives 10, and limits the result to 0..limit. The limits are tested
// before the cast because converting an out-of-range double to int is undefined.
int RoundClamped(double v, int limit) {
  double rounded = std::trunc(v + 0.5);
  if (rounded <= 0)
    return 0;
  if (rounded >= limit)
    return limit;
  return int(rounded);
}

}  // namespace

void DerivePreviewRect(PreviewRegion& region, int width, int height) {
  region.rect.left = RoundClamped(region.left, width);
  region.rect.right = RoundClamped(region.right, width);
  region.rect.top = RoundClamped(region.top, height);
  region.rect.bottom = RoundClamped(region.bottom, height);
}

// Near an edge the region is cut off, not shifted, so it comes out smaller than kPreviewSide.
PreviewRegion PlacePreviewRegion(double x, double y, int width, int height) {
  double cx = std::floor(x + 0.5);
  double cy = std::floor(y + 0.5);
  constexpr double half = kPreviewSide / 2.0;
  PreviewRegion region;
  region.left = cx - half > 0 ? cx - half : 0;
  region.top = cy - half > 0 ? cy - half : 0;
  region.right = std::min(cx + half, double(width));
  region.bottom = std::min(cy + half, double(height));
  DerivePreviewRect(region, width, height);
  return region;
}

// The fractional edges are not clamped, only the derived rectangle is. A left edge of 10 moved by
// -30 becomes -20 and shows as 0; moving back by 30 restores 10, so the region keeps its size and
// small moves add up.
void MovePreviewRegion(PreviewRegion& region, double dx, double dy, int width, int height) {
  region.left += dx;
  region.right += dx;
  region.top += dy;
  region.bottom += dy;
  DerivePreviewRect(region, width, height);
}

bool PreviewRectEmpty(const CBxRect<int>& rect) {
  return rect.right <= rect.left || rect.bottom <= rect.top;
}

// The right and bottom edges lie outside, so an empty region contains no point.
bool PointOverRegion(int x0, int y0, int x1, int y1, int x, int y) {
  return x0 <= x && x < x1 && y0 <= y && y < y1;
}

// Widening to 64 bits before multiplying avoids int overflow, and negative sizes count as 0. For
// 1000 x 1000, comp 3, byteSize 3,000,000 and method 0: 8,000,000 + 138,412,032 + 15,000,000 =
// 161,412,032 bytes.
uint64_t DeblurMemoryNeeded(int width, int height, uint32_t comp, int32_t byteSize, int method) {
  uint64_t perPixel = comp == 3 ? 8 : comp;
  uint64_t overhead = method == 1 ? kSmoothingOverhead : kProgressiveOverhead;
  return uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * perPixel + overhead +
         5 * uint64_t(std::max(byteSize, 0));
}

// Because of the cap, a larger estimate is refused however much memory the machine has.
uint64_t CappedAvailableMemory(uint64_t available) {
  return std::min(available, kMemoryCap);
}

bool DeblurMemoryFits(int width,
                      int height,
                      uint32_t comp,
                      int32_t byteSize,
                      int method,
                      uint64_t available) {
  return DeblurMemoryNeeded(width, height, comp, byteSize, method) <=
         CappedAvailableMemory(available);
}

// Page steps move one level, like line steps. Only the two thumb codes use `thumb`; unknown codes
// keep the position.
int SliderLevel(int code, int position, int thumb) {
  int level;
  switch (code) {
    case kSliderLineUp:
    case kSliderPageUp:
      level = position - 1;
      break;
    case kSliderLineDown:
    case kSliderPageDown:
      level = position + 1;
      break;
    case kSliderThumbPosition:
    case kSliderThumbTrack:
      level = thumb;
      break;
    case kSliderTop:
      level = kMinLevel;
      break;
    case kSliderBottom:
      level = kMaxLevel;
      break;
    default:
      level = position;
  }
  return std::clamp(level, kMinLevel, kMaxLevel);
}

// Tracking never refreshes, which spares a recomputation per drag step; releasing the thumb does
// so even at an unchanged level.
bool SliderRefreshesPreview(int code, int oldLevel, int newLevel) {
  if (code == kSliderThumbPosition)
    return true;
  return newLevel != oldLevel && code != kSliderThumbTrack;
}

SliderOutcome SliderNotification(int code, int position, int thumb, int shownLevel) {
  const int level = SliderLevel(code, position, thumb);
  return SliderOutcome{level, SliderRefreshesPreview(code, shownLevel, level)};
}

// Level 15 gives 0.7.
double LevelSmoothing(int level) {
  return level / 30.0 + 0.2;
}

// A list without a selection reports -1, which becomes 0; the panel's initial 5 becomes 2.
int PowerSelection(int powerIndex) {
  return std::clamp(powerIndex, 0, 2);
}
int NoiseSelection(int noiseIndex) {
  return std::clamp(noiseIndex, 0, 2);
}
int MethodSelection(int method) {
  return std::clamp(method, 0, 1);
}

// A requested abort wins even over kDeblurDone; any other unknown code counts as refused.
RunReport ReportOfRun(uint8_t resultCode, bool abortRequested) {
  if (abortRequested || resultCode == kDeblurAborted)
    return RunReport::kAborted;
  return resultCode == kDeblurDone ? RunReport::kCompleted : RunReport::kRefused;
}
