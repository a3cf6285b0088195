/*
 * Deblurs one picture with the settings of the shared deblurParams record, and estimates
 * beforehand the memory that this takes. RunDeblur turns exceptions into a result code around
 * RunDeblurUnguarded, which checks the formats, announces the progress budget and hands one plane
 * to DeblurTiles: the grey picture itself, or the luminance of a colour one, whose change is then
 * applied to the colours. The record must be filled before a run and before DeblurRunBytes, since
 * both read it.
 */
#include "engine/deblur_run.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

#include "engine/engine_progress.h"
#include "engine/spectral.h"
#include "engine/tiling.h"

namespace {

bool UsablePsf(const SBxPicBuf& psf) {
  return psf.data && psf.comp == 1 && psf.bpc == 32 && psf.width > 0 && psf.height > 0;
}

bool UsableSource(const SBxPicBuf& source) {
  return source.data && source.width > 0 && source.height > 0 &&
         (source.comp == 1 || source.comp == 3) && (source.bpc == 8 || source.bpc == 16);
}

// A colour destination must match the source's size exactly; a grey one may be larger, and
// RunDeblurUnguarded has already refused a smaller one.
bool FitsDestination(const SBxPicBuf& destination, const SBxPicBuf& source) {
  if (!destination.data || destination.bpc != source.bpc)
    return false;
  if (source.comp == 3) {
    return destination.comp == 3 && destination.width == source.width &&
           destination.height == source.height;
  }
  return destination.comp == 1;
}

}  // namespace

// The budget grows with the number of step x step cells, rounded up per side: 4000 x 3000 out of
// focus gives 3 x 2, so method 0 at power 1 yields (21 + 23) * 6 + 3 = 267.
int DeblurProgressMaximum(int width, int height, const DeblurParams& params) {
  const int step = (params.motionMode || params.ownPsf) ? 2800 : 1500;
  const int nx = int(std::ceil(double(width) / step));
  const int ny = int(std::ceil(double(height) / step));
  int64_t maximum;
  if (params.method == 0) {
    maximum = int64_t(params.powerIndex * 21 + 23) * nx * ny + 3;
  } else if (params.method == 1) {
    maximum = int64_t(params.powerIndex * 30 + 31) * nx * ny + 4;
  } else {
    return -1;
  }
  return int(maximum % 65536);
}

namespace {

uint8_t RunDeblurUnguarded(SBxPicBuf& destination, const SBxPicBuf& source) {
  if (source.width > destination.width || source.height > destination.height)
    return kDeblurRefused;
  if (!UsableSource(source) || !FitsDestination(destination, source) ||
      !UsablePsf(deblurParams.psf))
    return kDeblurRefused;

  if (DeblurProgress* progress = deblurParams.progress) {
    const int maximum = DeblurProgressMaximum(source.width, source.height, deblurParams);
    // A negative maximum means that no range is announced; the start position is still set.
    if (maximum >= 0)
      progress->SetRange(maximum);
    progress->SetPosition(1);
  }

  uint8_t tiles;
  if (source.comp == 1) {
    // The tiles read overlapping margins, so deblurring in place works on a copy.
    ScopedPic copy;
    const SBxPicBuf* input = &source;
    if (destination.data == source.data) {
      if (!CBxPicBufAPI::ReinitHeap(copy.pic, source) || !CBxPicBufAPI::Copy(copy.pic, source))
        return kDeblurRefused;
      input = &copy.pic;
    }
    tiles = DeblurTiles(destination, *input);
  } else {
    ScopedPic yuv, luminance, deblurred;
    if (!CBxPicBufAPI::ReinitHeap(yuv.pic, source.width, source.height, 3, source.bpc) ||
        !CBxPicBufAPI::ReinitHeap(luminance.pic, source.width, source.height, 1, source.bpc) ||
        !CBxPicBufAPI::ReinitHeap(deblurred.pic, luminance.pic))
      return kDeblurRefused;
    CBxPicBufAPI::ConvertRGBtoYUV(yuv.pic, source);
    CBxPicBufAPI::ExtractComponent(luminance.pic, 0, yuv.pic);
    CBxPicBufAPI::DoneHeap(yuv.pic);  // only the luminance is needed from here on
    tiles = DeblurTiles(deblurred.pic, luminance.pic);
    // Checked before the result is applied, because ApplyLuminanceChange makes the first write to
    // a colour destination: an abort seen here leaves it untouched.
    if (AbortRequested() || tiles == kDeblurAborted)
      return kDeblurAborted;
    // The change of luminance goes onto the colours themselves, so that the chroma is
    // never rounded: unchanged pixels stay exact and greys stay grey.
    CBxPicBufAPI::ApplyLuminanceChange(destination, source, luminance.pic, deblurred.pic);
  }
  if (AbortRequested() || tiles == kDeblurAborted)
    return kDeblurAborted;
  return tiles == kDeblurDone ? kDeblurDone : kDeblurRefused;
}

}  // namespace

// The thread scheduler throws when it cannot start a worker (no memory for its stack)
// and the containers throw when memory runs out; the engine's callers get a result code.
uint8_t RunDeblur(SBxPicBuf& destination, const SBxPicBuf& source) {
  try {
    return RunDeblurUnguarded(destination, source);
  } catch (const std::exception&) {
    return kDeblurRefused;
  }
}

void SetEngineThreads(int count) {
  SetSpectralThreads(count);
}

int EngineThreads() {
  return SpectralThreads();
}

uint64_t DeblurRunBytes(int width, int height, uint32_t comp, uint32_t bpc) {
  if (width <= 0 || height <= 0)
    return 0;
  const RunLayout layout = PlanRunLayout(width, height, deblurParams);
  const TileConcurrency concurrency = ChooseTileConcurrency(layout, bpc, FramesInFlightBudget());
  // Any value but 1 is costed as 0, the Progressive method.
  const int method = deblurParams.method == 1 ? 1 : 0;
  const uint64_t sample = bpc / 8;
  // The largest frame, times the frames in flight, and one PSF spectrum per frame size.
  uint64_t perFrame = 0, spectra = 0;
  std::vector<std::pair<int, int>> sizes;
  for (int j = 0; j < layout.grid.ny; ++j) {
    for (int i = 0; i < layout.grid.nx; ++i) {
      const CBxRect<int> r = layout.Read(i, j);
      const int w = r.right - r.left, h = r.bottom - r.top;
      const FrameGeometry f = layout.Frame(i, j);
      perFrame = std::max(
          perFrame, 2 * uint64_t(w) * uint64_t(h) * sample + FrameStepBytes(w, h, f, bpc, method));
      // Tiles whose frames have equal size share one spectrum, so each distinct (nx, ny) pair is
      // added once: six tiles with two frame sizes add two spectra.
      if (std::find(sizes.begin(), sizes.end(), std::make_pair(f.nx, f.ny)) == sizes.end()) {
        sizes.emplace_back(f.nx, f.ny);
        spectra += FrameArrayBytes(f.nx, f.ny);
      }
    }
  }
  uint64_t bytes = perFrame * uint64_t(concurrency.slots) + spectra;
  // Five extra planes: three of YUV, the luminance and its deblurred counterpart. 4000 x 3000 at 8
  // bits adds 60,000,000 bytes. The YUV planes are counted although they are freed before the
  // tiles run, so this term errs on the high side.
  if (comp == 3)
    bytes += uint64_t(width) * uint64_t(height) * sample * 5;
  return bytes;
}

bool LoadEngineWisdom(const char* path) {
  return path && ImportSpectralWisdom(path);
}

bool SaveEngineWisdom(const char* path) {
  return path && ExportSpectralWisdom(path);
}
