// Tiling and frame preparation: a one-component picture is deblurred in overlapping
// tiles of at most 1500 pixels; each tile is embedded in a tapered, blurred margin,
// enlarged to power-of-two sizes, deconvolved and converted back to samples.
// Internal engine header.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/spectral.h"
#include "picture/picbuf.h"

constexpr int kTileSize = 1500;
constexpr int kReadMargin = 150;
constexpr int kWriteMargin = 75;
constexpr int kMinTileSide = 50;

// Tile grid of a width x height picture: nx x ny tiles of tw x th pixels (the last
// ones may be smaller).
struct TileGrid {
  int nx = 0, ny = 0, tw = 0, th = 0;
};
TileGrid ComputeTileGrid(int width, int height);
// The rectangle that tile (i, j) reads (with 150-pixel margins) and the one it writes
// back (75-pixel margins), both clipped to the picture.
CBxRect<int> TileReadRect(const TileGrid& grid, int i, int j, int width, int height);
CBxRect<int> TileWriteRect(const TileGrid& grid, int i, int j, int width, int height);

// Frame of a w x h tile: margin pad (1000 with a motion or imported PSF, else 200),
// the tile at (m, m) with m = pad / 2, and FFT sizes nx x ny, the smallest powers of
// two not below w + pad and h + pad.
struct FrameGeometry {
  int pad = 0, m = 0, nx = 0, ny = 0;
};
FrameGeometry ComputeFrameGeometry(int w, int h, bool largePad);

// Ramps the margins of a frame (picture at (m, m)) linearly down to 0: every ramp value
// is trunc(e' / m * k) in double precision, e' = trunc(e / m * m) the rewritten edge
// sample. Rows first, then columns. One component, 8 or 16 bits.
void TaperBorders(SBxPicBuf& frame, int m);

// Box blur with an n x n window (n = 5 or 9) clipped to the picture: each output sample
// is the window's sum divided (integer division) by the number of samples inside.
// Source and destination have the same size; one component, 8 or 16 bits.
void BoxBlur(SBxPicBuf& destination, const SBxPicBuf& source, int window);

// Copies the border bands of width b from source to destination (same shape): rows 0
// to b - 1 and rows Hp - b + 1 to Hp - 1 whole, and the first and last b samples of
// every other row.
void CopyBorderBands(SBxPicBuf& destination, const SBxPicBuf& source, int b);

// Places the float PSF picture into a zeroed frame array with its centroid (rounded)
// on element (0, 0), wrapping around the edges; a later sample landing on an occupied
// element replaces it.
void PlacePsf(const FrameLayout& layout, float* array, const SBxPicBuf& psf);

// Frame array from a frame picture of at most nx x ny samples at (0, 0); the rest of
// the array is 0.
void FillFrame(const FrameLayout& layout, float* array, const SBxPicBuf& frame);

// Converts the w x h block of the array at (left, top) back to the samples of `tile`
// (8 or 16 bits): v = f + 0.5 in double, then the top value when v reaches it,
// trunc(v) when v > 0, else 0 (also for a value that is not a number).
void ConvertFrameBack(SBxPicBuf& tile,
                      const FrameLayout& layout,
                      const float* array,
                      int left,
                      int top);

// Frame arrays kept from one tile to the next of a run, so that every tile does not
// map and fault in fresh memory.
class FrameWorkspace {
 public:
  // Makes sure of `count` arrays of at least `floats` floats each; false when memory
  // runs out (nothing is held then).
  bool Reserve(int count, size_t floats);
  float* Array(int i) const { return arrays_[size_t(i)].get(); }
  size_t Capacity() const { return capacity_; }
  void Release() {
    arrays_.clear();
    capacity_ = 0;
  }

 private:
  size_t capacity_ = 0;
  std::vector<FrameArray> arrays_;
};

// The frame step: deblurs a one-component input tile into an output tile of the same
// geometry with deblurParams (method, power, noise, psf). Returns 0, 1 (refused: more
// than one component, a side below 50, out of memory, FFT set-up failed) or 6 (aborted).
// A refused tile leaves the output as it was.
uint8_t DeblurTile(SBxPicBuf& output,
                   const SBxPicBuf& input,
                   PlanEffort effort,
                   FrameWorkspace& workspace);

// The tile driver: deblurs the one-component source into the destination (at least as
// large) tile by tile. Refused tiles are pasted unprocessed. Returns 0, 1 when a tile
// was refused or a tile picture could not be allocated, or 6 when aborted (it then
// stops at once; the destination holds a mixture of processed and unprocessed tiles).
uint8_t DeblurTiles(SBxPicBuf& destination, const SBxPicBuf& source);

// The planner effort of a run on a width x height picture with deblurParams and the
// engine's thread count.
PlanEffort ChoosePlanEffort(int width, int height);

// Iterations of one frame.
int FrameIterations(int method, int powerIndex);

// Peak bytes of the frame step for a w x h tile (the frame arrays dominate).
uint64_t FrameStepBytes(int w, int h, uint32_t bpc, bool largePad, int method);
