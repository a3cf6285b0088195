// Drawing of the deblur panel's overlays over the view's 24-bit surface (bytes
// blue, green, red): the motion path with its point markers, and the inverted
// preview frame. Portable: the view calls them while rendering.
#pragma once

#include "panel/motion_path.h"
#include "picture/picbuf.h"

// The Catmull-Rom curve through the screen points in green and a 9 x 9 marker ring
// on every point (red, yellow when selected). Pixels off the surface are skipped.
void DrawPathOverlay(SBxPicBuf& surface, const ScreenPoints& points);

// The two-pixel inverted frame between the client pixels (x0, y0) and (x1, y1).
void DrawPreviewFrame(SBxPicBuf& surface, int x0, int y0, int x1, int y1);
