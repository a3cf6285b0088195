// The control skin's entry points as the shell uses them: the colour scheme, the
// four thread-wide hooks and the palette accessors. For now the skin is a
// placeholder: selecting a scheme records its number, the hooks are not installed
// and the palette overrides nothing, so every caller falls back to the system's
// colours and brushes. The real skin replaces skin.cpp behind this header.
#pragma once

#include <windows.h>

// The selected scheme: 0 before start-up selects one, 2 for the dark scheme.
extern int skinScheme;

// Selects the colour scheme (the program selects 2).
void SelectSkinScheme(int scheme);

// Installs, for the calling (interface) thread and in this order, the
// call-window-procedure-returned, call-window-procedure, get-message and message
// filter hooks.
void InstallSkinHooks();

// Removes the four hooks and deletes the palette's brushes (after the message loop).
void ShutdownSkin();

// The palette's override of system colour `index` (0..29), or -1 for none.
COLORREF SkinColor(int index);
// The palette's brush of system colour `index`, or null for none.
HBRUSH SkinBrush(int index);

// The same with the system's own colour or brush when the palette has none.
COLORREF SkinColorOrSystem(int index);
HBRUSH SkinBrushOrSystem(int index);
