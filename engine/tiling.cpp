#include "engine/tiling.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/engine_progress.h"
#include "engine/parallel_rows.h"
#include "engine/progressive.h"
#include "engine/smoothing.h"
#include "picture/system_memory.h"

namespace {

template <class T>
T* PicRow(const SBxPicBuf& buf, int y) {
  return reinterpret_cast<T*>(buf.data + size_t(buf.stride) * size_t(y));
}

int CeilDiv(int a, int b) {
  return int(std::ceil(double(a) / double(b)));
}

bool IsSmooth(int n) {
  for (int f : {2, 3, 5, 7})
    while (n % f == 0)
      n /= f;
  return n == 1;
}

template <class T>
void TaperBordersT(SBxPicBuf& frame, int m) {
  const int wp = frame.width, hp = frame.height;
  const double md = m;
  auto ramp = [md](double edge, int k) { return T(std::trunc(edge / md * k)); };
  // Rows of the picture: left and right ramps.
  ForRowBlocks(hp - 2 * m, [&](int r0, int r1) {
    for (int r = r0 + m; r < r1 + m; ++r) {
      T* row = PicRow<T>(frame, r);
      const double left = std::trunc(row[m] / md * md);
      row[m] = T(left);
      for (int k = m - 1; k >= 1; --k)
        row[k] = ramp(left, k);
      const int last = wp - m - 1;
      const double right = std::trunc(row[last] / md * md);
      row[last] = T(right);
      for (int j = 1; j <= m - 1; ++j)
        row[last + j] = ramp(right, m - j);
    }
  });
  // Columns: top and bottom ramps, row by row for the cache.
  T* top = PicRow<T>(frame, m);
  T* bottom = PicRow<T>(frame, hp - m - 1);
  for (int x = 0; x < wp; ++x) {
    top[x] = T(std::trunc(top[x] / md * md));
    bottom[x] = T(std::trunc(bottom[x] / md * md));
  }
  ForRowBlocks(m, [&](int k0, int k1) {
    for (int k = k0; k < k1; ++k) {
      // Top: row k (0..m-1) gets trunc(e'/m * k); bottom: row hp-m-1+j gets
      // trunc(e'/m * (m - j)) for j = 1..m-1.
      T* rowTop = PicRow<T>(frame, k);
      for (int x = 0; x < wp; ++x)
        rowTop[x] = ramp(top[x], k);
      const int j = k;
      if (j >= 1) {
        T* rowBottom = PicRow<T>(frame, hp - m - 1 + j);
        for (int x = 0; x < wp; ++x)
          rowBottom[x] = ramp(bottom[x], m - j);
      }
    }
  });
}

// Running sums over a clipped window; 32-bit sums hold 81 samples of 16 bits.
template <class T, int R>
void BoxBlurT(SBxPicBuf& dst, const SBxPicBuf& src) {
  const int w = src.width, h = src.height;
  constexpr uint32_t kFull = (2 * R + 1) * (2 * R + 1);
  tbb::parallel_for(tbb::blocked_range<int>(0, h, 64), [&](const tbb::blocked_range<int>& range) {
    std::vector<uint32_t> col(size_t(w), 0);
    const int y0 = range.begin();
    for (int r = std::max(0, y0 - R); r <= std::min(h - 1, y0 + R); ++r) {
      const T* s = PicRow<const T>(src, r);
      for (int x = 0; x < w; ++x)
        col[size_t(x)] += s[x];
    }
    for (int y = y0; y < range.end(); ++y) {
      if (y > y0) {
        if (y + R < h) {
          const T* s = PicRow<const T>(src, y + R);
          for (int x = 0; x < w; ++x)
            col[size_t(x)] += s[x];
        }
        if (y - R - 1 >= 0) {
          const T* s = PicRow<const T>(src, y - R - 1);
          for (int x = 0; x < w; ++x)
            col[size_t(x)] -= s[x];
        }
      }
      const uint32_t rows = uint32_t(std::min(h - 1, y + R) - std::max(0, y - R) + 1);
      T* out = PicRow<T>(dst, y);
      uint32_t sum = 0;
      for (int x = 0; x < std::min(w, R); ++x)
        sum += col[size_t(x)];
      for (int x = 0; x < w; ++x) {
        if (x + R < w)
          sum += col[size_t(x + R)];
        if (x - R - 1 >= 0)
          sum -= col[size_t(x - R - 1)];
        const uint32_t cols = uint32_t(std::min(w - 1, x + R) - std::max(0, x - R) + 1);
        const uint32_t count = cols * rows;
        out[x] = T(count == kFull ? sum / kFull : sum / count);
      }
    }
  });
}

template <class T>
void FillFrameT(const FrameLayout& l, float* array, const SBxPicBuf& frame) {
  ForFrameRows(l, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      float* row = l.Row(array, y);
      int x = 0;
      if (y < frame.height) {
        const T* s = PicRow<const T>(frame, y);
        const int n = std::min(frame.width, l.nx);
        for (; x < n; ++x)
          row[x] = float(s[x]);
      }
      for (; x < l.nx; ++x)
        row[x] = 0.0f;
    }
  });
}

template <class T>
void ConvertFrameBackT(SBxPicBuf& tile,
                       const FrameLayout& l,
                       const float* array,
                       int left,
                       int top) {
  const double topValue = double((1u << (8 * sizeof(T))) - 1);
  ForRowBlocks(tile.height, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const float* row = l.Row(array, y + top) + left;
      T* out = PicRow<T>(tile, y);
      for (int x = 0; x < tile.width; ++x) {
        const double v = double(row[x]) + 0.5;
        out[x] = v >= topValue ? T(topValue) : (v > 0 ? T(v) : T(0));
      }
    }
  });
}

bool IsGreySamples(const SBxPicBuf& pic) {
  return pic.data && pic.comp == 1 && (pic.bpc == 8 || pic.bpc == 16);
}

}  // namespace

TileGrid ComputeTileGrid(int width, int height) {
  TileGrid g;
  if (width <= 0 || height <= 0)
    return g;
  g.nx = CeilDiv(width, kTileSize);
  g.ny = CeilDiv(height, kTileSize);
  g.tw = CeilDiv(width, g.nx);
  g.th = CeilDiv(height, g.ny);
  return g;
}

namespace {

// Tile (i, j) grown by `margin` on every side, clipped to the picture.
CBxRect<int> TileWithMargin(const TileGrid& g, int i, int j, int width, int height, int margin) {
  return {std::max(0, i * g.tw - margin), std::max(0, j * g.th - margin),
          std::min(width, (i + 1) * g.tw + margin), std::min(height, (j + 1) * g.th + margin)};
}

}  // namespace

CBxRect<int> TileReadRect(const TileGrid& g,
                          int i,
                          int j,
                          int width,
                          int height,
                          const TileMargins& margins) {
  return TileWithMargin(g, i, j, width, height, margins.read);
}

CBxRect<int> TileWriteRect(const TileGrid& g,
                           int i,
                           int j,
                           int width,
                           int height,
                           const TileMargins& margins) {
  return TileWithMargin(g, i, j, width, height, margins.write);
}

CBxRect<int> TileOwnRect(const TileGrid& g,
                         int i,
                         int j,
                         int width,
                         int height,
                         const TileMargins& margins) {
  CBxRect<int> own = TileWriteRect(g, i, j, width, height, margins);
  // The tile to the right overwrites the columns from its own left edge on, and the
  // next row of tiles (whichever column) the rows from its top edge on.
  if (i + 1 < g.nx)
    own.right = std::min(own.right, TileWriteRect(g, i + 1, j, width, height, margins).left);
  if (j + 1 < g.ny)
    own.bottom = std::min(own.bottom, TileWriteRect(g, i, j + 1, width, height, margins).top);
  own.right = std::max(own.right, own.left);
  own.bottom = std::max(own.bottom, own.top);
  return own;
}

int SmoothLengthAtLeast(int n, bool even) {
  int v = std::max(n, 1);
  while (!IsSmooth(v) || (even && v % 2 != 0))
    ++v;
  return v;
}

namespace {
int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n)
    p <<= 1;
  return p;
}
}  // namespace

FrameGeometry ComputeFrameGeometry(int w, int h, int pad) {
  FrameGeometry f;
  f.pad = pad;
  f.m = pad / 2;
  f.nx = SmoothLengthAtLeast(w + pad, true);
  f.ny = SmoothLengthAtLeast(h + pad);
  if (int64_t(f.nx) * f.ny < kMeasuredFrameElements) {
    // Frames this small get quick plans, and quick plans of lengths with factors 5 and
    // 7 run up to four times slower per element than powers of two on many threads
    // (measured: 500 x 500 against 512 x 512 on 16 threads). Such a frame keeps the
    // power of two unless the other length saves at least a quarter of it.
    auto choose = [](int smooth, int n, int least) {
      const int p = std::max(PowerOfTwoAtLeast(n), least);
      return 4 * int64_t(smooth) <= 3 * int64_t(p) ? smooth : p;
    };
    f.nx = choose(f.nx, w + pad, 2);
    f.ny = choose(f.ny, h + pad, 1);
  }
  return f;
}

int PsfReach(const SBxPicBuf& psf) {
  if (!psf.data || psf.bpc != 32 || psf.comp != 1 || psf.width <= 0 || psf.height <= 0)
    return 0;
  // The same rounded centroid as PlacePsf.
  double sum = 0, sumX = 0, sumY = 0;
  float largest = 0;
  for (int r = 0; r < psf.height; ++r) {
    const float* row = PicRow<const float>(psf, r);
    for (int c = 0; c < psf.width; ++c) {
      sum += row[c];
      sumX += double(row[c]) * c;
      sumY += double(row[c]) * r;
      largest = std::max(largest, std::fabs(row[c]));
    }
  }
  if (!(largest > 0))
    return 0;
  double cx = 0, cy = 0;
  if (sum > 0) {
    cx = sumX / sum;
    cy = sumY / sum;
  }
  const long cxi = long(std::trunc(cx + 0.5)), cyi = long(std::trunc(cy + 0.5));
  const float threshold = largest * kPsfSignificance;
  long reach = 0;
  for (int r = 0; r < psf.height; ++r) {
    const float* row = PicRow<const float>(psf, r);
    for (int c = 0; c < psf.width; ++c) {
      if (std::fabs(row[c]) >= threshold)
        reach = std::max({reach, std::labs(c - cxi), std::labs(r - cyi)});
    }
  }
  return int(std::min<long>(reach, 1 << 20));
}

FrameGeometry RunLayout::Frame(int i, int j) const {
  const CBxRect<int> r = Read(i, j);
  return ComputeFrameGeometry(r.right - r.left, r.bottom - r.top, pad);
}

RunLayout PlanRunLayout(int width, int height, const DeblurParams& params) {
  RunLayout l;
  l.width = width;
  l.height = height;
  l.grid = ComputeTileGrid(width, height);
  if (params.motionMode || params.ownPsf) {
    const int reach = PsfReach(params.psf);
    l.pad = 2 * (std::min(reach, kMaxPadReach) + kTaperWidth);
    l.margins.read = std::max(kReadMargin, kWriteMargin + 4 * std::min(reach, kMaxSeamReach));
  }
  return l;
}

void TaperBorders(SBxPicBuf& frame, int m) {
  if (!IsGreySamples(frame) || m <= 0 || frame.width < 2 * m + 1 || frame.height < 2 * m + 1)
    return;
  if (frame.bpc == 8) {
    TaperBordersT<uint8_t>(frame, m);
  } else {
    TaperBordersT<uint16_t>(frame, m);
  }
}

void BoxBlur(SBxPicBuf& destination, const SBxPicBuf& source, int window) {
  if (!IsGreySamples(source) || !IsGreySamples(destination) || source.bpc != destination.bpc ||
      source.width != destination.width || source.height != destination.height)
    return;
  const bool wide = window >= 9;
  if (source.bpc == 8) {
    wide ? BoxBlurT<uint8_t, 4>(destination, source) : BoxBlurT<uint8_t, 2>(destination, source);
  } else {
    wide ? BoxBlurT<uint16_t, 4>(destination, source) : BoxBlurT<uint16_t, 2>(destination, source);
  }
}

void CopyBorderBands(SBxPicBuf& destination, const SBxPicBuf& source, int b) {
  const int hp = source.height;
  const size_t sample = source.bpc / 8;
  const size_t rowBytes = size_t(source.width) * sample;
  const size_t band = std::min(size_t(std::max(b, 0)) * sample, rowBytes);
  for (int y = 0; y < hp; ++y) {
    const uint8_t* s = source.data + size_t(source.stride) * size_t(y);
    uint8_t* d = destination.data + size_t(destination.stride) * size_t(y);
    if (y < b || y >= hp - b + 1) {
      std::memcpy(d, s, rowBytes);
    } else {
      std::memcpy(d, s, band);
      std::memcpy(d + rowBytes - band, s + rowBytes - band, band);
    }
  }
}

void PlacePsf(const FrameLayout& l, float* array, const SBxPicBuf& psf) {
  FillArray(l, array, 0.0f);
  if (!psf.data || psf.bpc != 32 || psf.comp != 1)
    return;
  double sum = 0, sumX = 0, sumY = 0;
  for (int r = 0; r < psf.height; ++r) {
    const float* row = PicRow<const float>(psf, r);
    for (int c = 0; c < psf.width; ++c) {
      sum += row[c];
      sumX += double(row[c]) * c;
      sumY += double(row[c]) * r;
    }
  }
  double cx = 0, cy = 0;
  if (sum > 0) {
    cx = sumX / sum;
    cy = sumY / sum;
  }
  const int cxi = int(std::trunc(cx + 0.5)), cyi = int(std::trunc(cy + 0.5));
  auto wrap = [](long v, long n) { return int(((v % n) + n) % n); };
  for (int r = 0; r < psf.height; ++r) {
    const float* row = PicRow<const float>(psf, r);
    float* out = l.Row(array, wrap(long(l.ny) - cyi + r, l.ny));
    for (int c = 0; c < psf.width; ++c)
      out[wrap(long(l.nx) - cxi + c, l.nx)] += row[c];
  }
}

void FillFrame(const FrameLayout& l, float* array, const SBxPicBuf& frame) {
  if (frame.bpc == 8) {
    FillFrameT<uint8_t>(l, array, frame);
  } else {
    FillFrameT<uint16_t>(l, array, frame);
  }
}

void ConvertFrameBack(SBxPicBuf& tile,
                      const FrameLayout& l,
                      const float* array,
                      int left,
                      int top) {
  if (tile.bpc == 8) {
    ConvertFrameBackT<uint8_t>(tile, l, array, left, top);
  } else {
    ConvertFrameBackT<uint16_t>(tile, l, array, left, top);
  }
}

int FrameIterations(int method, int powerIndex) {
  return method == 1 ? 15 * (powerIndex + 1) : 7 * (powerIndex + 1);
}

int FrameArrayCount(int method) {
  return method == 1 ? 4 : 7;  // the frame and the method's work arrays
}

uint64_t FrameStepBytes(int w, int h, const FrameGeometry& f, uint32_t bpc, int method) {
  const uint64_t framePic = uint64_t(w + f.pad) * uint64_t(h + f.pad) * (bpc / 8);
  const uint64_t arrays = uint64_t(FrameArrayCount(method)) * FrameArrayBytes(f.nx, f.ny);
  // While the arrays are filled the padded frame is still held; before that, the frame
  // and its blurred copy.
  return std::max(arrays + framePic, 2 * framePic);
}

bool FrameWorkspace::Reserve(int count, size_t floats) {
  if (int(arrays_.size()) >= count && capacity_ >= floats)
    return true;
  arrays_.clear();  // release before allocating more, to keep the peak down
  capacity_ = 0;
  for (int i = 0; i < count; ++i) {
    arrays_.emplace_back(floats);
    if (!arrays_.back()) {
      arrays_.clear();
      return false;
    }
  }
  capacity_ = floats;
  return true;
}

uint8_t DeblurTile(SBxPicBuf& output,
                   const SBxPicBuf& input,
                   const FrameGeometry& geo,
                   const FrameShared& shared,
                   FrameWorkspace& workspace) {
  if (!IsGreySamples(input) || input.width < kMinTileSide || input.height < kMinTileSide)
    return kDeblurRefused;
  if (!shared.transform || !shared.spectrum)
    return kDeblurRefused;
  const int w = input.width, h = input.height;
  const int method = deblurParams.method == 1 ? 1 : 0;

  ScopedPic frame;
  if (!CBxPicBufAPI::ReinitHeap(frame.pic, w + geo.pad, h + geo.pad, 1, input.bpc))
    return kDeblurRefused;
  if (!AbortRequested()) {
    CBxPicBufAPI::Zero(frame.pic);
    CBxPicBufAPI::CopyRect(frame.pic, input, {geo.m, geo.m}, {0, 0}, {w, h});
    TaperBorders(frame.pic, geo.m);
    ScopedPic blurred;
    if (!CBxPicBufAPI::ReinitHeap(blurred.pic, frame.pic))
      return kDeblurRefused;
    BoxBlur(blurred.pic, frame.pic, 5);
    CopyBorderBands(frame.pic, blurred.pic, geo.m);
    BoxBlur(blurred.pic, frame.pic, 9);
    CopyBorderBands(frame.pic, blurred.pic, geo.pad / 4);
  }

  const FrameLayout layout = MakeFrameLayout(geo.nx, geo.ny);
  if (!workspace.Reserve(FrameArrayCount(method), layout.Count()))
    return kDeblurRefused;
  auto array = [&](int i) { return workspace.Array(i); };
  float* x = array(0);
  if (!AbortRequested())
    FillFrame(layout, x, frame.pic);
  CBxPicBufAPI::DoneHeap(frame.pic);

  const SpectralTransform& transform = shared.transform;
  const int iterations = FrameIterations(method, deblurParams.powerIndex);
  uint8_t result;
  if (method == 1) {
    SmoothingArrays work{array(1), nullptr, array(2), array(3), h + geo.pad};
    work.spectrum = shared.spectrum;
    work.psfSum = shared.psfSum;
    result = DeconvolveSmoothing(x, nullptr, transform, iterations,
                                 SmoothingWeight(deblurParams.noiseIndex), work);
  } else {
    ProgressiveArrays work{array(1), nullptr,  array(2),    array(3),   array(4),
                           array(5), array(6), w + geo.pad, h + geo.pad};
    work.spectrum = shared.spectrum;
    work.psfSum = shared.psfSum;
    result = DeconvolveProgressive(x, nullptr, transform, iterations, work);
  }
  if (result != kDeblurDone || AbortRequested())
    return kDeblurAborted;
  ConvertFrameBack(output, layout, x, geo.m, geo.m);
  return kDeblurDone;
}

// Measuring the plans of a frame size takes about as long as 40 of its transforms per
// thread, and the measured plans then run up to twice as fast. They are measured once
// per size and thread count and kept (in the plan cache and in the remembered plans
// that the program and the command-line tool save after a run), so every full run
// uses them. Frames below a million elements (previews, small pictures) take quick
// plans unless measured ones are at hand: their runs are interactive.
PlanEffort ChoosePlanEffort(const RunLayout& layout) {
  for (int j = 0; j < layout.grid.ny; ++j) {
    for (int i = 0; i < layout.grid.nx; ++i) {
      const FrameGeometry f = layout.Frame(i, j);
      if (int64_t(f.nx) * f.ny >= kMeasuredFrameElements)
        return PlanEffort::kMeasured;
    }
  }
  return PlanEffort::kQuick;
}

namespace {

std::atomic<int> tileSlotLimit{0};

}  // namespace

void SetTileSlotLimit(int slots) {
  tileSlotLimit = std::max(slots, 0);
}

uint64_t FramesInFlightBudget() {
  return std::min(AvailableMemoryBytes(), kFramesInFlightBytes);
}

TileConcurrency ChooseTileConcurrency(const RunLayout& layout, uint32_t bpc, uint64_t memoryBytes) {
  const int threads = std::max(1, SpectralThreads());
  const int tiles = layout.Tiles();
  TileConcurrency c{1, threads};
  if (tiles <= 1 || threads < 2)
    return c;
  // The largest frame of the run, with its two tile pictures.
  const int method = deblurParams.method == 1 ? 1 : 0;
  uint64_t perFrame = 0;
  for (int j = 0; j < layout.grid.ny; ++j) {
    for (int i = 0; i < layout.grid.nx; ++i) {
      const CBxRect<int> r = layout.Read(i, j);
      const int w = r.right - r.left, h = r.bottom - r.top;
      const uint64_t tilePics = 2 * uint64_t(w) * uint64_t(h) * (bpc / 8);
      perFrame =
          std::max(perFrame, tilePics + FrameStepBytes(w, h, layout.Frame(i, j), bpc, method));
    }
  }
  int slots = threads >= 4 ? threads / 2 : threads;  // two threads a frame at least
  slots = std::min(slots, tiles);
  if (perFrame > 0)
    slots = int(std::min<uint64_t>(uint64_t(slots), std::max<uint64_t>(1, memoryBytes / perFrame)));
  if (const int limit = tileSlotLimit.load(); limit > 0)
    slots = std::min(slots, limit);
  slots = std::max(slots, 1);
  // As few rounds of tiles as these slots allow, with the slots shared out evenly.
  const int rounds = (tiles + slots - 1) / slots;
  slots = (tiles + rounds - 1) / rounds;
  c.slots = slots;
  c.threads = std::max(1, threads / slots);
  return c;
}

// ---- Progress of frames on other threads --------------------------------------------

thread_local bool progressDeferred = false;
std::atomic<int> deferredProgressSteps{0};

void DeliverDeferredProgress() {
  int steps = deferredProgressSteps.exchange(0, std::memory_order_relaxed);
  if (DeblurProgress* progress = deblurParams.progress) {
    for (; steps > 0; --steps)
      progress->Step();
  }
}

namespace {
struct DeferProgressScope {
  bool previous = progressDeferred;
  explicit DeferProgressScope(bool defer) { progressDeferred = defer; }
  ~DeferProgressScope() { progressDeferred = previous; }
};
}  // namespace

void ForIndicesInSlots(int count,
                       const TileConcurrency& concurrency,
                       const std::function<bool(int slot, int index)>& body,
                       const std::function<void()>& idle) {
  const int slots = std::max(1, std::min(concurrency.slots, count));
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  // Each slot takes the next index until none is left: indices start in order, and a
  // slot whose frame ends early takes the next one.
  auto runSlot = [&](int slot) {
    while (!stop.load()) {
      const int index = next.fetch_add(1);
      if (index >= count)
        break;
      if (!body(slot, index)) {
        stop = true;
        break;
      }
    }
  };
  if (slots == 1) {
    runSlot(0);
    return;
  }
  std::vector<std::unique_ptr<tbb::task_arena>> arenas;
  arenas.reserve(size_t(slots));
  for (int s = 0; s < slots; ++s)
    arenas.push_back(std::make_unique<tbb::task_arena>(concurrency.threads, 1));
  std::mutex mutex;
  std::condition_variable finished;
  // A slot runs on whichever thread starts its task first; the caller claims the slots
  // that no thread has started by the time its own is done (their indices are all
  // taken by then), so the run ends even when no worker thread is free or can start.
  std::vector<std::atomic<bool>> claimed(static_cast<size_t>(slots));
  int running = 0;  // slots being run by other tasks, under `mutex`
  const std::thread::id caller = std::this_thread::get_id();
  tbb::task_group group;
  for (int s = 1; s < slots; ++s) {
    group.run([&, s] {
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++running;
      }
      struct Done {
        std::mutex& m;
        std::condition_variable& cv;
        int& running;
        ~Done() {
          std::lock_guard<std::mutex> lock(m);
          --running;
          cv.notify_all();
        }
      } done{mutex, finished, running};
      if (claimed[size_t(s)].exchange(true))
        return;
      // The caller's thread may pick up a slot while it waits; its steps go straight on.
      DeferProgressScope defer(std::this_thread::get_id() != caller);
      arenas[size_t(s)]->execute([&] { runSlot(s); });
    });
  }
  try {
    arenas[0]->execute([&] { runSlot(0); });
  } catch (...) {
    stop = true;
    for (auto& c : claimed)
      c = true;
    try {
      group.wait();
    } catch (...) {
    }
    throw;
  }
  for (auto& c : claimed)
    c = true;
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      lock.unlock();
      idle();
      lock.lock();
      finished.wait_for(lock, std::chrono::milliseconds(10), [&] { return running == 0; });
    }
  }
  group.wait();
  idle();
}

namespace {
// The frame arrays of small frames (previews) are kept from one run to the next, so
// that a preview does not fault in fresh memory; larger ones are released after a run.
std::mutex keptMutex;
FrameWorkspace keptWorkspace;
constexpr size_t kKeptFloats = size_t(1030) * 1024;  // up to 1024 x 1024 frames

struct WorkspaceLease {
  std::unique_lock<std::mutex> lock{keptMutex, std::try_to_lock};
  FrameWorkspace local;
  FrameWorkspace& Get() { return lock.owns_lock() ? keptWorkspace : local; }
  ~WorkspaceLease() {
    if (lock.owns_lock() && keptWorkspace.Capacity() > kKeptFloats)
      keptWorkspace.Release();
  }
};

// The transforms and PSF spectrum of one frame size.
struct SizeShared {
  FrameArray spectrum;
  FrameShared shared;
};

// Plans the transforms of every frame size of the run (before any frame starts, so
// that a measurement has the machine to itself) and computes the PSF's spectrum for
// each. False when a size cannot be planned or memory runs out.
bool PrepareFrameSizes(const RunLayout& layout,
                       PlanEffort effort,
                       int threads,
                       std::map<std::pair<int, int>, SizeShared>* sizes) {
  for (int j = 0; j < layout.grid.ny; ++j) {
    for (int i = 0; i < layout.grid.nx; ++i) {
      const FrameGeometry f = layout.Frame(i, j);
      const std::pair<int, int> key{f.nx, f.ny};
      if (sizes->count(key))
        continue;
      // Measuring a size's plans takes up to a few seconds: Abort is heeded between
      // sizes.
      if (AbortRequested())
        return false;
      SizeShared& s = (*sizes)[key];
      s.shared.transform = GetSpectralTransform(f.nx, f.ny, effort, threads);
      if (!s.shared.transform)
        return false;
      // Every tile of this size has the same content height (the read rectangles of
      // a row of tiles have the same height), except the picture's last row of tiles.
      const CBxRect<int> r = layout.Read(i, j);
      PrepareContentRows(s.shared.transform, r.bottom - r.top + f.pad);
      s.spectrum = FrameArray(s.shared.transform.layout);
      if (!s.spectrum)
        return false;
      if (!AbortRequested()) {
        const FrameLayout& l = s.shared.transform.layout;
        PlacePsf(l, s.spectrum.get(), deblurParams.psf);
        s.shared.psfSum = SumArray(l, s.spectrum.get());
        ForwardFft(s.shared.transform, s.spectrum.get());
      }
      s.shared.spectrum = s.spectrum.get();
    }
  }
  return true;
}

}  // namespace

uint8_t DeblurTiles(SBxPicBuf& destination, const SBxPicBuf& source) {
  const int width = source.width, height = source.height;
  const RunLayout layout = PlanRunLayout(width, height, deblurParams);
  const TileGrid& grid = layout.grid;
  if (layout.Tiles() <= 0)
    return kDeblurDone;
  const TileConcurrency concurrency =
      ChooseTileConcurrency(layout, source.bpc, FramesInFlightBudget());
  std::map<std::pair<int, int>, SizeShared> sizes;
  const bool prepared =
      PrepareFrameSizes(layout, ChoosePlanEffort(layout), concurrency.threads, &sizes);
  if (!prepared && AbortRequested())
    return kDeblurAborted;

  WorkspaceLease lease;
  std::vector<FrameWorkspace> slotWorkspaces(size_t(std::max(concurrency.slots, 1)));
  auto workspaceOf = [&](int slot) -> FrameWorkspace& {
    return concurrency.slots == 1 ? lease.Get() : slotWorkspaces[size_t(slot)];
  };

  std::atomic<bool> refused{false}, aborted{false};
  auto processTile = [&](int slot, int index) {
    const int i = index % grid.nx, j = index / grid.nx;
    const CBxRect<int> read = layout.Read(i, j);
    const CBxRect<int> own = layout.Own(i, j);
    const CBxPoint<int> ownAt{own.left, own.top};
    const CBxSize<int> ownSize{own.right - own.left, own.bottom - own.top};
    ScopedPic in, out;
    if (!prepared ||
        !CBxPicBufAPI::ReinitHeap(in.pic, read.right - read.left, read.bottom - read.top,
                                  source.comp, source.bpc) ||
        !CBxPicBufAPI::ReinitHeap(out.pic, in.pic)) {
      // Without tile pictures the block is pasted unprocessed.
      CBxPicBufAPI::CopyRect(destination, source, ownAt, ownAt, ownSize);
      refused = true;
      return !AbortRequested();
    }
    CBxPicBufAPI::Copy(in.pic, source, read);
    const FrameGeometry geo = layout.Frame(i, j);
    const FrameShared& shared = sizes.at({geo.nx, geo.ny}).shared;
    const uint8_t result = DeblurTile(out.pic, in.pic, geo, shared, workspaceOf(slot));
    if (result == kDeblurAborted) {
      aborted = true;
      return false;
    }
    if (result != kDeblurDone) {
      CBxPicBufAPI::Copy(out.pic, in.pic);
      refused = true;
    }
    CBxPicBufAPI::CopyRect(destination, out.pic, ownAt, {own.left - read.left, own.top - read.top},
                           ownSize);
    return true;
  };
  deferredProgressSteps = 0;
  ForIndicesInSlots(layout.Tiles(), concurrency, processTile, DeliverDeferredProgress);
  if (aborted)
    return kDeblurAborted;
  return refused ? kDeblurRefused : kDeblurDone;
}
