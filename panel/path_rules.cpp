/*
 * Edits the growable array of path points and answers the mouse questions about it: which point is
 * under the cursor, and whether a click may insert another. Append and duplicate build a complete
 * new array before Replace frees the old one, so a failed allocation leaves the path as it was.
 * Append allocates only when the array is full, duplicate on each call, and delete shifts the
 * records in place.
 */
#include "panel/path_rules.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace {

constexpr int kHitReach = 7;                // strictly closer than this on both axes
constexpr double kDuplicateStep = 10;       // pixels between a duplicated end point and its copy
constexpr uint32_t kMinimumClickGap = 100;  // milliseconds

// A new array of `capacity` records holding the first `count` points of `path`.
PathPoint* Reallocate(const MotionPath& path, uint32_t capacity) {
  PathPoint* points = new (std::nothrow) PathPoint[capacity];
  if (!points)
    return nullptr;
  for (uint32_t i = 0; i < path.count && i < capacity; ++i)
    points[i] = path.points[i];
  return points;
}

void Replace(MotionPath& path, PathPoint* points, uint32_t count, uint32_t capacity) {
  // Frees the old array, so the caller must have finished copying from it.
  delete[] path.points;
  path.points = points;
  path.count = count;
  path.capacity = capacity;
}

// Point `from` moved kDuplicateStep pixels beyond itself, away from `toward`; 10
// pixels to the right when the two coincide (no direction to follow).
PathPoint StepBeyond(const PathPoint& from, const PathPoint& toward) {
  double dx = from.x - toward.x;
  double dy = from.y - toward.y;
  double distance = std::sqrt(dx * dx + dy * dy);
  PathPoint result = from;
  if (distance == 0) {
    result.x += kDuplicateStep;
  } else {
    // From (3, 4) away from (0, 0) the distance is 5, so the step is (6, 8) and the result (9,
    // 12).
    result.x += kDuplicateStep * dx / distance;
    result.y += kDuplicateStep * dy / distance;
  }
  return result;
}

PathPoint TenthToward(const PathPoint& from, const PathPoint& toward) {
  PathPoint result = from;
  result.x += (toward.x - from.x) / 10;
  result.y += (toward.y - from.y) / 10;
  return result;
}

}  // namespace

int HitTestPath(const ScreenPoint* points, uint32_t count, int x, int y) {
  int best = -1;
  double bestDistance = 0;
  for (uint32_t i = 0; i < count; ++i) {
    int dx = points[i].x - x;
    int dy = points[i].y - y;
    // The reach is a square: offsets (6, 6) hit, (7, 0) misses.
    if (std::abs(dx) >= kHitReach || std::abs(dy) >= kHitReach)
      continue;
    double distance = double(dx) * dx + double(dy) * dy;
    if (best < 0 || distance < bestDistance) {
      best = int(i);
      bestDistance = distance;
    }
  }
  return best;
}

bool AppendPathPoint(MotionPath& path, double x, double y) {
  if (path.count >= path.capacity) {
    uint32_t capacity = path.capacity + kPathGrowth;
    PathPoint* points = Reallocate(path, capacity);
    if (!points)
      return false;
    Replace(path, points, path.count, capacity);
  }
  path.points[path.count++] = PathPoint{x, y, 0};
  return true;
}

bool DuplicatePathPoint(MotionPath& path, uint32_t index) {
  uint32_t n = path.count;
  if (index >= n)
    return false;
  uint32_t capacity = path.capacity;
  // Grows one record early: with 49 points in 50 records the new array already gets 100.
  if (n + 1 > capacity || n == capacity - 1)
    capacity += kPathGrowth;
  PathPoint* points = new (std::nothrow) PathPoint[capacity];
  if (!points)
    return false;
  const PathPoint* old = path.points;
  if (n == 1) {
    points[0] = old[0];
    points[1] = old[0];
    points[1].x += kDuplicateStep;
  } else if (index == 0) {
    points[0] = StepBeyond(old[0], old[1]);
    for (uint32_t i = 0; i < n; ++i)
      points[i + 1] = old[i];
    // The new end point inherits the selection, so the original, now at index 1, gives it up.
    points[1].selected = 0;
  } else if (index == n - 1) {
    for (uint32_t i = 0; i < n; ++i)
      points[i] = old[i];
    points[n] = StepBeyond(old[n - 1], old[n - 2]);
    points[n - 1].selected = 0;
  } else {
    for (uint32_t i = 0; i < index; ++i)
      points[i] = old[i];
    // With neighbours at x 0 and 200, a point at 100 becomes two, at 90 and 110; the second keeps
    // the selection flag.
    points[index] = TenthToward(old[index], old[index - 1]);
    points[index].selected = 0;
    points[index + 1] = TenthToward(old[index], old[index + 1]);
    for (uint32_t i = index + 1; i < n; ++i)
      points[i + 1] = old[i];
  }
  Replace(path, points, n + 1, capacity);
  return true;
}

bool DeletePathPoint(MotionPath& path, uint32_t index) {
  if (index >= path.count)
    return false;
  // Testing i + 1 instead of count - 1 avoids unsigned wrap-around.
  for (uint32_t i = index; i + 1 < path.count; ++i)
    path.points[i] = path.points[i + 1];
  --path.count;
  return true;
}

void ReleasePath(MotionPath& path) {
  Replace(path, nullptr, 0, 0);
}

bool InsertionAllowed(uint32_t now, uint32_t last) {
  // With last 0xFFFFFFF0 and now 100 the difference wraps to 116, so insertion is allowed.
  return uint32_t(now - last) > kMinimumClickGap;
}
