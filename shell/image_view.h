// The image view: renders the shown picture into the off-screen BackBuffer at the
// current ViewTransform over a grey background, with a checkerboard under
// transparency and the deblur panel's overlays (motion path, preview frame).
// Front-end header (Win32).
#pragma once

#include <windows.h>

#include "panel/panel.h"
#include "picture/picbuf.h"
#include "shell/view_rules.h"  // the render sources kViewSource...

// Resampling modes of the view.
constexpr int kResampleNearest = 0;
constexpr int kResampleBilinear = 1;
constexpr int kResampleBicubic = 2;

struct ImageView {
  HWND window = nullptr;  // MainWindow
  SBxPicBuf target{};     // the BackBuffer's pixels: 3000 x 2000, 3 components, 8 bits, stride 9000
  int resampleMode = kResampleBilinear;
  SBxPicBuf openedCache{};    // 8-bit three-component copy of openedPicture
  SBxPicBuf resultCache{};    // 8-bit three-component copy of resultPicture
  SBxPicBuf alphaCache{};     // 8-bit one-component copy of alphaPlane
  MotionPath path;            // the motion path, picture coordinates (edited by the panel)
  ScreenPoints screenPoints;  // the path mapped to client coordinates
  // The preview rectangle in picture coordinates (clamped integers), or null: no
  // frame. Set by the panel while Preview is on.
  const CBxRect<int>* previewRegion = nullptr;
};

extern ImageView imageView;

// Renders into the BackBuffer only; the caller asks for a repaint. refresh: first
// rebuild the cache of `source` from `picture` (resultPicture with kViewSourceResult,
// openedPicture with kViewSourceOpened); draw false: rebuild the cache without drawing;
// alpha: the transparency plane (alphaPlane, may be empty).
void RenderView(bool refresh,
                const SBxPicBuf& picture,
                int source,
                bool draw,
                const SBxPicBuf& alpha);

// RenderView of resultPicture with alphaPlane, no refresh, drawing, then a repaint of
// the image area: what every zoom, pan, resize and MSG_REDRAW_OVERLAY does.
void RedrawView();

// Recomputes imageView.screenPoints from imageView.path with the current
// ViewTransform; draws nothing. An empty path releases the screen points.
void UpdateScreenPoints();

// The picture-to-client map of the current ViewTransform: MapPointSrcToDst gives
// client pixels for a picture point, MapPointDstToSrc picture coordinates for a
// client pixel.
CBxPicMap CurrentViewMap();

// Draws `picture` into the BackBuffer straight from its samples, without making or
// using a cache, when it needs no conversion (8 bits, 3 components) and has no
// transparency; returns false (nothing drawn) otherwise. For the first paint of a new
// picture, before its caches exist.
bool RenderUncached(const SBxPicBuf& picture, const SBxPicBuf& alpha);
// Releases the opened picture's cache (a new picture: it is rebuilt when needed).
void ReleaseOpenedCache();
// Releases the three caches (closing the picture).
void ReleaseViewCaches();
