// The toolbar, its tooltips and pop-up menu, the commands and dropped files.
// Front-end header (Win32).
#pragma once

#include <windows.h>

#include <shellapi.h>

// Builds the toolbar with its buttons, images and the zoom combo, while MainWindow is created.
void CreateToolbar(HWND mainWindow);
// Grows or shrinks the spacer button so that the zoom group ends at the right edge.
void StretchToolbarSpacer(int clientWidth);
// The toolbar's width with the spacer at its narrowest: every button visible.
int ToolbarContentWidth();
// Enables or disables a toolbar button by command id.
void EnableCommand(int command, bool enable);

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnNotify(HWND window, NMHDR* header);
LRESULT OnDropFiles(HDROP drop);
