/*
 * Composes one frame of the view: grey background first, then the picture resampled from an 8-bit
 * cache, then a checkerboard blended in where the picture is transparent. RenderViewSurface drives
 * these steps and rebuilds caches only on refresh, so a changed map can be drawn from the last
 * conversion. The caches belong to the caller, and the steps must keep their order because later
 * ones work on the pixels left by earlier ones.
 */
#include "shell/view_rules.h"

#include <algorithm>

uint8_t ViewBackgroundGrey(int skinScheme) {
  return skinScheme == 2 ? 48 : 190;
}

CBxPicMap MakeViewMap(double viewZoom,
                      double viewAnchorX,
                      double viewAnchorY,
                      double imageAnchorX,
                      double imageAnchorY) {
  CBxPicMap map;
  map.Compute(viewAnchorX, viewAnchorY, imageAnchorX, imageAnchorY, 0, viewZoom);
  return map;
}

namespace {

bool HasStorage(const SBxPicBuf& picture) {
  return picture.data != nullptr;
}

// cache = picture converted to 8 bits and `comp` components.
void RefreshCache(SBxPicBuf& cache, const SBxPicBuf& picture, uint32_t comp) {
  if (!CBxPicBufAPI::ReinitHeap(cache, picture))
    return;
  // The copy comes first and is then converted in place. A failure releases the cache, so a
  // half-built picture is not drawn.
  if (!CBxPicBufAPI::Copy(cache, picture) || !CBxPicBufAPI::ConvertBpcComp(cache, 8, comp))
    CBxPicBufAPI::DoneHeap(cache);
}

bool TransformByMode(SBxPicBuf& dst, const SBxPicBuf& src, const CBxPicMap& map, int mode) {
  switch (mode) {
    case 0:
      return CBxPicBufAPI::TransformConstantFast(dst, src, map);
    case 2:
      return CBxPicBufAPI::TransformBicubicFast(dst, src, map);
    // Modes other than 0 and 2 end up here.
    default:
      return CBxPicBufAPI::TransformBilinearFast(dst, src, map);
  }
}

void ApplyTransparency(SBxPicBuf& surface,
                       SBxPicBuf& alphaCache,
                       bool refresh,
                       const SBxPicBuf& alpha,
                       const CBxPicMap& map,
                       int mode) {
  if (refresh)
    RefreshCache(alphaCache, alpha, 1);
  if (!HasStorage(alphaCache))
    return;
  ScopedPic coverage;
  if (!CBxPicBufAPI::ReinitHeap(coverage.pic, surface.width, surface.height, 1, 8))
    return;
  // 255 means opaque: surface pixels the transform does not reach keep their grey background
  // instead of showing the checkerboard.
  CBxPicBufAPI::SetConst(coverage.pic, 255);
  TransformByMode(coverage.pic, alphaCache, map, mode);
  BlendCheckerboard(surface, coverage.pic);
}

}  // namespace

bool RenderViewSurface(SBxPicBuf& surface,
                       ViewCaches caches,
                       bool refresh,
                       const SBxPicBuf& picture,
                       int source,
                       bool draw,
                       const SBxPicBuf& alpha,
                       const CBxPicMap& map,
                       int resampleMode,
                       uint8_t grey) {
  if (source != kViewSourceOpened && source != kViewSourceResult) {
    CBxPicBufAPI::SetConst(surface, grey);
    return false;
  }
  SBxPicBuf& cache = source == kViewSourceOpened ? *caches.opened : *caches.result;
  if (refresh && HasStorage(picture))
    RefreshCache(cache, picture, 3);
  // With refresh and an empty picture the cache may still hold the previous one; the background is
  // drawn instead of it.
  if (!HasStorage(cache) || (refresh && !HasStorage(picture))) {
    CBxPicBufAPI::SetConst(surface, grey);
    return false;
  }
  if (!draw)
    return false;
  // Painted first because the transform leaves pixels outside the picture alone.
  CBxPicBufAPI::SetConst(surface, grey);
  TransformByMode(surface, cache, map, resampleMode);
  if (HasStorage(alpha))
    ApplyTransparency(surface, *caches.alpha, refresh, alpha, map, resampleMode);
  return true;
}

void BlendCheckerboard(SBxPicBuf& surface, const SBxPicBuf& coverage) {
  const int width = std::min(surface.width, coverage.width);
  const int height = std::min(surface.height, coverage.height);
  for (int r = 0; r < height; ++r) {
    uint8_t* pixel = surface.data + size_t(r) * surface.stride;
    const uint8_t* a = coverage.data + size_t(r) * coverage.stride;
    const bool rowEven = (r / 15) % 2 == 0;
    for (int c = 0; c < width; ++c, pixel += 3) {
      const unsigned value = a[c];
      // The blend would return an opaque pixel unchanged, so it is skipped.
      if (value == 255)
        continue;
      // Row 0, column 15 gives 220; with value 128 a sample of 100 becomes (127 * 220 + 100 * 128)
      // / 255 = 159.
      const unsigned k = (rowEven == ((c / 15) % 2 == 0)) ? 190 : 220;
      for (int s = 0; s < 3; ++s)
        pixel[s] = uint8_t(((255 - value) * k + pixel[s] * value) / 255);
    }
  }
}

// std::clamp needs its lower bound first, so the min and max let the corners come in any order: x
// 5 between 20 and 10 gives 10.
void ClampPointToRect(int* x, int* y, int x0, int y0, int x1, int y1) {
  *x = std::clamp(*x, std::min(x0, x1), std::max(x0, x1));
  *y = std::clamp(*y, std::min(y0, y1), std::max(y0, y1));
}
