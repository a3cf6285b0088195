/*
 * Checks how a motion path is edited with the mouse: finding the point under the cursor, adding,
 * duplicating and deleting points, and the time that must pass between two insertions. A
 * MotionPath holds a growing array with a count and a capacity, so the tests look at the memory
 * steps as well as the points. Paths are built through AppendPathPoint, and the array is given
 * back through ReleasePath, by PathFixture or at the end of a test. Expected lists are compared by
 * ExpectPoints in order, position and selection.
 */
#include <gtest/gtest.h>

#include <vector>

#include "panel/path_rules.h"

namespace {

struct PathFixture {
  MotionPath path;
  explicit PathFixture(const std::vector<PathPoint>& points) {
    for (const PathPoint& p : points) {
      EXPECT_TRUE(AppendPathPoint(path, p.x, p.y));
      // An appended point starts unselected, so the flag is set afterwards, on the last slot,
      // which is count - 1 once the append has raised the count.
      path.points[path.count - 1].selected = p.selected;
    }
  }
  ~PathFixture() { ReleasePath(path); }
};

// A wrong count ends this helper at once, so the loop can't index past the path's points; the
// calling test goes on.
void ExpectPoints(const MotionPath& path, const std::vector<PathPoint>& expected) {
  ASSERT_EQ(path.count, expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(path.points[i].x, expected[i].x, 1e-9) << "point " << i;
    EXPECT_NEAR(path.points[i].y, expected[i].y, 1e-9) << "point " << i;
    EXPECT_EQ(path.points[i].selected, expected[i].selected) << "point " << i;
  }
}

}  // namespace

TEST(PanelPath, HitTestReachAndTies) {
  const ScreenPoint points[] = {{100, 100, 0}, {200, 200, 0}, {200, 200, 0}, {103, 100, 0}};
  struct Case {
    int x, y, expected;
  } cases[] = {
      {106, 94, 3},    // point 3 at (3, 6) is nearer than point 0 at (6, 6)
      {94, 106, 0},    // 6 pixels off on both axes: still within reach of point 0
      {93, 100, -1},   // 7 pixels off on one axis: out of reach
      {100, 107, -1},  // likewise vertically
      {201, 199, 1},   // two points at the same place: the lower index wins
      {500, 500, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitTestPath(points, 4, c.x, c.y), c.expected) << c.x << "," << c.y;
  // An empty path may have no array at all; with a count of 0 the answer is "no point".
  EXPECT_EQ(HitTestPath(nullptr, 0, 0, 0), -1);
}

TEST(PanelPath, InsertionGrowsByFiftyAndKeepsOrder) {
  MotionPath path;
  ASSERT_TRUE(AppendPathPoint(path, -3.5, 2.25));
  EXPECT_EQ(path.capacity, 50u);
  for (int i = 1; i < 50; ++i)
    ASSERT_TRUE(AppendPathPoint(path, i, -i));
  EXPECT_EQ(path.capacity, 50u);
  // The 50th point still fits the first block; only the 51st makes the array grow, to 100, and the
  // points already there must survive the move.
  ASSERT_TRUE(AppendPathPoint(path, 50, -50));
  EXPECT_EQ(path.count, 51u);
  EXPECT_EQ(path.capacity, 100u);
  EXPECT_EQ(path.points[0].x, -3.5);
  EXPECT_EQ(path.points[0].y, 2.25);
  for (uint32_t i = 1; i < path.count; ++i) {
    EXPECT_EQ(path.points[i].x, double(i));
    EXPECT_EQ(path.points[i].y, -double(i));
    EXPECT_EQ(path.points[i].selected, 0);
  }
  ReleasePath(path);
  EXPECT_EQ(path.points, nullptr);
  EXPECT_EQ(path.count, 0u);
  EXPECT_EQ(path.capacity, 0u);
}

TEST(PanelPath, DuplicateTable) {
  struct Case {
    const char* name;
    std::vector<PathPoint> before;
    uint32_t index;
    // For the last point, the step from (0, 0) to (30, 40) has length 50, so ten pixels further on
    // is (36, 48). An interior point is replaced by two, each a tenth of the way to a neighbour:
    // (10, 0) gives (9, 0) and (10, 5), and the later one keeps the selection.
    std::vector<PathPoint> after;
  } cases[] = {
      {"single point", {{5, 5, 1}}, 0, {{5, 5, 1}, {15, 5, 1}}},
      {"first of several",
       {{0, 0, 1}, {0, 20, 0}, {5, 30, 0}},
       0,
       {{0, -10, 1}, {0, 0, 0}, {0, 20, 0}, {5, 30, 0}}},
      {"last of several", {{0, 0, 0}, {30, 40, 1}}, 1, {{0, 0, 0}, {30, 40, 0}, {36, 48, 1}}},
      {"interior point",
       {{0, 0, 0}, {10, 0, 1}, {10, 50, 0}},
       1,
       {{0, 0, 0}, {9, 0, 0}, {10, 5, 1}, {10, 50, 0}}},
      // The neighbour lies at the same place: no direction, so 10 pixels right.
      {"first on its neighbour", {{7, 8, 1}, {7, 8, 0}}, 0, {{17, 8, 1}, {7, 8, 0}, {7, 8, 0}}},
      {"last on its neighbour", {{7, 8, 0}, {7, 8, 1}}, 1, {{7, 8, 0}, {7, 8, 0}, {17, 8, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathFixture f(c.before);
    ASSERT_TRUE(DuplicatePathPoint(f.path, c.index));
    ExpectPoints(f.path, c.after);
  }
}

TEST(PanelPath, DuplicateGrowsTheArrayWhenNearlyFull) {
  MotionPath path;
  for (int i = 0; i < 49; ++i)
    ASSERT_TRUE(AppendPathPoint(path, i * 3, 0));
  ASSERT_TRUE(DuplicatePathPoint(path, 10));
  EXPECT_EQ(path.count, 50u);
  // Duplicating grows the array earlier than appending does: 50 points would fit in 50 slots, yet
  // the capacity is already 100.
  EXPECT_EQ(path.capacity, 100u);
  ASSERT_TRUE(DuplicatePathPoint(path, 49));
  EXPECT_EQ(path.count, 51u);
  EXPECT_EQ(path.capacity, 100u);
  ReleasePath(path);
}

TEST(PanelPath, DeleteAndRefusals) {
  PathFixture f({{1, 1, 0}, {2, 2, 1}, {3, 3, 0}});
  ASSERT_TRUE(DeletePathPoint(f.path, 1));
  ExpectPoints(f.path, {{1, 1, 0}, {3, 3, 0}});
  // Two points are left, so index 2 equals the count and is the first one out of range; a refusal
  // leaves the path as it was.
  EXPECT_FALSE(DeletePathPoint(f.path, 2));
  EXPECT_FALSE(DuplicatePathPoint(f.path, 2));
  ExpectPoints(f.path, {{1, 1, 0}, {3, 3, 0}});
  ASSERT_TRUE(DeletePathPoint(f.path, 1));
  ASSERT_TRUE(DeletePathPoint(f.path, 0));
  EXPECT_EQ(f.path.count, 0u);
  EXPECT_EQ(f.path.capacity, 50u);  // the array stays for the next insertion
  ASSERT_TRUE(AppendPathPoint(f.path, 4, 4));
  ExpectPoints(f.path, {{4, 4, 0}});
}

// The difference is taken modulo 2^32, so 40 - 0xFFFFFFF0 gives 16 + 40 = 56. Comparing the ticks
// by size instead would go wrong once the counter wraps.
TEST(PanelPath, InsertionDebounceIsAnUnsignedTickDifference) {
  struct Case {
    uint32_t now, last;
    bool allowed;
  } cases[] = {
      {1050, 1000, false},                                 // 50 ms: the same click
      {1150, 1000, true},                                  // 150 ms: a second point
      {1100, 1000, false},                                 // exactly 100 ms is not more than 100
      {1101, 1000, true},       {40, 0xFFFFFFF0u, false},  // 56 ms across the counter's wrap-around
      {200, 0xFFFFFFF0u, true},                            // 216 ms across it
      {150, 0, true},  // the first click after opening (last tick 0)
  };
  for (const Case& c : cases)
    EXPECT_EQ(InsertionAllowed(c.now, c.last), c.allowed) << c.now << " after " << c.last;
}
