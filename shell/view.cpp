// Implements shell/image_view.h, the image view: renders the shown picture into the
// BackBuffer at the current view transform and adds the deblur panel's overlays.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "engine/deblur_params.h"
#include "panel/panel.h"
#include "shell/image_view.h"
#include "shell/main_window.h"
#include "shell/resource_images.h"
#include "shell/shell_state.h"
#include "shell/view_rules.h"
#include "skin/skin.h"

ImageView imageView;

namespace {

// The part of the BackBuffer that covers the client area (capped at 3000 x 2000).
SBxPicBuf VisibleSurface() {
  // Copies only the descriptor: data and stride stay those of the BackBuffer, so drawing here
  // writes into it and nothing must be released.
  SBxPicBuf surface = imageView.target;
  RECT client = {};
  GetClientRect(imageView.window, &client);
  surface.width = std::min<int>(client.right, kBackBufferWidth);
  surface.height = std::min<int>(client.bottom, kBackBufferHeight);
  if (surface.width < 0)
    surface.width = 0;
  if (surface.height < 0)
    surface.height = 0;
  // Rows keep the full BackBuffer stride, so the size follows from the stride and not from the
  // visible width.
  surface.byteSize = int32_t(surface.stride) * surface.height;
  return surface;
}

// Makes sure the screen-point array can hold every path point.
bool ReserveScreenPoints() {
  ScreenPoints& points = imageView.screenPoints;
  const MotionPath& path = imageView.path;
  // The strict comparison keeps one slot spare.
  if (points.items && points.capacity > path.count)
    return true;
  // Following the path's own capacity saves growing at each added point: count 4 of capacity 8
  // reserves 8, count 8 of 8 reserves 9.
  const uint32_t capacity = std::max(path.capacity, path.count + 1);
  void* grown = std::realloc(points.items, sizeof(ScreenPoint) * capacity);
  // On failure the old array is still owned by points and stays valid with its old capacity.
  if (!grown)
    return false;
  points.items = static_cast<ScreenPoint*>(grown);
  points.capacity = capacity;
  return true;
}

// ReserveScreenPoints must have succeeded first, since items is written here without a capacity
// check.
void MapPathToScreen(const CBxPicMap& map) {
  ScreenPoints& points = imageView.screenPoints;
  const MotionPath& path = imageView.path;
  points.count = path.count;
  for (uint32_t i = 0; i < path.count; ++i) {
    int x, y;
    map.MapPointSrcToDst(&x, &y, path.points[i].x, path.points[i].y);
    points.items[i] = ScreenPoint{x, y, path.points[i].selected};
  }
}

void DrawOverlays(SBxPicBuf& surface, const CBxPicMap& map) {
  // An own PSF hides the path. The reservation comes last in the test, so memory is requested only
  // when there are points to draw.
  if (imageView.path.count > 0 && !deblurParams.ownPsf && ReserveScreenPoints()) {
    MapPathToScreen(map);
    DrawPathOverlay(surface, imageView.screenPoints);
  }
  // Drawn after the path, so the frame lies on top where they meet.
  if (const CBxRect<int>* region = imageView.previewRegion) {
    int x0, y0, x1, y1;
    map.MapPointSrcToDst(&x0, &y0, region->left, region->top);
    map.MapPointSrcToDst(&x1, &y1, region->right, region->bottom);
    DrawPreviewFrame(surface, x0, y0, x1, y1);
  }
}

}  // namespace

CBxPicMap CurrentViewMap() {
  return MakeViewMap(shellState.viewZoom, shellState.viewAnchorX, shellState.viewAnchorY,
                     shellState.imageAnchorX, shellState.imageAnchorY);
}

void RenderView(bool refresh,
                const SBxPicBuf& picture,
                int source,
                bool draw,
                const SBxPicBuf& alpha) {
  if (!imageView.target.data || !imageView.window)
    return;
  SBxPicBuf surface = VisibleSurface();
  if (surface.width == 0 || surface.height == 0)
    return;
  const CBxPicMap map = CurrentViewMap();
  // Passed as pointers, so a cache rebuilt by this render serves later ones with refresh false.
  ViewCaches caches{&imageView.openedCache, &imageView.resultCache, &imageView.alphaCache};
  const bool drawn = RenderViewSurface(surface, caches, refresh, picture, source, draw, alpha, map,
                                       imageView.resampleMode, ViewBackgroundGrey(skinScheme));
  if (drawn)
    DrawOverlays(surface, map);
}

bool RenderUncached(const SBxPicBuf& picture, const SBxPicBuf& alpha) {
  // Only a picture that its cache would copy unchanged, and without transparency (whose
  // own cache is built by a refresh).
  if (picture.bpc != 8 || picture.comp != 3 || !picture.data || alpha.data)
    return false;
  if (!imageView.target.data || !imageView.window)
    return false;
  SBxPicBuf surface = VisibleSurface();
  if (surface.width == 0 || surface.height == 0)
    return false;
  const CBxPicMap map = CurrentViewMap();
  SBxPicBuf borrowed = picture;  // drawn from in place; not released here
  // The picture takes the place of the result cache, so imageView.resultCache keeps its older
  // content.
  ViewCaches caches{&imageView.openedCache, &borrowed, &imageView.alphaCache};
  // refresh must stay false: a rebuild would reinitialise borrowed, whose samples belong to
  // picture.
  if (RenderViewSurface(surface, caches, false, picture, kViewSourceResult, true, alpha, map,
                        imageView.resampleMode, ViewBackgroundGrey(skinScheme)))
    DrawOverlays(surface, map);
  return true;
}

// Reuses the caches as they are; after a change of the picture's samples a render with refresh has
// to come first.
void RedrawView() {
  RenderView(false, shellState.resultPicture, kViewSourceResult, true, shellState.alphaPlane);
  RepaintImageArea();
}

void UpdateScreenPoints() {
  ScreenPoints& points = imageView.screenPoints;
  if (imageView.path.count == 0) {
    std::free(points.items);
    // Clearing the pointer after the free lets a later ReserveScreenPoints start from null, where
    // realloc allocates afresh.
    points = ScreenPoints{};
    return;
  }
  if (!ReserveScreenPoints())
    return;
  MapPathToScreen(CurrentViewMap());
}

// Drawing from kViewSourceOpened again takes a render with refresh, which rebuilds this cache.
void ReleaseOpenedCache() {
  CBxPicBufAPI::DoneHeap(imageView.openedCache);
}

void ReleaseViewCaches() {
  CBxPicBufAPI::DoneHeap(imageView.openedCache);
  CBxPicBufAPI::DoneHeap(imageView.resultCache);
  CBxPicBufAPI::DoneHeap(imageView.alphaCache);
}
