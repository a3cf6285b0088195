// The skin's registry of windows whose procedure it has replaced for the length of
// their pending skinned messages. A window enters on its first pending message
// (its procedure becomes SkinWindowProc), nested messages only move its count, and
// the replaced procedure comes back once, when the last pending message has ended.
#pragma once

#include <windows.h>

#include "skin/skin_rules.h"

extern SkinRegistry skinRegistry;

// One more pending skinned message for `window`: subclasses it with SkinWindowProc
// on the first.
void AttachSkin(HWND window);
// One pending skinned message of `window` ended: puts the replaced procedure back
// after the last. Nothing for a window without entry.
void DetachSkin(HWND window);
// The procedure the skin replaced for `window`, or null when it has no entry.
WNDPROC LookupPreviousProc(HWND window);
