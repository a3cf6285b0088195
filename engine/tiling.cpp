#include "engine/tiling.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/engine_progress.h"
#include "engine/parallel_rows.h"
#include "engine/progressive.h"
#include "engine/smoothing.h"

namespace {

template <class T>
T* PicRow(const SBxPicBuf& buf, int y) {
  return reinterpret_cast<T*>(buf.data + size_t(buf.stride) * size_t(y));
}

int CeilDiv(int a, int b) {
  return int(std::ceil(double(a) / double(b)));
}

// Smallest power of two not below n (n >= 1).
int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n)
    p <<= 1;
  return p;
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

CBxRect<int> TileReadRect(const TileGrid& g, int i, int j, int width, int height) {
  return {std::max(0, i * g.tw - kReadMargin), std::max(0, j * g.th - kReadMargin),
          std::min(width, (i + 1) * g.tw + kReadMargin),
          std::min(height, (j + 1) * g.th + kReadMargin)};
}

CBxRect<int> TileWriteRect(const TileGrid& g, int i, int j, int width, int height) {
  return {std::max(0, i * g.tw - kWriteMargin), std::max(0, j * g.th - kWriteMargin),
          std::min(width, (i + 1) * g.tw + kWriteMargin),
          std::min(height, (j + 1) * g.th + kWriteMargin)};
}

FrameGeometry ComputeFrameGeometry(int w, int h, bool largePad) {
  FrameGeometry f;
  f.pad = largePad ? 1000 : 200;
  f.m = f.pad / 2;
  f.nx = PowerOfTwoAtLeast(w + f.pad);
  f.ny = PowerOfTwoAtLeast(h + f.pad);
  return f;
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
      out[wrap(long(l.nx) - cxi + c, l.nx)] = row[c];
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

namespace {
int FrameArrayCount(int method) {
  return method == 1 ? 6 : 9;  // frame, PSF and the method's work arrays
}
}  // namespace

uint64_t FrameStepBytes(int w, int h, uint32_t bpc, bool largePad, int method) {
  const FrameGeometry f = ComputeFrameGeometry(w, h, largePad);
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
                   PlanEffort effort,
                   FrameWorkspace& workspace) {
  if (!IsGreySamples(input) || input.width < kMinTileSide || input.height < kMinTileSide)
    return kDeblurRefused;
  const int w = input.width, h = input.height;
  const bool largePad = deblurParams.motionMode || deblurParams.ownPsf;
  const FrameGeometry geo = ComputeFrameGeometry(w, h, largePad);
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
  float* p = array(1);
  if (!AbortRequested()) {
    PlacePsf(layout, p, deblurParams.psf);
    FillFrame(layout, x, frame.pic);
  }
  CBxPicBufAPI::DoneHeap(frame.pic);

  const SpectralTransform transform = GetSpectralTransform(geo.nx, geo.ny, effort);
  if (!transform)
    return kDeblurRefused;
  PrepareContentRows(transform, h + geo.pad);

  const int iterations = FrameIterations(method, deblurParams.powerIndex);
  uint8_t result;
  if (method == 1) {
    const SmoothingArrays work{array(2), array(3), array(4), array(5), h + geo.pad};
    result = DeconvolveSmoothing(x, p, transform, iterations,
                                 SmoothingWeight(deblurParams.noiseIndex), work);
  } else {
    const ProgressiveArrays work{array(2), array(3), array(4),    array(5),   array(6),
                                 array(7), array(8), w + geo.pad, h + geo.pad};
    result = DeconvolveProgressive(x, p, transform, iterations, work);
  }
  if (result != kDeblurDone || AbortRequested())
    return kDeblurAborted;
  ConvertFrameBack(output, layout, x, geo.m, geo.m);
  return kDeblurDone;
}

// Measuring a plan costs about as much as 40 transforms per thread and makes the
// transforms up to three times faster; it pays for itself within the run from about
// 60 transforms per thread on. Remembered or cached measured plans are used anyway.
PlanEffort ChoosePlanEffort(int width, int height) {
  const TileGrid grid = ComputeTileGrid(width, height);
  const int iterations = FrameIterations(deblurParams.method == 1 ? 1 : 0, deblurParams.powerIndex);
  const int64_t transforms = int64_t(grid.nx) * grid.ny * (1 + 4 * iterations);
  return transforms >= 60 * int64_t(SpectralThreads()) ? PlanEffort::kMeasured : PlanEffort::kQuick;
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
}  // namespace

uint8_t DeblurTiles(SBxPicBuf& destination, const SBxPicBuf& source) {
  const int width = source.width, height = source.height;
  const TileGrid grid = ComputeTileGrid(width, height);
  const PlanEffort effort = ChoosePlanEffort(width, height);
  WorkspaceLease lease;
  FrameWorkspace& workspace = lease.Get();
  bool refused = false;
  for (int j = 0; j < grid.ny; ++j) {
    for (int i = 0; i < grid.nx; ++i) {
      const CBxRect<int> read = TileReadRect(grid, i, j, width, height);
      const CBxRect<int> write = TileWriteRect(grid, i, j, width, height);
      ScopedPic in, out;
      if (!CBxPicBufAPI::ReinitHeap(in.pic, read.right - read.left, read.bottom - read.top,
                                    source.comp, source.bpc) ||
          !CBxPicBufAPI::ReinitHeap(out.pic, in.pic)) {
        // Without tile pictures the block is pasted unprocessed.
        CBxPicBufAPI::CopyRect(destination, source, {write.left, write.top},
                               {write.left, write.top},
                               {write.right - write.left, write.bottom - write.top});
        refused = true;
        continue;
      }
      CBxPicBufAPI::Copy(in.pic, source, read);
      const uint8_t result = DeblurTile(out.pic, in.pic, effort, workspace);
      if (result == kDeblurAborted)
        return kDeblurAborted;
      if (result != kDeblurDone) {
        CBxPicBufAPI::Copy(out.pic, in.pic);
        refused = true;
      }
      CBxPicBufAPI::CopyRect(destination, out.pic, {write.left, write.top},
                             {write.left - read.left, write.top - read.top},
                             {write.right - write.left, write.bottom - write.top});
    }
  }
  return refused ? kDeblurRefused : kDeblurDone;
}
