// The skin's palette and scheme.
#include "skin/skin.h"

#include "skin/hooks.h"

int skinScheme = 0;
// Fills the slots by hand because zeroed colours would read as black overrides.
SkinPalette skinPalette = [] {
  SkinPalette palette;
  for (int i = 0; i < kSkinPaletteSize; ++i) {
    palette.colors[i] = COLORREF(kNoSkinColour);
    palette.brushes[i] = nullptr;
  }
  return palette;
}();

namespace {

// Resets each handle after deleting its brush, so a second call finds nothing left to delete.
void ClearPalette() {
  for (int i = 0; i < kSkinPaletteSize; ++i) {
    if (skinPalette.brushes[i])
      DeleteObject(skinPalette.brushes[i]);
    skinPalette.brushes[i] = nullptr;
    skinPalette.colors[i] = COLORREF(kNoSkinColour);
  }
}

}  // namespace

void SelectSkinScheme(int scheme) {
  ClearPalette();
  // For a scheme other than kDarkSkinScheme the body does not run, which leaves the cleared
  // palette and so the system's colours.
  for (int i = 0; i < kSkinPaletteSize && scheme == kDarkSkinScheme; ++i) {
    skinPalette.colors[i] = COLORREF(DarkSchemeColour(i));
    // Black (index 22) is a real override and gets its brush too.
    if (skinPalette.colors[i] != COLORREF(kNoSkinColour))
      skinPalette.brushes[i] = CreateSolidBrush(skinPalette.colors[i]);
  }
  skinScheme = scheme;
}

void ShutdownSkin() {
  ClearPalette();
  RemoveSkinHooks();
}

COLORREF SkinColor(int index) {
  if (index < 0 || index >= kSkinPaletteSize)
    return 0;
  const COLORREF colour = skinPalette.colors[index];
  return colour == COLORREF(kNoSkinColour) ? GetSysColor(index) : colour;
}

HBRUSH SkinBrush(int index) {
  if (index < 0)
    return nullptr;
  // An index past the palette is handed to the system here, while SkinColor answers 0 for it.
  if (index >= kSkinPaletteSize || !skinPalette.brushes[index])
    return GetSysColorBrush(index);
  return skinPalette.brushes[index];
}
