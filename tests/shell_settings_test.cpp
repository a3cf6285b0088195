// Reading rules of the settings and localisation files: numbers, defaults and limits,
// the localisation file's place and the English texts.
#include <gtest/gtest.h>

#include <string>

#include "shell/localisation_rules.h"
#include "shell/settings_rules.h"

namespace {

// Keeps just the low part of each UTF-16 unit, which is enough for the ASCII texts compared here.
std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

}  // namespace

// Leading blanks and tabs are skipped, then one sign is taken, then digits up to the first other
// character. Text without a digit at that place reads as 0, which is why "- 5" gives 0 and not -5.
// Numbers too large for an int stop at its limits instead of wrapping.
TEST(ShellSettings, ReadsDecimalsLikeTheProfileFunctions) {
  struct Case {
    const char16_t* text;
    int value;
  } cases[] = {
      {u"0", 0},
      {u"85", 85},
      {u"  42", 42},
      {u"+7", 7},
      {u"-3", -3},
      {u"12abc", 12},
      {u"abc", 0},
      {u"", 0},
      {u"- 5", 0},
      {u"\t9", 9},
      {u"99999999999", 2147483647},
      {u"-99999999999", -2147483647 - 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadDecimal(c.text), c.value) << Narrow(c.text);
}

// 256 is 0x100, whose low byte is 0, so it counts as no mark; 257 is 0x101 and still reads as 1.
TEST(ShellSettings, CrashMarkUsesOnlyTheLowByte) {
  EXPECT_EQ(CrashedMark(0), 0);
  EXPECT_EQ(CrashedMark(1), 1);
  EXPECT_EQ(CrashedMark(256), 0);
  EXPECT_EQ(CrashedMark(257), 1);
}

// A value below 20 is replaced by 90, not raised to 20; 20 itself is kept.
TEST(ShellSettings, StartupJpegQualityReplacesValuesBelowTwenty) {
  EXPECT_EQ(StartupJpegQuality(15), 90);
  EXPECT_EQ(StartupJpegQuality(0), 90);  // not a number reads as 0
  EXPECT_EQ(StartupJpegQuality(20), 20);
  EXPECT_EQ(StartupJpegQuality(75), 75);
}

TEST(ShellLocalisation, LanguageCountIsLimitedToHundred) {
  EXPECT_EQ(LanguageCount(0), 0);
  EXPECT_EQ(LanguageCount(3), 3);
  EXPECT_EQ(LanguageCount(100), 100);
  EXPECT_EQ(LanguageCount(250), 100);
  EXPECT_EQ(LanguageCount(-1), 0);
}

// Names are cut to 1023 characters and acronyms to 15, so the alphabet ends at O; shorter texts
// pass unchanged.
TEST(ShellLocalisation, LanguageEntryCutsLongNamesAndAcronyms) {
  const LanguageEntry entry =
      MakeLanguageEntry(std::u16string(2000, u'n'), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(entry.name.size(), 1023u);
  EXPECT_EQ(Narrow(entry.acronym), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(Narrow(MakeLanguageEntry(u"Deutsch", u"DE").name), "Deutsch");
}

// The directory is what precedes the last backslash, and the file name is joined to it with a
// forward slash. A program path without a backslash has an empty directory, which leaves just the
// slash and the name.
TEST(ShellLocalisation, FileLiesBesideTheProgram) {
  EXPECT_EQ(Narrow(LocalisationFilePath(u"Z:\\work\\bin\\tarnwick.exe")),
            "Z:\\work\\bin/Tarnwick_loc.ini");
  EXPECT_EQ(Narrow(LocalisationFilePath(u"tarnwick.exe")), "/Tarnwick_loc.ini");
  // The section name is the index in plain decimal with no range check, so -1 gives "-1".
  EXPECT_EQ(Narrow(LanguageSection(0)), "0");
  EXPECT_EQ(Narrow(LanguageSection(12)), "12");
  EXPECT_EQ(Narrow(LanguageSection(-1)), "-1");
}

// A key without an English text gives an empty string, whether it is a gap between used keys, such
// as 50, or lies at the edge, such as 0.
TEST(ShellLocalisation, EnglishDefaultsCoverTheUsedKeysOnly) {
  EXPECT_EQ(Narrow(EnglishDefault(1)), "Press Ctrl+O to open an image");
  EXPECT_EQ(Narrow(EnglishDefault(41)), "Image format not supported!");
  EXPECT_EQ(Narrow(EnglishDefault(55)), "Medium");
  EXPECT_EQ(Narrow(EnglishDefault(87)), "Import my own PSF");
  for (int unused : {0, 19, 34, 39, 50, 72, 74, 95, 99, 100})
    EXPECT_EQ(Narrow(EnglishDefault(unused)), "") << unused;
}
