// Implements engine/region_deblur.h: crop, deblur, paste back.
#include "engine/region_deblur.h"

#include "engine/deblur_params.h"
#include "engine/deblur_run.h"

// Copies the whole source first, then runs RunDeblur on a separate crop of the rectangle and
// pastes the result over that copy only on success, so a refused or aborted run leaves the plain
// copy in place.
uint8_t RunRegionDeblur(SBxPicBuf& destination, const SBxPicBuf& source, const CBxRect<int>& rect) {
  const bool sameLayout = destination.data && destination.width == source.width &&
                          destination.height == source.height && destination.comp == source.comp &&
                          destination.bpc == source.bpc;
  if (!sameLayout && !CBxPicBufAPI::ReinitHeap(destination, source))
    return kDeblurRefused;
  if (!CBxPicBufAPI::Copy(destination, source))
    return kDeblurRefused;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Right and bottom are exclusive: with a source 100 wide, left 90 and right 100 give width 10
  // and pass, while right 101 is refused.
  if (width <= 0 || height <= 0 || rect.left < 0 || rect.top < 0 || rect.right > source.width ||
      rect.bottom > source.height)
    return kDeblurRefused;
  ScopedPic crop, output;
  if (!CBxPicBufAPI::ReinitHeap(crop.pic, width, height, source.comp, source.bpc) ||
      !CBxPicBufAPI::ReinitHeap(output.pic, crop.pic) ||
      !CBxPicBufAPI::Copy(crop.pic, source, rect))
    return kDeblurRefused;
  const uint8_t code = RunDeblur(output.pic, crop.pic);
  // The output has the crop's size, so its origin lands on the rectangle's top left corner.
  if (code == kDeblurDone)
    CBxPicBufAPI::CopyRect(destination, output.pic, CBxPoint<int>{rect.left, rect.top},
                           CBxPoint<int>{0, 0}, CBxSize<int>{width, height});
  return code;
}
