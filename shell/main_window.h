// MainWindow: its geometry as the view, zoom and pan see it, and repainting.
// Front-end header (Win32).
#pragma once

#include <windows.h>

// Bottom of the toolbar's client area, in MainWindow client coordinates.
int ToolbarBottom();
// Height of the status bar's client area.
int StatusBarHeight();
// Left edge of the docker in client coordinates (the client's width when hidden).
int DockerLeft();
// The part of the client area that shows the picture.
RECT ImageArea();
// Invalidates the image area without erasing, so it is copied from the BackBuffer.
void RepaintImageArea();
// Sets the status bar text.
void SetStatusText(const WCHAR* text);
// Sets the title to the program's name alone (no picture open).
void SetTitleToProgram();
// Sets the title to "Tarnwick - <path>".
void SetTitleToFile(const WCHAR* path);
