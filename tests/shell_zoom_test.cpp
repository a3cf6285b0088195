// Zoom arithmetic of the image view: typed percentages, fit, wheel limits, zoom list.
#include <gtest/gtest.h>

#include <string>

#include "shell/zoom_rules.h"

namespace {

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; *text; ++text)
    out += char(*text);
  return out;
}

}  // namespace

TEST(ShellZoomText, ParsesTypedPercentagesWithinLimits) {
  struct Case {
    const char16_t* text;
    bool valid;
    double percent;
  } cases[] = {
      {u"150,5", true, 150.5}, {u"150.5", true, 150.5},  {u"120.0 %", true, 120.0},
      {u"5", true, 10},        {u"2000", true, 800},     {u"", true, 10},
      {u"1.2.5", true, 10},    {u"12.5.5", true, 12.55}, {u"75%junk", true, 75},
      {u"75 junk", true, 75},  {u"abc", false, 0},       {u"12a", false, 0},
      {u"-50", false, 0},      {u"10", true, 10},        {u"800", true, 800},
      {u"799.9", true, 799.9},
  };
  for (const Case& c : cases) {
    double percent = -1;
    EXPECT_EQ(ParseZoomText(c.text, &percent), c.valid) << Narrow(c.text);
    if (c.valid) {
      EXPECT_NEAR(percent, c.percent, 1e-9) << Narrow(c.text);
    }
  }
}

TEST(ShellZoomText, ReadsOnlyTheFirstNineCharacters) {
  double percent = 0;
  // The tenth character would be invalid, but it is never read.
  ASSERT_TRUE(ParseZoomText(u"100.00000x", &percent));
  EXPECT_NEAR(percent, 100, 1e-9);
  // Digits beyond the ninth do not count either.
  ASSERT_TRUE(ParseZoomText(u"000000012345", &percent));
  EXPECT_NEAR(percent, 12, 1e-9);
}

TEST(ShellZoomText, FormatsZoomAsPercentWithOneDecimal) {
  char text[32];
  FormatZoomText(1.2, text, sizeof(text));
  EXPECT_STREQ(text, "120.0 %");
  FormatZoomText(0.2, text, sizeof(text));
  EXPECT_STREQ(text, "20.0 %");
  FormatZoomText(0.025, text, sizeof(text));
  EXPECT_STREQ(text, "2.5 %");
}

TEST(ShellFit, LargePictureInSmallAreaTakesTheSmallerRatio) {
  // Image area 800 wide and 600 high: docker at 800, toolbar bottom 48, so the area runs
  // from y = 50 to clientBottom - 20 = 650.
  const FitResult fit = ComputeFit(4000, 3000, 800, 48, 670);
  EXPECT_DOUBLE_EQ(fit.zoom, 0.2);
  EXPECT_DOUBLE_EQ(fit.imageAnchorX, 2000);
  EXPECT_DOUBLE_EQ(fit.imageAnchorY, 1500);
  EXPECT_DOUBLE_EQ(fit.viewAnchorX, 400);
  EXPECT_DOUBLE_EQ(fit.viewAnchorY, 350);
  char text[32];
  FormatZoomText(fit.zoom, text, sizeof(text));
  EXPECT_STREQ(text, "20.0 %");
}

TEST(ShellFit, TallPictureIsLimitedByHeightAndSmallOneIsEnlarged) {
  EXPECT_DOUBLE_EQ(ComputeFit(100, 1000, 800, 48, 670).zoom, 0.6);  // 300 / 500
  EXPECT_DOUBLE_EQ(ComputeFit(100, 100, 800, 48, 670).zoom, 6.0);   // 300 / 50
}

TEST(ShellFit, WindowWithoutRoomKeepsAPositiveZoom) {
  const FitResult fit = ComputeFit(400, 300, 800, 48, 60);  // area height negative
  EXPECT_GT(fit.zoom, 0);
}

TEST(ShellWheel, ZoomStopsAtItsLimits) {
  EXPECT_DOUBLE_EQ(WheelZoom(1.0, 120, 4000, 3000), 1.2);
  EXPECT_DOUBLE_EQ(WheelZoom(1.2, -120, 4000, 3000), 1.2 * kZoomStepDown);
  EXPECT_DOUBLE_EQ(WheelZoom(7.5, 120, 4000, 3000), 8.0);
  // Towards the user, no smaller than 100 / max(width, height).
  EXPECT_DOUBLE_EQ(WheelZoom(0.026, -120, 4000, 3000), 0.025);
  EXPECT_DOUBLE_EQ(WheelZoom(0.025, -120, 4000, 3000), 0.025);
  // A picture smaller than 100 pixels may not be shrunk below 1:1 by the wheel.
  EXPECT_DOUBLE_EQ(WheelZoom(1.0, -120, 50, 20), 2.0);
}

TEST(ShellZoomList, HasTheEightEntriesWithHundredPercentDefault) {
  const double zooms[] = {0.1, 0.25, 0.5, 1, 1.5, 2, 4, 8};
  for (int i = 0; i < kZoomListCount; ++i) {
    EXPECT_DOUBLE_EQ(ZoomListValue(i), zooms[i]);
    char text[32];
    FormatZoomText(zooms[i], text, sizeof(text));
    EXPECT_STREQ(ZoomListText(i), text);
  }
  EXPECT_STREQ(ZoomListText(kZoomListDefault), "100.0 %");
}
