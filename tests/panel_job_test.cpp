#include <gtest/gtest.h>

#include <vector>

#include "engine/deblur_params.h"
#include "panel/job_rules.h"

namespace {

void ExpectRect(const CBxRect<int>& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

}  // namespace

TEST(PanelJob, PreviewRegionPlacementCutsAtTheEdges) {
  struct Case {
    double x, y;
    int width, height;
    int left, top, right, bottom;
  } cases[] = {
      {10, 10, 1000, 800, 0, 0, 160, 160},            // near the top-left corner
      {500.4, 399.6, 1000, 800, 350, 250, 650, 550},  // rounded to (500, 400)
      {990, 790, 1000, 800, 840, 640, 1000, 800},     // near the bottom-right corner
      {100, 100, 120, 90, 0, 0, 120, 90},             // a picture smaller than the region
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    PreviewRegion region = PlacePreviewRegion(c.x, c.y, c.width, c.height);
    ExpectRect(region.rect, c.left, c.top, c.right, c.bottom);
  }
  PreviewRegion r = PlacePreviewRegion(10, 10, 1000, 800);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 160);
}

TEST(PanelJob, DraggedRegionKeepsDoublesAndClampsIntegers) {
  PreviewRegion region = PlacePreviewRegion(500, 400, 1000, 800);
  MovePreviewRegion(region, 0.3, -0.6, 1000, 800);
  ExpectRect(region.rect, 350, 249, 650, 549);  // 350.3 -> 350, 249.4 -> 249
  MovePreviewRegion(region, 500, 0, 1000, 800);
  EXPECT_DOUBLE_EQ(region.right, 1150.3);
  ExpectRect(region.rect, 850, 249, 1000, 549);
  EXPECT_FALSE(PreviewRectEmpty(region.rect));

  MovePreviewRegion(region, 1000, 0, 1000, 800);  // entirely off the right edge
  ExpectRect(region.rect, 1000, 249, 1000, 549);
  EXPECT_TRUE(PreviewRectEmpty(region.rect));
  MovePreviewRegion(region, -1500, -1000, 1000, 800);  // back, then off the top
  EXPECT_TRUE(PreviewRectEmpty(region.rect));
  MovePreviewRegion(region, 0, 1000, 1000, 800);  // the doubles bring it back whole
  ExpectRect(region.rect, 350, 249, 650, 549);
}

TEST(PanelJob, PointOverRegionIncludesOnlyTheLeftTopEdges) {
  EXPECT_TRUE(PointOverRegion(10, 20, 30, 40, 10, 20));
  EXPECT_TRUE(PointOverRegion(10, 20, 30, 40, 29, 39));
  EXPECT_FALSE(PointOverRegion(10, 20, 30, 40, 30, 25));
  EXPECT_FALSE(PointOverRegion(10, 20, 30, 40, 15, 40));
  EXPECT_FALSE(PointOverRegion(10, 20, 30, 40, 9, 25));
}

TEST(PanelJob, MemoryCheckArithmetic) {
  // A 4000 x 3000 colour picture of 36,000,000 bytes.
  EXPECT_EQ(DeblurMemoryNeeded(4000, 3000, 3, 36000000, 0), 414412032u);
  EXPECT_EQ(DeblurMemoryNeeded(4000, 3000, 3, 36000000, 1), 481520896u);
  EXPECT_TRUE(DeblurMemoryFits(4000, 3000, 3, 36000000, 0, 450000000));
  EXPECT_FALSE(DeblurMemoryFits(4000, 3000, 3, 36000000, 1, 450000000));
  // Grey pictures count one byte per pixel; any method but 1 is "Progressive".
  EXPECT_EQ(DeblurMemoryNeeded(1000, 1000, 1, 1000000, 7), 1000000u + 0x8400000u + 5000000u);
  // Large figures stay in 64 bits: a 16-bit colour picture of 30000 x 20000.
  const int32_t byteSize = 1800000000;  // the field is 32-bit
  EXPECT_EQ(DeblurMemoryNeeded(30000, 20000, 3, byteSize, 0),
            4800000000ull + 0x8400000ull + 5ull * byteSize);
  // The available figure is capped at 16 GB.
  EXPECT_EQ(CappedAvailableMemory(1ull << 40), 16000000000ull);
  EXPECT_EQ(CappedAvailableMemory(123), 123u);
  EXPECT_FALSE(DeblurMemoryFits(50000, 50000, 3, 0, 0, 1ull << 40));
  // Exactly enough is enough.
  EXPECT_TRUE(DeblurMemoryFits(4000, 3000, 3, 36000000, 0, 414412032));
}

TEST(PanelJob, SliderLevelAndPreviewRefresh) {
  struct Case {
    int code, position, thumb, level;
  } cases[] = {
      {kSliderPageUp, 1, 0, 1},  // a click left of the thumb at 1 keeps 1
      {kSliderPageDown, 50, 0, 50},       {kSliderPageUp, 12, 0, 11},
      {kSliderLineDown, 12, 0, 13},       {kSliderThumbTrack, 12, 30, 30},
      {kSliderThumbPosition, 30, 31, 31}, {kSliderThumbTrack, 12, 99, 50},
      {kSliderEndTrack, 17, 3, 17},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SliderLevel(c.code, c.position, c.thumb), c.level) << "code " << c.code;

  EXPECT_FALSE(SliderRefreshesPreview(kSliderThumbTrack, 12, 20));    // dragging the thumb
  EXPECT_TRUE(SliderRefreshesPreview(kSliderThumbPosition, 20, 20));  // released
  EXPECT_TRUE(SliderRefreshesPreview(kSliderPageUp, 12, 11));
  EXPECT_FALSE(SliderRefreshesPreview(kSliderPageUp, 1, 1));  // at the limit
  EXPECT_FALSE(SliderRefreshesPreview(kSliderEndTrack, 12, 12));
  EXPECT_DOUBLE_EQ(LevelSmoothing(12), 0.6);
}

// Keyboard and mouse moves of the level slider as the trackbar reports them: each move
// recomputes the preview exactly once, also when the trackbar has already moved itself
// before notifying (Home, End) and when the move ends with an end-of-track notice.
TEST(PanelJob, EverySliderMoveRecomputesThePreviewOnce) {
  struct Notice {
    int code, position, thumb;
  };
  struct Case {
    const char* move;
    std::vector<Notice> notices;
    int level;  // the level afterwards, starting from 12
    int refreshes;
  } cases[] = {
      {"Home", {{kSliderTop, 1, 0}, {kSliderEndTrack, 1, 0}}, 1, 1},
      {"End", {{kSliderBottom, 50, 0}, {kSliderEndTrack, 50, 0}}, 50, 1},
      {"Page Up", {{kSliderPageUp, 12, 0}, {kSliderEndTrack, 11, 0}}, 11, 1},
      {"Page Down", {{kSliderPageDown, 12, 0}, {kSliderEndTrack, 13, 0}}, 13, 1},
      {"Right arrow", {{kSliderLineDown, 12, 0}, {kSliderEndTrack, 13, 0}}, 13, 1},
      {"thumb drag",
       {{kSliderThumbTrack, 12, 15},
        {kSliderThumbTrack, 15, 20},
        {kSliderThumbPosition, 20, 20},
        {kSliderEndTrack, 20, 0}},
       20,
       1},
      {"Home at the start", {{kSliderTop, 1, 0}}, 1, 1},
  };
  for (const Case& c : cases) {
    int shown = kStartLevel, refreshes = 0;
    for (const Notice& n : c.notices) {
      const SliderOutcome outcome = SliderNotification(n.code, n.position, n.thumb, shown);
      shown = outcome.level;
      refreshes += outcome.refresh;
    }
    EXPECT_EQ(shown, c.level) << c.move;
    EXPECT_EQ(refreshes, c.refreshes) << c.move;
  }
  // Home at the lowest level moves nothing and recomputes nothing.
  EXPECT_FALSE(SliderNotification(kSliderTop, 1, 0, 1).refresh);
}

TEST(PanelJob, ListSelectionsForStoredIndexes) {
  EXPECT_EQ(PowerSelection(3), 2);
  EXPECT_EQ(PowerSelection(-1), 0);
  EXPECT_EQ(PowerSelection(1), 1);
  EXPECT_EQ(NoiseSelection(9), 2);
  EXPECT_EQ(MethodSelection(4), 1);
  EXPECT_EQ(MethodSelection(0), 0);
}

TEST(PanelJob, RefusedRunIsReportedAsStoppedNotCompleted) {
  struct Case {
    uint8_t result;
    bool abortRequested;
    RunReport report;
  } cases[] = {
      {kDeblurDone, false, RunReport::kCompleted},
      {kDeblurRefused, false, RunReport::kRefused},
      {kDeblurAborted, true, RunReport::kAborted},
      {kDeblurRefused, true, RunReport::kAborted},  // the user's Abort decides
      {kDeblurDone, true, RunReport::kAborted},     // Abort pressed as the run ended
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReportOfRun(c.result, c.abortRequested), c.report)
        << int(c.result) << (c.abortRequested ? " with abort" : "");
}
