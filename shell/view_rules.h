// Rendering of the image view into its surface, without window types: the grey
// background, the resampled picture and the checkerboard under transparency.
// Portable: the native tests reach it; view.cpp adds the window and the overlays.
#pragma once

#include <cstdint>

#include "picture/picbuf.h"

// The render sources: which cache the view draws from.
constexpr int kViewSourceOpened = 1;  // openedCache, built from openedPicture
constexpr int kViewSourceResult = 2;  // resultCache, built from resultPicture
constexpr int kViewSourceNone = 3;    // background only

// The background grey: 48 under the dark skin scheme (2), 190 otherwise.
uint8_t ViewBackgroundGrey(int skinScheme);

// The map of a ViewTransform: picture point p lands on viewAnchor + (p - imageAnchor) * zoom.
CBxPicMap MakeViewMap(double viewZoom,
                      double viewAnchorX,
                      double viewAnchorY,
                      double imageAnchorX,
                      double imageAnchorY);

// The view's 8-bit caches of the pictures it draws.
struct ViewCaches {
  SBxPicBuf* opened;  // three components
  SBxPicBuf* result;  // three components
  SBxPicBuf* alpha;   // one component
};

// One render of the view into `surface` (the visible part of the back buffer, 8-bit
// three-component): refresh rebuilds the cache of `source` from `picture` (and the
// alpha cache from `alpha`) first; draw false stops after that. Pixels outside the
// picture keep the background grey. Returns true when a picture was drawn (the
// caller then draws the overlays).
bool RenderViewSurface(SBxPicBuf& surface,
                       ViewCaches caches,
                       bool refresh,
                       const SBxPicBuf& picture,
                       int source,
                       bool draw,
                       const SBxPicBuf& alpha,
                       const CBxPicMap& map,
                       int resampleMode,
                       uint8_t grey);

// Blends every surface pixel (row r, column c) with its coverage a from `coverage`
// (one component, the surface's size): p becomes ((255 - a) * k + p * a) / 255, with
// k 190 where r / 15 and c / 15 are both even or both odd, else 220.
void BlendCheckerboard(SBxPicBuf& surface, const SBxPicBuf& coverage);

// The point of the rectangle between (x0, y0) and (x1, y1) nearest to (x, y).
void ClampPointToRect(int* x, int* y, int x0, int y0, int x1, int y1);
