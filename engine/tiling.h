// Tiling and frame preparation: a one-component picture is deblurred in overlapping
// tiles of at most 1500 pixels; each tile is embedded in a tapered, blurred margin,
// enlarged to a transform-friendly size (factors 2, 3, 5 and 7), deconvolved and
// converted back to samples. Independent tiles run side by side.
// Internal engine header.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/deblur_params.h"
#include "engine/spectral.h"
#include "picture/picbuf.h"

constexpr int kTileSize = 1500;
constexpr int kReadMargin = 150;
constexpr int kWriteMargin = 75;
constexpr int kMinTileSide = 50;
// Frame margin of out-of-focus runs (m = 100 on each side).
constexpr int kFocusPad = 200;
// With a motion or imported PSF each side of the frame gets the PSF's reach plus this
// ramp, and the read margin of a tile exceeds its write margin by at least four times
// the reach (measured: a 150-pixel path then leaves at most 2 levels between a tiled
// and a whole-picture result at the tile borders, against 35 with the fixed margins),
// so that the pixels a tile writes see nearly the neighbourhood of a whole-picture
// frame.
constexpr int kTaperWidth = 100;
// Bounds that keep a frame within about the memory of the largest frame the fixed pad
// of 1000 gave (nine arrays of 4096 x 4096): the pad follows the reach up to 700, the
// read margin up to a reach of 150 (a 675-pixel margin). A PSF reaching further wraps
// around its frame, and its tiles may show seams.
constexpr int kMaxPadReach = 700;
constexpr int kMaxSeamReach = 150;
// PSF samples below this fraction of the largest one (the transform's rounding noise
// of a built motion PSF lies near 1e-8) do not count towards its reach.
constexpr float kPsfSignificance = 1e-6f;

// Distance (the larger of the horizontal and vertical one) from the PSF's rounded
// centroid, where the frame step puts the origin, to its farthest significant sample.
// 0 for an empty or unusable PSF.
int PsfReach(const SBxPicBuf& psf);

// The margins around a tile's core: what it reads and what it writes back.
struct TileMargins {
  int read = kReadMargin;
  int write = kWriteMargin;
};

// Tile grid of a width x height picture: nx x ny tiles of tw x th pixels (the last
// ones may be smaller).
struct TileGrid {
  int nx = 0, ny = 0, tw = 0, th = 0;
};
TileGrid ComputeTileGrid(int width, int height);
// The rectangle that tile (i, j) reads (150-pixel margins unless given) and the one it
// writes back (75-pixel margins), both clipped to the picture.
CBxRect<int> TileReadRect(const TileGrid& grid,
                          int i,
                          int j,
                          int width,
                          int height,
                          const TileMargins& margins = TileMargins());
CBxRect<int> TileWriteRect(const TileGrid& grid,
                           int i,
                           int j,
                           int width,
                           int height,
                           const TileMargins& margins = TileMargins());
// The part of tile (i, j)'s write rectangle that no later tile (to the right, then
// below) writes over: pasting only these parts, in any order, gives what pasting the
// whole write rectangles in tile order gives.
CBxRect<int> TileOwnRect(const TileGrid& grid,
                         int i,
                         int j,
                         int width,
                         int height,
                         const TileMargins& margins = TileMargins());

// Smallest length not below n whose only prime factors are 2, 3, 5 and 7 (even when
// `even` is set: the row length of a real transform done in place).
int SmoothLengthAtLeast(int n, bool even = false);

// Frames of at least this many elements get measured transform plans.
constexpr int64_t kMeasuredFrameElements = int64_t(1) << 20;

// Frame of a w x h tile with margin pad: the tile at (m, m) with m = pad / 2, and
// transform sizes nx x ny, the smallest lengths of factors 2, 3, 5 and 7 not below
// w + pad and h + pad (nx even). A frame below kMeasuredFrameElements (quickly
// planned) keeps a power of two on an axis where the other length is not at least a
// quarter shorter.
struct FrameGeometry {
  int pad = 0, m = 0, nx = 0, ny = 0;
};
FrameGeometry ComputeFrameGeometry(int w, int h, int pad);

// How a run with these parameters cuts a width x height picture: the grid, the
// margins and the frame pad (the design's 200 out of focus; the PSF's reach plus the
// ramp on each side with a motion or imported PSF).
struct RunLayout {
  int width = 0, height = 0;
  TileGrid grid;
  TileMargins margins;
  int pad = kFocusPad;
  int Tiles() const { return grid.nx * grid.ny; }
  CBxRect<int> Read(int i, int j) const { return TileReadRect(grid, i, j, width, height, margins); }
  CBxRect<int> Own(int i, int j) const { return TileOwnRect(grid, i, j, width, height, margins); }
  FrameGeometry Frame(int i, int j) const;
};
RunLayout PlanRunLayout(int width, int height, const DeblurParams& params);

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
// on element (0, 0), wrapping around the edges. A PSF larger than the frame wraps onto
// itself: samples landing on the same element add up, so the frame's PSF keeps the
// whole weight (the circular convolution of the frame is that of the full PSF).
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

// What the frames of one size share within a run: the transforms (planned for the
// threads that one frame gets) and the PSF's spectrum with the PSF's sum.
struct FrameShared {
  SpectralTransform transform;
  const float* spectrum = nullptr;
  double psfSum = 0;
};

// The frame step: deblurs a one-component input tile into an output tile of the same
// geometry with deblurParams (method, power, noise) in a frame of geometry `geo`,
// whose transforms and PSF spectrum come from `shared`. Returns 0, 1 (refused: more
// than one component, a side below 50, out of memory) or 6 (aborted). A refused tile
// leaves the output as it was.
uint8_t DeblurTile(SBxPicBuf& output,
                   const SBxPicBuf& input,
                   const FrameGeometry& geo,
                   const FrameShared& shared,
                   FrameWorkspace& workspace);

// The tile driver: deblurs the one-component source into the destination (at least as
// large) tile by tile, several tiles side by side when threads and memory allow.
// Refused tiles are pasted unprocessed. Returns 0, 1 when a tile was refused or a tile
// picture could not be allocated, or 6 when aborted (it then stops at once; the
// destination holds a mixture of processed and unprocessed tiles).
uint8_t DeblurTiles(SBxPicBuf& destination, const SBxPicBuf& source);

// The planner effort of a run with deblurParams: measured plans for frames of full
// runs (measured once per size and thread count, then kept in the plan cache and the
// remembered plans); quick ones for frames of preview size, so that a preview never
// waits for a measurement (measured plans that are at hand serve it anyway).
PlanEffort ChoosePlanEffort(const RunLayout& layout);

// Iterations of one frame.
int FrameIterations(int method, int powerIndex);

// Frame arrays that one frame in flight holds (the shared PSF spectra not counted).
int FrameArrayCount(int method);

// Peak bytes of the frame step for a frame of this geometry on a w x h tile (the
// frame arrays dominate).
uint64_t FrameStepBytes(int w, int h, const FrameGeometry& geo, uint32_t bpc, int method);

// How the run's threads are shared: `slots` frames in flight, each with `threads`
// threads for its transforms and loops.
struct TileConcurrency {
  int slots = 1;
  int threads = 1;
};
// For this layout with deblurParams, the engine's thread count and `memoryBytes` of
// memory for the frames in flight: as many frames side by side as there are tiles,
// at least two threads each when the thread count allows it, and no more than the
// memory holds (at least one).
TileConcurrency ChooseTileConcurrency(const RunLayout& layout, uint32_t bpc, uint64_t memoryBytes);

// Memory that the frames in flight of one run may take: what the memory check says
// this process may still allocate, at most kFramesInFlightBytes.
uint64_t FramesInFlightBudget();
constexpr uint64_t kFramesInFlightBytes = uint64_t(448) << 20;

// For tests and benchmarks: at most this many frames in flight (0: no limit).
void SetTileSlotLimit(int slots);

// Runs body(slot, index) for index 0 .. count - 1 in index order on `slots` task
// arenas of `threads` threads each, side by side; body returns false to stop the
// taking of further indices. The caller's thread takes part as slot 0. While it waits
// for the others, it calls idle() every few milliseconds.
void ForIndicesInSlots(int count,
                       const TileConcurrency& concurrency,
                       const std::function<bool(int slot, int index)>& body,
                       const std::function<void()>& idle);
