// Zoom and pan of the image view: the zoom combo, the zoom commands, the wheel,
// dragging, the arrow keys, the before/after comparison with the right button, and
// the mouse input passed on to the deblur panel. Front-end header (Win32).
#pragma once

#include <windows.h>

// The zoom combo on the toolbar (creation), its subclassing, and its placement over
// the placeholder button.
void CreateZoomCombo(HWND toolbar);
void SubclassZoomCombo();
void PlaceZoomCombo();

// Zoom to fit; render false leaves the rendering to the caller.
void FitPicture(bool render);
// Applies the zoom percentage typed into the combo (MSG_APPLY_ZOOM_TEXT).
void ApplyZoomText();
// Zoom and pan commands and the combo's notifications; false for other commands.
bool OnZoomCommand(int command, int notification);

LRESULT OnMouseMove(HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnLeftButtonDown(HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnLeftButtonUp();
LRESULT OnLeftDoubleClick();
LRESULT OnRightButton(bool down);
LRESULT OnMouseWheel(HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnKeyDown();
LRESULT OnKeyUp();
