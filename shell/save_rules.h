// The naming and format rules of Save As, and the JPEG quality slider's step rule.
// Portable (no Win32 types): the native tests reach it. Names are UTF-16 strings
// as the Win32 dialogs use them; comparisons of extensions ignore ASCII case.
#pragma once

#include <string>

#include "picture/image_io.h"  // the format numbers kFormat...

// The save dialog's file type list for a result of this depth: the entries' text
// (description and pattern alike), 1-based like the dialog's filter index.
int SaveTypeCount(bool sixteenBit);
const char16_t* SaveTypePattern(bool sixteenBit, int entry);

// What Save As proposes for the opened file's path: the file name without its
// extension with "-deblurred" appended, the preset type entry (1-based; 0 none) and
// the default extension (dot included; empty when none). Without a backslash or
// without a dot in the file name there is no proposal.
struct SaveProposal {
  std::u16string fileName;
  int presetEntry = 0;
  std::u16string defaultExtension;
};
SaveProposal ProposeSaveName(const std::u16string& openedPath, bool sixteenBit);

// The chosen name and format: a name ending in a known extension of the list (last
// four characters, any case) keeps its name and selects that format; otherwise the
// extension of the dialog's entry is appended and the entry's format selected. An
// entry outside the list (0: none) appends nothing and gives kFormatFromName.
struct SaveTarget {
  std::u16string fileName;
  int format = kFormatFromName;
};
SaveTarget ResolveSaveTarget(const std::u16string& chosenName, int filterEntry, bool sixteenBit);

// The JPEG quality range of the slider.
constexpr int kJpegQualityMin = 10;
constexpr int kJpegQualityMax = 100;
constexpr int kJpegQualityDefault = 85;  // when Save As finds no stored value

// The slider's starting position for a stored quality (10 or more).
int QualityStartPosition(int storedQuality);

// The slider position after a scroll notification: line/page up (0, 2) one less,
// line/page down (1, 3) one more, thumb position/track (4, 5) the thumb position
// carried by the notification, other codes the current position; the result is
// kept within 10..100.
int QualityStep(int code, int currentPosition, int thumbPosition);
