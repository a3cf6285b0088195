// The control skin's entry points as the shell uses them: the colour scheme and its
// palette, the four thread-wide hooks and their removal at exit. Once a scheme is
// selected and the hooks are installed, the skin recolours and repaints the standard
// and common controls of every window of the interface thread by itself.
#pragma once

#include <windows.h>

#include "skin/skin_rules.h"

// The selected scheme: 0 before start-up selects one (the skin is then inert), 2 for
// the dark scheme, which is the only one the program selects.
extern int skinScheme;

// The palette, indexed by system colour index (COLOR_SCROLLBAR .. COLOR_MENUBAR):
// a colour of -1 and a null brush stand for "no override, the system's own".
struct SkinPalette {
  COLORREF colors[kSkinPaletteSize];
  HBRUSH brushes[kSkinPaletteSize];
};
extern SkinPalette skinPalette;

// Selects the colour scheme: clears the palette (deleting its brushes), sets the
// scheme's overrides with one solid brush each, and records the scheme number. The
// program passes 2, the dark scheme.
void SelectSkinScheme(int scheme);

// Installs, for the calling (interface) thread and in this order, the
// call-window-procedure-returned, call-window-procedure, get-message and message
// filter hooks. Start-up calls it after SelectSkinScheme, before the main window.
void InstallSkinHooks();

// After the message loop: deletes the palette's brushes, resets its colours and
// removes the four hooks. The scheme number keeps its value.
void ShutdownSkin();

// System colour `index` as the skin shows it: the palette's override, or the
// system's colour when there is none; black for an index outside 0..29.
COLORREF SkinColor(int index);
// The brush of system colour `index`: the palette's, or the system's when there is
// none; null for a negative index.
HBRUSH SkinBrush(int index);

// The same accessors under the names the shell and the panel use.
inline COLORREF SkinColorOrSystem(int index) {
  return SkinColor(index);
}
inline HBRUSH SkinBrushOrSystem(int index) {
  return SkinBrush(index);
}
