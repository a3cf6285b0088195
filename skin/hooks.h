// The skin's four thread-wide hooks and the window facts they decide on. Before a
// window receives a message the skin must see, the call-window-procedure hook
// subclasses it with SkinWindowProc; after the message the returned hook puts the
// previous procedure back (and adjusts controls as they are created); the
// get-message hook paints queued WM_PAINT messages of skinned controls on the spot;
// the message-filter hook gives converted buttons their dialog keys.
#pragma once

#include <windows.h>

#include "skin/skin_rules.h"

// The window's class as the skin reads it: at most 18 characters, ASCII letters folded.
SkinClass SkinClassOf(HWND window);

// Whether the skin leaves `window` alone: on Vista and later, when the nearest dialog
// among the window and its ancestors has DS_NOIDLEMSG or DS_SETFOREGROUND.
bool IsExcludedFromSkin(HWND window);

// Whether the skin must see `message` for `window` (never before a scheme is selected).
bool NeedsSkin(HWND window, UINT message);

// A "Button" that the skin converted into an owner-drawn button, and one that is also
// push-like (its check state lives in its user data).
bool IsConvertedButton(HWND window);
bool IsConvertedPushLikeButton(HWND window);

// Checks `chosen` among its radio group of converted push-like siblings: it gets user
// data `base` + 1, the others `base`; each is invalidated with erase and, when
// `updateNow`, repainted at once.
void CheckRadioGroup(HWND chosen, uintptr_t base, bool updateNow);

// Removes the installed hooks, in the order they were installed (ShutdownSkin).
void RemoveSkinHooks();
