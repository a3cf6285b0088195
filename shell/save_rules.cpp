/*
 * Works out the name, type and quality for saving from plain strings and integers, without calling
 * Windows. Type entries count from 1, and the 8-bit and 16-bit lists number the same type
 * differently. The pattern and format arrays run in parallel, so a change to one must be made in
 * the other. One function derives a proposal from the opened path; another turns the chosen name
 * and entry into the final name and format.
 */
#include "shell/save_rules.h"

namespace {

const char16_t* const kTypes8[] = {u"*.bmp", u"*.tif", u"*.png", u"*.jpg"};
const char16_t* const kTypes16[] = {u"*.tif", u"*.png"};
const int kFormats8[] = {kFormatBmp, kFormatTiff, kFormatPng, kFormatJpeg};
const int kFormats16[] = {kFormatTiff, kFormatPng};

// Folds A to Z only, which is enough for the extensions in the lists.
char16_t LowerAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool EqualsIgnoringCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i]))
      return false;
  return true;
}

// The extension of a type entry: "*.bmp" gives ".bmp".
std::u16string EntryExtension(bool sixteenBit, int entry) {
  // Callers keep the entry within the list, where each pattern begins with the "*" dropped here.
  return std::u16string(SaveTypePattern(sixteenBit, entry)).substr(1);
}

}  // namespace

int SaveTypeCount(bool sixteenBit) {
  return sixteenBit ? 2 : 4;
}

const char16_t* SaveTypePattern(bool sixteenBit, int entry) {
  if (entry < 1 || entry > SaveTypeCount(sixteenBit))
    return u"";
  return sixteenBit ? kTypes16[entry - 1] : kTypes8[entry - 1];
}

// For a 16-bit result, "D:\a\cat.TIF" gives "cat-deblurred", ".tif" and entry 1. A path without a
// backslash, or a name without a dot, gives an empty default proposal. Other extensions still give
// a name, but leave entry and extension at their defaults.
SaveProposal ProposeSaveName(const std::u16string& openedPath, bool sixteenBit) {
  SaveProposal proposal;
  const size_t slash = openedPath.rfind(u'\\');
  if (slash == std::u16string::npos)
    return proposal;
  const std::u16string name = openedPath.substr(slash + 1);
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos)
    return proposal;
  const std::u16string extension = name.substr(dot);
  // The 8-bit list's numbering; a 16-bit result's two-entry list is one lower
  // (".tif" is its first entry, ".png" its second), and .bmp/.jpg have no entry there.
  for (int entry = 1; entry <= 4; ++entry) {
    const std::u16string candidate = EntryExtension(false, entry);
    if (!EqualsIgnoringCase(extension, candidate))
      continue;
    if (sixteenBit && (entry == 1 || entry == 4))
      break;
    proposal.presetEntry = sixteenBit ? entry - 1 : entry;
    proposal.defaultExtension = candidate;
    break;
  }
  proposal.fileName = name.substr(0, dot) + u"-deblurred";
  return proposal;
}

// A listed extension in the name wins over the chosen entry: "a.png" stays PNG whatever the
// filter. Otherwise the entry's extension is appended, so "a.jpg" with 16-bit entry 1 becomes
// "a.jpg.tif". An entry outside the list leaves name and format as they are.
SaveTarget ResolveSaveTarget(const std::u16string& chosenName, int filterEntry, bool sixteenBit) {
  SaveTarget target;
  target.fileName = chosenName;
  const int count = SaveTypeCount(sixteenBit);
  const int* formats = sixteenBit ? kFormats16 : kFormats8;
  // Every listed extension has four characters, dot included; shorter names cannot match.
  if (chosenName.size() >= 4) {
    const std::u16string tail = chosenName.substr(chosenName.size() - 4);
    for (int entry = 1; entry <= count; ++entry) {
      if (EqualsIgnoringCase(tail, EntryExtension(sixteenBit, entry))) {
        target.format = formats[entry - 1];
        return target;
      }
    }
  }
  if (filterEntry >= 1 && filterEntry <= count) {
    target.fileName += EntryExtension(sixteenBit, filterEntry);
    target.format = formats[filterEntry - 1];
  }
  return target;
}

int QualityStartPosition(int storedQuality) {
  return storedQuality <= kJpegQualityMin ? kJpegQualityMin : storedQuality;
}

namespace {

// Line and page codes both move by one; unknown codes keep the position.
int StepWithoutLimit(int code, int currentPosition, int thumbPosition) {
  switch (code) {
    case 0:  // TB_LINEUP
    case 2:  // TB_PAGEUP
      return currentPosition - 1;
    case 1:  // TB_LINEDOWN
    case 3:  // TB_PAGEDOWN
      return currentPosition + 1;
    case 4:  // TB_THUMBPOSITION
    case 5:  // TB_THUMBTRACK
      return thumbPosition;
    default:
      return currentPosition;
  }
}

}  // namespace

int QualityStep(int code, int currentPosition, int thumbPosition) {
  // Kept within the slider's range, so that the stored quality is the one shown.
  const int v = StepWithoutLimit(code, currentPosition, thumbPosition);
  return v < kJpegQualityMin ? kJpegQualityMin : v > kJpegQualityMax ? kJpegQualityMax : v;
}
