// A point of the motion path, in picture pixel coordinates (not rounded, not
// limited to the picture; negative when clicked beside it). The PSF builder reads
// x and y only; `selected` is 1 while the point is highlighted under the cursor.
#pragma once

#include <cstdint>

struct PathPoint {
  double x;
  double y;
  uint8_t selected;
};
