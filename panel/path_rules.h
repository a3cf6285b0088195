// The motion path's pure editing rules: hit test, insertion, duplicate, delete and
// the Ctrl+click debounce. Portable (no Win32 header), so the native tests reach it.
//
// The path's array is allocated with new[] and released with delete[] (ReleasePath);
// the view only reads it.
#pragma once

#include <cstdint>

#include "panel/motion_path.h"

// Records added to the path's array each time it is full.
constexpr uint32_t kPathGrowth = 50;

// Index of the screen point nearest to (x, y) among those closer than 7 pixels on
// both axes, or -1. Of equally near points the lower index wins.
int HitTestPath(const ScreenPoint* points, uint32_t count, int x, int y);

// Appends a deselected point at (x, y), growing the array by kPathGrowth records when
// it is full. False (path unchanged) when memory runs out.
bool AppendPathPoint(MotionPath& path, double x, double y);

// Duplicates point `index`: a single point gets a copy 10 pixels to its right; the
// first or last point of several gets a new end point 10 pixels beyond it, away from
// its neighbour (10 pixels to the right when the neighbour lies at the same place);
// an interior point is split into two points a tenth of the way toward each
// neighbour. False (path unchanged) for a bad index or when memory runs out.
bool DuplicatePathPoint(MotionPath& path, uint32_t index);

// Removes point `index`; the array keeps its capacity. False for a bad index.
bool DeletePathPoint(MotionPath& path, uint32_t index);

// Releases the array; count and capacity become 0.
void ReleasePath(MotionPath& path);

// True when a Ctrl+click at tick `now` may insert a point: more than 100 ms after the
// last insertion or point move at `last` (unsigned 32-bit milliseconds, so the tick
// counter's wrap-around is harmless).
bool InsertionAllowed(uint32_t now, uint32_t last);
