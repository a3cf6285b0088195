// The skinned window procedure: installed by the skin's hooks on a window for the
// length of a message that the skin must see. It answers colour messages, repaints
// after state changes, erases backgrounds, draws non-client borders, keeps the check
// states of converted buttons and owner-draws converted buttons and tab items, in the
// palette's colours; client painting goes to the painters of skin/paint.h. Every other
// message goes to the procedure it replaced.
#pragma once

#include <windows.h>

LRESULT CALLBACK SkinWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
