// The motion path that the user marks with Ctrl+clicks, and its image in window
// coordinates. Held by the view; edited by the deblur panel. Portable header.
#pragma once

#include <cstdint>

#include "engine/path_point.h"

// Heap array of points in the order the user placed them; created with room for
// 50 records at the first insertion and grown by 50 at a time.
struct MotionPath {
  PathPoint* points = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
};

// A path point mapped to MainWindow client coordinates.
struct ScreenPoint {
  int32_t x;
  int32_t y;
  uint8_t selected;
};

struct ScreenPoints {
  ScreenPoint* items = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
};
