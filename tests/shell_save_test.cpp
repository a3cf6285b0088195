// Save As naming: the proposal from the opened file, the chosen name's extension and
// format, and the JPEG quality slider's steps.
#include <gtest/gtest.h>

#include <string>

#include "shell/save_rules.h"

namespace {

// Copies one char per UTF-16 unit, so the result is right for ASCII text only, which is what the
// tables below hold.
std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

}  // namespace

// The preset is a 1-based entry in the save type list of the bit depth, so ".tif" gives 2 for an
// 8-bit picture but 1 for a 16-bit one. An extension outside that list (".jpeg", or ".jpg" at 16
// bits) keeps the proposed name but gives preset 0 and no default extension. A path without an
// extension, or without a directory such as "relative.png", gives no proposal at all; a dot in a
// directory name does not count as an extension.
TEST(ShellSaveProposal, DerivesNamePresetAndDefaultExtension) {
  struct Case {
    const char16_t* opened;
    bool sixteenBit;
    const char* name;
    int preset;
    const char* extension;
  } cases[] = {
      {u"Z:\\photos\\Beach.JPG", false, "Beach-deblurred", 4, ".jpg"},
      {u"Z:\\photos\\a.bmp", false, "a-deblurred", 1, ".bmp"},
      {u"Z:\\photos\\a.TIF", false, "a-deblurred", 2, ".tif"},
      {u"Z:\\photos\\a.png", false, "a-deblurred", 3, ".png"},
      {u"Z:\\scans\\scan.tif", true, "scan-deblurred", 1, ".tif"},
      {u"Z:\\scans\\scan.png", true, "scan-deblurred", 2, ".png"},
      {u"Z:\\scans\\scan.jpg", true, "scan-deblurred", 0, ""},
      {u"Z:\\photos\\my.holiday.jpeg", false, "my.holiday-deblurred", 0, ""},
      {u"Z:\\photos\\noextension", false, "", 0, ""},
      {u"Z:\\dotted.dir\\noextension", false, "", 0, ""},
      {u"relative.png", false, "", 0, ""},
      {u"", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    const SaveProposal proposal = ProposeSaveName(c.opened, c.sixteenBit);
    EXPECT_EQ(Narrow(proposal.fileName), c.name) << Narrow(c.opened);
    EXPECT_EQ(proposal.presetEntry, c.preset) << Narrow(c.opened);
    EXPECT_EQ(Narrow(proposal.defaultExtension), c.extension) << Narrow(c.opened);
  }
}

// An extension that the bit depth supports wins over the chosen entry, is matched without regard
// to case and keeps its typed spelling: "x.bmp" with entry 4 stays a BMP. Other names get the
// entry's extension appended, not replaced, so "deep.bmp" at 16 bits becomes "deep.bmp.tif". An
// entry outside the list (0, 5, or 3 at 16 bits) leaves the name as typed with kFormatFromName.
TEST(ShellSaveTarget, KnownExtensionsKeepTheNameOthersGetTheEntrysOne) {
  struct Case {
    const char16_t* typed;
    int entry;
    bool sixteenBit;
    const char* name;
    int format;
  } cases[] = {
      {u"out", 3, false, "out.png", kFormatPng},
      {u"out.jpeg", 4, false, "out.jpeg.jpg", kFormatJpeg},
      {u"OUT.TIF", 1, false, "OUT.TIF", kFormatTiff},
      {u"x.bmp", 4, false, "x.bmp", kFormatBmp},
      {u"x.Jpg", 1, false, "x.Jpg", kFormatJpeg},
      {u"x", 1, false, "x.bmp", kFormatBmp},
      {u"x", 2, false, "x.tif", kFormatTiff},
      {u"deep", 1, true, "deep.tif", kFormatTiff},
      {u"deep", 2, true, "deep.png", kFormatPng},
      {u"deep.png", 1, true, "deep.png", kFormatPng},
      {u"deep.bmp", 1, true, "deep.bmp.tif", kFormatTiff},
      {u"x", 0, false, "x", kFormatFromName},
      {u"x", 5, false, "x", kFormatFromName},
      {u"x", 3, true, "x", kFormatFromName},
  };
  for (const Case& c : cases) {
    const SaveTarget target = ResolveSaveTarget(c.typed, c.entry, c.sixteenBit);
    EXPECT_EQ(Narrow(target.fileName), c.name) << Narrow(c.typed) << " entry " << c.entry;
    EXPECT_EQ(target.format, c.format) << Narrow(c.typed) << " entry " << c.entry;
  }
}

// Entries count from 1, and one past the end of a list, here 3 at 16 bits, gives an empty pattern.
TEST(ShellSaveTypes, ListsHaveFourAndTwoEntries) {
  EXPECT_EQ(SaveTypeCount(false), 4);
  EXPECT_EQ(SaveTypeCount(true), 2);
  EXPECT_EQ(Narrow(SaveTypePattern(false, 4)), "*.jpg");
  EXPECT_EQ(Narrow(SaveTypePattern(true, 1)), "*.tif");
  EXPECT_EQ(Narrow(SaveTypePattern(true, 3)), "");
}

// Codes 0 and 2 step down by one and 1 and 3 step up by one, ignoring the thumb; 4 and 5 take the
// thumb's position. The result is then held within 10 to 100, so a thumb at 120 gives 100.
TEST(ShellQualitySlider, StepsByOneAndFollowsTheThumb) {
  struct Case {
    int code, position, thumb, expected;
  } cases[] = {
      {0, 50, 0, 49},   {2, 50, 0, 49},    {1, 50, 0, 51}, {3, 50, 0, 51},
      {4, 50, 77, 77},  {5, 50, 33, 33},   {8, 50, 0, 50},  // TB_ENDTRACK leaves it
      {0, 10, 0, 10},                                       // kept within the range
      {1, 100, 0, 100}, {5, 50, 120, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QualityStep(c.code, c.position, c.thumb), c.expected) << "code " << c.code;
  // The trackbar's own arrow-key step (50 to 49) and the hook's step leave 48.
  EXPECT_EQ(QualityStep(0, 49, 0), 48);
}

// The start position has the same lower limit as the slider's steps: 5 is raised to 10, while 10
// and above stay as stored.
TEST(ShellQualitySlider, StartsAtTenForLowStoredValues) {
  EXPECT_EQ(QualityStartPosition(5), 10);
  EXPECT_EQ(QualityStartPosition(10), 10);
  EXPECT_EQ(QualityStartPosition(11), 11);
  EXPECT_EQ(QualityStartPosition(85), 85);
}
