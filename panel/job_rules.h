// Pure decisions of the deblur panel's job control and controls: the preview region,
// the memory check, the level-of-detail slider and the list indexes. Portable (no
// Win32 header), so the native tests reach them.
#pragma once

#include <cstdint>

#include "picture/picbuf.h"

// Side of the square preview region, in picture pixels.
constexpr int kPreviewSide = 300;

// The preview rectangle in picture coordinates: the doubles follow the user's drags
// without limit; `rect` is derived from them and clamped to the picture (right and
// bottom exclusive).
struct PreviewRegion {
  double left = 0, top = 0, right = 0, bottom = 0;
  CBxRect<int> rect{0, 0, 0, 0};
};

// Recomputes `rect` from the doubles: each value v becomes v + 0.5 truncated toward
// zero, limited to 0 .. width (left, right) and 0 .. height (top, bottom).
void DerivePreviewRect(PreviewRegion& region, int width, int height);

// The region centred on the picture point (x, y), rounded to whole pixels, 300 x 300
// and cut at the picture's edges; `rect` derived.
PreviewRegion PlacePreviewRegion(double x, double y, int width, int height);

// Moves the region by (dx, dy) picture pixels and derives `rect` again.
void MovePreviewRegion(PreviewRegion& region, double dx, double dy, int width, int height);

// True when the rectangle holds no pixel (a region dragged off the picture).
bool PreviewRectEmpty(const CBxRect<int>& rect);

// True when the client point (x, y) lies over the region whose corners are shown at
// (x0, y0) and (x1, y1): x0 <= x < x1 and y0 <= y < y1.
bool PointOverRegion(int x0, int y0, int x1, int y1, int x, int y);

// Bytes that a run of `method` (1 "Smoothing", else "Progressive") needs for a picture
// of width x height pixels, `comp` samples per pixel and `byteSize` bytes.
uint64_t DeblurMemoryNeeded(int width, int height, uint32_t comp, int32_t byteSize, int method);

// The memory figure compared with the need: the process's available memory, capped
// at 16,000,000,000 bytes.
uint64_t CappedAvailableMemory(uint64_t available);

// True when a run of `method` fits into `available` bytes (before the cap).
bool DeblurMemoryFits(int width,
                      int height,
                      uint32_t comp,
                      int32_t byteSize,
                      int method,
                      uint64_t available);

// Level of detail of the out-of-focus PSF: 1 to 50, 12 at opening.
constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 50;
constexpr int kStartLevel = 12;

// Trackbar notification codes (the values of the Win32 TB_* codes).
enum SliderCode {
  kSliderLineUp = 0,
  kSliderLineDown = 1,
  kSliderPageUp = 2,
  kSliderPageDown = 3,
  kSliderThumbPosition = 4,  // thumb released
  kSliderThumbTrack = 5,
  kSliderTop = 6,     // Home: the trackbar has already moved to its minimum
  kSliderBottom = 7,  // End: the trackbar has already moved to its maximum
  kSliderEndTrack = 8,
};

// The level after a slider notification: `position` is the slider's position,
// `thumb` the thumb position that the notification carries. Clamped to 1 .. 50.
int SliderLevel(int code, int position, int thumb);

// Whether a slider notification recomputes the preview: when the level changed and
// the thumb is not being dragged, and always when the thumb is released.
bool SliderRefreshesPreview(int code, int oldLevel, int newLevel);

// One slider notification against the level that the panel shows and last
// previewed (`shownLevel`): the new level, and whether the preview is recomputed. The
// trackbar may have moved itself before it notifies (Home, End, its own keyboard
// steps), so the change is measured against the shown level, not against the
// slider's position: every way of moving the slider recomputes the preview once.
struct SliderOutcome {
  int level;
  bool refresh;
};
SliderOutcome SliderNotification(int code, int position, int thumb, int shownLevel);

// The PSF smoothing value for a level of detail.
double LevelSmoothing(int level);

// Selection shown in the lists for a stored index: power outside 0..2 clamps to the
// nearest entry, noise above 2 shows 2, method above 1 shows 1.
int PowerSelection(int powerIndex);
int NoiseSelection(int noiseIndex);
int MethodSelection(int method);

// How the worker reports a finished run to the panel. An abort request decides first
// (a late one included); a run that the engine refused (result 1: too little memory,
// or a tile it could not process) is no result, and is reported as stopped.
enum class RunReport { kCompleted, kAborted, kRefused };
RunReport ReportOfRun(uint8_t resultCode, bool abortRequested);
