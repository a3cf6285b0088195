/*
 * Pixel work for picture buffers: heap storage, block copies and fills, moving single components,
 * colour and depth conversion, and drawing a scaled view by nearest, bilinear or bicubic sampling.
 * The copies, conversions and transforms first check their records with HasPixels and refuse a
 * mismatch before any pixel is written, so the row helpers below do no checks of their own. Heavy
 * loops go through ForRows, which may run blocks of rows on several threads. The transforms share
 * PrepareTransform, which turns a CBxPicMap into fixed-point axes and the destination block to
 * fill. A record must have passed Init before ReinitHeap or DoneHeap sees it, because both free
 * the pointer it holds.
 */
#include "picture/picbuf.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

uint32_t SampleBytes(const SBxPicBuf& buf) {
  return buf.bpc / 8;
}

// Length of a packed row without padding. The stride may be larger, so stepping from row to row
// goes through Row and not through this value.
uint32_t RowBytes(const SBxPicBuf& buf) {
  return uint32_t(buf.width) * buf.comp * SampleBytes(buf);
}

// The gate for nearly every operation below. It looks at the fields alone and not at byteSize, so
// whoever fills in a record by hand vouches that stride * height bytes really are there.
bool HasPixels(const SBxPicBuf& buf) {
  return buf.data && buf.width > 0 && buf.height > 0 && buf.comp > 0 &&
         (buf.bpc == 8 || buf.bpc == 16 || buf.bpc == 32) && buf.stride >= RowBytes(buf);
}

// Compares components and depth but not size; callers that need equal sizes test width and height
// themselves.
bool SameFormat(const SBxPicBuf& a, const SBxPicBuf& b) {
  return a.comp == b.comp && a.bpc == b.bpc;
}

// Start of row y, with no bounds check. The product is taken in size_t because the offset would be
// formed in 32 bits otherwise. A const record still gives writable rows, so readers ask for a
// const T.
template <class T>
T* Row(const SBxPicBuf& buf, int y) {
  return reinterpret_cast<T*>(buf.data + size_t(buf.stride) * size_t(y));
}

// Runs body(firstRow, endRow) over [0, rows), spread over threads when the work is
// large enough to pay for it.
template <class Body>
void ForRows(int rows, size_t samplesPerRow, const Body& body) {
  // 262144 samples: a one-component picture of 512 x 512 just reaches it and is spread over
  // threads, while 295 x 295 with 3 components (261075) runs in the calling thread.
  constexpr size_t kParallelSamples = 1 << 18;
  if (size_t(rows) * samplesPerRow < kParallelSamples || rows < 2) {
    body(0, rows);
    return;
  }
  // Keeps a block worth about 16384 samples so that scheduling does not outweigh the work: rows of
  // 1920 x 3 = 5760 samples give a grain of 2 rows. The body may run at the same time on separate
  // row ranges, so it must write nothing but its own rows.
  const int grain = std::max<int>(1, int(16384 / std::max<size_t>(1, samplesPerRow)));
  tbb::parallel_for(tbb::blocked_range<int>(0, rows, grain),
                    [&](const tbb::blocked_range<int>& r) { body(r.begin(), r.end()); });
}

// Byte-wise copy of a block whose bounds are already valid in both pictures. Within
// one picture a block moved downwards is copied from the bottom row up, so that no
// source row is overwritten before it is read.
void CopyBlock(SBxPicBuf& dst, const SBxPicBuf& src, int dx, int dy, int sx, int sy, int w, int h) {
  const size_t pixelBytes = size_t(src.comp) * SampleBytes(src);
  const size_t bytes = pixelBytes * size_t(w);
  // The two records count as one picture when their data pointers are equal. Moving down by one
  // row from the top would copy row 0 over row 1 and then spread it over the rest.
  const bool upwards = dst.data == src.data && dy > sy;
  for (int i = 0; i < h; ++i) {
    const int y = upwards ? h - 1 - i : i;
    // memmove and not memcpy, because a sideways move within one picture (dy equal to sy) overlaps
    // inside the row itself.
    std::memmove(Row<uint8_t>(dst, dy + y) + pixelBytes * dx,
                 Row<uint8_t>(src, sy + y) + pixelBytes * sx, bytes);
  }
}

// Luminance and chroma of BT.601 with full-range chroma centred on 128 (32768): an
// integer, so that grey has chroma that no rounding moves. Each of Y, U, V is rounded
// once; the inverse's error before its own rounding stays below 1.5 steps, so the
// colours come back within one step (the brightest blues and reds lose the half step
// above the range that their chroma would need).
constexpr float kRed = 0.299f, kGreen = 0.587f, kBlue = 0.114f;
// B - Y reaches at most 0.886 of full range, so this factor (about 0.564) brings U to half the
// range on each side of the centre. Pure blue in 8 bits has Y = 29.07 and U = 225.93 * 0.564 + 128
// = 255.5, which is clamped to 255.
constexpr float kUScale = 0.5f / (1.0f - kBlue);  // (B - Y) to U
constexpr float kVScale = 0.5f / (1.0f - kRed);   // (R - Y) to V

// Clamps before adding the half, so the truncating cast rounds to nearest and cannot pass the top:
// 255 + 0.5 still becomes 255. Negative values are already 0 by then, where truncation would
// otherwise round them the wrong way.
template <class T>
T RoundClamp(float v, float maxValue) {
  v = std::min(std::max(v, 0.0f), maxValue);
  return T(v + 0.5f);
}

template <class T>
float ChromaCentre() {
  return float(1u << (8 * sizeof(T) - 1));
}

// Pixels are stored blue, green, red and come out as Y, U, V. All three samples are read into
// locals before the first write, so dst may be src itself.
template <class T>
void RgbToYuvRows(SBxPicBuf& dst, const SBxPicBuf& src, int y0, int y1) {
  const float maxValue = float((1u << (8 * sizeof(T))) - 1);
  const float half = ChromaCentre<T>();
  for (int y = y0; y < y1; ++y) {
    const T* s = Row<const T>(src, y);
    T* d = Row<T>(dst, y);
    for (int x = 0; x < src.width; ++x, s += 3, d += 3) {
      const float b = s[0], g = s[1], r = s[2];
      const float lum = kRed * r + kGreen * g + kBlue * b;
      d[0] = RoundClamp<T>(lum, maxValue);
      d[1] = RoundClamp<T>((b - lum) * kUScale + half, maxValue);
      d[2] = RoundClamp<T>((r - lum) * kVScale + half, maxValue);
    }
  }
}

// Undoes RgbToYuvRows: blue and red come from their chroma, then green is solved from the
// luminance equation using the unrounded blue and red. Pure blue was stored as 29, 255, 107; it
// gives b = 254.04, r = -0.44 and g = 0.29, so it returns as 254, 0, 0.
template <class T>
void YuvToRgbRows(SBxPicBuf& dst, const SBxPicBuf& src, int y0, int y1) {
  const float maxValue = float((1u << (8 * sizeof(T))) - 1);
  const float half = ChromaCentre<T>();
  for (int y = y0; y < y1; ++y) {
    const T* s = Row<const T>(src, y);
    T* d = Row<T>(dst, y);
    for (int x = 0; x < src.width; ++x, s += 3, d += 3) {
      const float lum = s[0];
      const float b = lum + (float(s[1]) - half) / kUScale;
      const float r = lum + (float(s[2]) - half) / kVScale;
      const float g = (lum - kRed * r - kBlue * b) / kGreen;
      d[0] = RoundClamp<T>(b, maxValue);
      d[1] = RoundClamp<T>(g, maxValue);
      d[2] = RoundClamp<T>(r, maxValue);
    }
  }
}

// Adds the same difference to blue, green and red, which keeps the distances between them except
// where a sample hits the end of the range. With before 100 and after 110, the pixel 250, 20, 30
// becomes 255, 30, 40. The subtraction is done in int because a darker result gives a negative
// change.
template <class T>
void LuminanceChangeRows(SBxPicBuf& dst,
                         const SBxPicBuf& src,
                         const SBxPicBuf& before,
                         const SBxPicBuf& after,
                         int y0,
                         int y1) {
  const int maxValue = int((1u << (8 * sizeof(T))) - 1);
  for (int y = y0; y < y1; ++y) {
    const T* s = Row<const T>(src, y);
    const T* b = Row<const T>(before, y);
    const T* a = Row<const T>(after, y);
    T* d = Row<T>(dst, y);
    for (int x = 0; x < src.width; ++x, s += 3, d += 3) {
      const int change = int(a[x]) - int(b[x]);
      for (int c = 0; c < 3; ++c)
        d[c] = T(std::min(std::max(int(s[c]) + change, 0), maxValue));
    }
  }
}

// Reads sample c of pixel x of row `row` as a value in 0..1 (float pictures are
// taken as 0..1 and clamped).
float UnitSample(const uint8_t* row, uint32_t bpc, size_t index) {
  switch (bpc) {
    case 8:
      return row[index] * (1.0f / 255.0f);
    case 16:
      return reinterpret_cast<const uint16_t*>(row)[index] * (1.0f / 65535.0f);
    default:
      return std::min(std::max(reinterpret_cast<const float*>(row)[index], 0.0f), 1.0f);
  }
}

// Integer sample of `bpc` bits (8 or 16) from an integer sample of `fromBpc` bits.
uint32_t Rescale(uint32_t v, uint32_t fromBpc, uint32_t toBpc) {
  // Values pass between 8 and 16 bits here. Since 65535 is exactly 255 * 257, widening and
  // narrowing again loses nothing: 128 becomes 32896 and comes back as 128.
  if (fromBpc == toBpc)
    return v;
  if (fromBpc == 8)
    return v * 257u;                    // 255 -> 65535 exactly
  return (v * 255u + 32767u) / 65535u;  // rounded, 65535 -> 255
}

// ---- Geometric transforms -------------------------------------------------------------

// 32.32 fixed-point source positions of pixel centres along one axis:
// position(i) = first + i * step, in source pixel units.
constexpr int kFracBits = 32;
// One source pixel in fixed-point units, 2 to the power of 32.
constexpr double kFixedOne = 4294967296.0;

// Source pixel k covers positions k up to but not including k + 1, so shifting a position right by
// kFracBits gives the pixel that contains it. The shift rounds down for negative positions too,
// which the edge handling below relies on.
struct AxisMap {
  int64_t first;  // source position of destination pixel 0's centre
  int64_t step;   // source distance between neighbouring destination pixels
};

AxisMap MakeAxis(double dstOrigin, double srcOrigin, double scale) {
  const double firstCentre = srcOrigin + (0.5 - dstOrigin) / scale;
  return AxisMap{int64_t(std::llround(firstCentre * kFixedOne)),
                 int64_t(std::llround(kFixedOne / scale))};
}

// Destination indices [begin, end) within [0, dstCount) whose centre position lies in
// [0, srcCount). The estimate from doubles is corrected against the exact fixed-point
// positions that the inner loops use.
void InsideRange(const AxisMap& axis, int dstCount, int srcCount, int* begin, int* end) {
  // Needs a positive step. With first = -1.25, step = 0.5 and 4 source pixels, lo is ceil(2.5) = 3
  // and hi is ceil(10.5) = 11: pixel 3 sits at 0.25 and pixel 10 at 3.75, while 2 and 11 fall
  // outside.
  const int64_t limit = int64_t(srcCount) << kFracBits;
  auto pos = [&](int64_t i) { return axis.first + i * axis.step; };
  double lo = std::ceil(-double(axis.first) / double(axis.step));
  double hi = std::ceil((double(limit) - double(axis.first)) / double(axis.step));
  int64_t b = int64_t(std::min(std::max(lo, 0.0), double(dstCount)));
  int64_t e = int64_t(std::min(std::max(hi, 0.0), double(dstCount)));
  // Positions grow with i, so each loop walks to the exact border from an estimate that double
  // rounding may have put slightly off. Being wrong by one here would let the nearest transform
  // read outside the source.
  while (b > 0 && pos(b - 1) >= 0)
    --b;
  while (b < dstCount && pos(b) < 0)
    ++b;
  while (e < dstCount && pos(e) < limit)
    ++e;
  while (e > b && pos(e - 1) >= limit)
    --e;
  if (e < b)
    e = b;
  *begin = int(b);
  *end = int(e);
}

// Within the block x0..x1, y0..y1 (ends excluded) every pixel centre lies inside the source. The
// transforms leave destination pixels outside it as they were, so any background is up to the
// caller.
struct TransformSetup {
  AxisMap ax, ay;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // destination block that receives samples
};

// Returns false when the pictures or the map cannot be used. A source that lies wholly out of view
// is not a failure: the result is true with an empty block, which callers must test for before
// sizing their column tables.
bool PrepareTransform(const SBxPicBuf& dst,
                      const SBxPicBuf& src,
                      const CBxPicMap& map,
                      TransformSetup* t) {
  if (!HasPixels(dst) || !HasPixels(src) || !SameFormat(dst, src) || src.bpc != 8)
    return false;
  // Written as a negated comparison so that a NaN scale is refused as well as zero and negative
  // ones.
  if (!(map.scale > 0) || !std::isfinite(map.scale))
    return false;
  // The fixed-point positions of every destination pixel must fit in 64 bits; maps
  // beyond that (zooms below 1/10000 or offsets of billions of pixels) are refused.
  auto fits = [](double dstOrigin, double srcOrigin, double scale, int count) {
    // The limit of 4e18 stays well below the 9.2e18 that int64_t holds. In source pixels, the
    // distance to the first centre plus the length covered must stay under about 931 million.
    const double first = std::fabs(srcOrigin + (0.5 - dstOrigin) / scale);
    return std::isfinite(first) && (first + double(count) / scale) * kFixedOne < 4e18;
  };
  if (!fits(map.dstX, map.srcX, map.scale, dst.width) ||
      !fits(map.dstY, map.srcY, map.scale, dst.height))
    return false;
  t->ax = MakeAxis(map.dstX, map.srcX, map.scale);
  t->ay = MakeAxis(map.dstY, map.srcY, map.scale);
  // A scale above 2 to the power of 33 rounds the step to 0, and InsideRange divides by the step.
  if (t->ax.step <= 0 || t->ay.step <= 0)
    return false;
  InsideRange(t->ax, dst.width, src.width, &t->x0, &t->x1);
  InsideRange(t->ay, dst.height, src.height, &t->y0, &t->y1);
  return true;
}

// kComp fixes the component count at compile time so the inner loop has a constant length; 0 means
// that the count comes from comp. srcCol starts at destination column t.x0 and holds sample
// offsets, already multiplied by the component count.
template <int kComp>
void NearestRows(SBxPicBuf& dst,
                 const SBxPicBuf& src,
                 const TransformSetup& t,
                 const std::vector<int>& srcCol,
                 int comp,
                 int r0,
                 int r1) {
  const int n = kComp > 0 ? kComp : comp;
  for (int dy = r0; dy < r1; ++dy) {
    // Needs no clamping: dy lies in the block that InsideRange tested with this same integer
    // formula.
    const int sy = int((t.ay.first + int64_t(dy) * t.ay.step) >> kFracBits);
    const uint8_t* s = Row<const uint8_t>(src, sy);
    uint8_t* d = Row<uint8_t>(dst, dy) + size_t(t.x0) * n;
    for (int i = 0; i < t.x1 - t.x0; ++i, d += n) {
      const uint8_t* p = s + srcCol[i];
      for (int c = 0; c < n; ++c)
        d[c] = p[c];
    }
  }
}

// The weight of the second sample for fixed-point position `pos`: its fraction
// rounded to 1/256, from 0 to 256 inclusive.
uint32_t BilinearWeight(int64_t pos) {
  // Keeps 9 bits of the fraction, adds one and halves, which rounds to 8 bits. A fraction of 0.5
  // gives (256 + 1) >> 1 = 128, and 511/512 gives 256, meaning the second sample alone.
  return (uint32_t((pos >> (kFracBits - 9)) & 0x1ff) + 1) >> 1;
}

// Bilinear in two passes per destination row, with the same sums as the direct
// formula: the two source rows are blended over the span of columns that the row
// needs (into 16-bit values, 8 fractional bits), then each destination pixel blends
// two columns of that intermediate row. col0/col1 are sample offsets from the span's
// first column.
template <int kComp>
void BilinearRows(SBxPicBuf& dst,
                  const SBxPicBuf& src,
                  const TransformSetup& t,
                  const std::vector<int>& col0,
                  const std::vector<int>& col1,
                  const std::vector<uint32_t>& wx,
                  int spanBegin,
                  int spanEnd,
                  int comp,
                  int r0,
                  int r1) {
  const int n = kComp > 0 ? kComp : comp;
  const size_t spanSamples = size_t(spanEnd - spanBegin) * n;
  // Belongs to this call, so blocks on other threads do not share it. The largest blend, 255 * 256
  // = 65280, still fits in 16 bits.
  std::vector<uint16_t> mid(spanSamples);
  for (int dy = r0; dy < r1; ++dy) {
    // Sample position = centre - 0.5; clamped to the edge rows.
    int64_t pos = t.ay.first + int64_t(dy) * t.ay.step - (int64_t(1) << (kFracBits - 1));
    // At scale 2, row 1 has its centre at 0.75 and its sample position at 0.25: rows 0 and 1 are
    // blended with weights 192 and 64, so samples 100 and 200 give 32000, or 125 in whole units.
    int y0 = int(pos >> kFracBits);
    uint32_t fy = BilinearWeight(pos);
    int y1 = y0 + 1;
    // Past either edge both pointers go to the edge row with weight 0, which repeats that row.
    // Setting the weight alone would not do, since the loop still reads the second row.
    if (y0 < 0) {
      y0 = y1 = 0;
      fy = 0;
    } else if (y1 >= src.height) {
      y0 = y1 = src.height - 1;
      fy = 0;
    }
    const uint8_t* s0 = Row<const uint8_t>(src, y0) + size_t(spanBegin) * n;
    const uint8_t* s1 = Row<const uint8_t>(src, y1) + size_t(spanBegin) * n;
    const uint32_t gy = 256 - fy;
    uint16_t* m = mid.data();
    for (size_t i = 0; i < spanSamples; ++i)
      m[i] = uint16_t(s0[i] * gy + s1[i] * fy);
    uint8_t* d = Row<uint8_t>(dst, dy) + size_t(t.x0) * n;
    for (int i = 0; i < t.x1 - t.x0; ++i, d += n) {
      // The vertical and horizontal weights each sum to 256, so the product carries 16 fractional
      // bits; 32768 is the half that rounds it. A flat 255 gives 65280 * 256 + 32768, which shifts
      // down to 255 again.
      const uint32_t fx = wx[i], gx = 256 - fx;
      const uint16_t* a = m + col0[i];
      const uint16_t* b = m + col1[i];
      for (int k = 0; k < n; ++k)
        d[k] = uint8_t((a[k] * gx + b[k] * fx + 32768) >> 16);
    }
  }
}

// Catmull-Rom weights for a fractional offset f in [0, 1), in units of 1/4096 and
// summing to exactly 4096.
constexpr int kCubicBits = 12;

// The four weights belong to the samples at -1, 0, 1 and 2 around the position. At f = 0 they are
// 0, 4096, 0, 0, so the pixel passes unchanged; at f = 0.5 they are -256, 2304, 2304, -256.
void CubicWeights(double f, int32_t w[4]) {
  const double f2 = f * f, f3 = f2 * f;
  const double v[4] = {(-f3 + 2 * f2 - f) * 0.5, (3 * f3 - 5 * f2 + 2) * 0.5,
                       (-3 * f3 + 4 * f2 + f) * 0.5, (f3 - f2) * 0.5};
  int32_t sum = 0;
  for (int i = 0; i < 4; ++i) {
    w[i] = int32_t(std::lround(v[i] * (1 << kCubicBits)));
    sum += w[i];
  }
  // Gives the rounding remainder to the sample at 0. Without it the sum could miss 4096 by a few
  // units and flat areas might change value.
  w[1] += (1 << kCubicBits) - sum;
}

// MakeTaps fills in pixel indices. For columns, TransformBicubicFast later rewrites them as sample
// offsets into the intermediate row, while row taps keep them as row numbers.
struct CubicTaps {
  int index[4];  // clamped source indices
  int32_t weight[4];
};

// A centre at 2.75 has sample position 2.25, so base is 2, f is 0.25 and the taps are 1, 2, 3, 4.
// Near the border the edge pixel is repeated: a centre at 0.25 gives -2, -1, 0, 1, clamped to 0,
// 0, 0, 1.
CubicTaps MakeTaps(int64_t centrePos, int count) {
  const int64_t pos = centrePos - (int64_t(1) << (kFracBits - 1));
  const int base = int(pos >> kFracBits);
  // The low 32 bits are the distance above the rounded-down base, so f stays in 0..1 for negative
  // positions as well.
  const double f = double(uint32_t(pos & 0xffffffff)) / kFixedOne;
  CubicTaps taps;
  CubicWeights(f, taps.weight);
  for (int k = 0; k < 4; ++k)
    taps.index[k] = std::min(std::max(base - 1 + k, 0), count - 1);
  return taps;
}

// Bicubic in two passes per destination row: the four source rows are first combined
// over the span of source columns that the row needs, then each destination pixel
// combines four columns of that intermediate row.
template <int kComp>
void BicubicRows(SBxPicBuf& dst,
                 const SBxPicBuf& src,
                 const TransformSetup& t,
                 const std::vector<CubicTaps>& colTaps,
                 int spanBegin,
                 int spanEnd,
                 int r0,
                 int r1) {
  const int n = kComp > 0 ? kComp : int(src.comp);
  const int span = spanEnd - spanBegin;
  // One intermediate row per call, again so that threads do not share it. It is signed because the
  // outer weights are negative and a vertical sum can fall below zero.
  std::vector<int32_t> mid(size_t(span) * n);
  for (int dy = r0; dy < r1; ++dy) {
    const CubicTaps ty = MakeTaps(t.ay.first + int64_t(dy) * t.ay.step, src.height);
    const uint8_t* rows[4];
    for (int k = 0; k < 4; ++k)
      rows[k] = Row<const uint8_t>(src, ty.index[k]) + size_t(spanBegin) * n;
    const int32_t w0 = ty.weight[0], w1 = ty.weight[1], w2 = ty.weight[2], w3 = ty.weight[3];
    // Vertical sums carry 12 fractional bits; 6 of them are kept so that the
    // horizontal sums stay within 32 bits.
    for (int i = 0; i < span * n; ++i)
      mid[i] = (rows[0][i] * w0 + rows[1][i] * w1 + rows[2][i] * w2 + rows[3][i] * w3 + 32) >> 6;
    uint8_t* d = Row<uint8_t>(dst, dy) + size_t(t.x0) * n;
    for (int i = 0; i < t.x1 - t.x0; ++i, d += n) {
      const CubicTaps& tx = colTaps[i];  // indices are sample offsets into `mid`
      const int32_t* m0 = &mid[tx.index[0]];
      const int32_t* m1 = &mid[tx.index[1]];
      const int32_t* m2 = &mid[tx.index[2]];
      const int32_t* m3 = &mid[tx.index[3]];
      for (int k = 0; k < n; ++k) {
        const int32_t v = m0[k] * tx.weight[0] + m1[k] * tx.weight[1] + m2[k] * tx.weight[2] +
                          m3[k] * tx.weight[3];
        // The 6 bits kept in mid and the 12 of the horizontal weights make the shift of 18, with 1
        // << 17 as the rounding half. Clamping is needed because the filter overshoots at edges:
        // samples 0, 255, 255, 255 at f = 0.5 come to about 271.
        const int32_t r = (v + (1 << (kCubicBits + 5))) >> (kCubicBits + 6);
        d[k] = uint8_t(std::min(std::max(r, 0), 255));
      }
    }
  }
}

}  // namespace

// ---- CBxPicMap ------------------------------------------------------------------------

void CBxPicMap::Compute(double dx, double dy, double sx, double sy, double, double s) {
  // Source point (sx, sy) will land on destination point (dx, dy), and s is the number of
  // destination pixels per source pixel. A scale that is zero, negative or NaN becomes 1, so the
  // point mappings below do not divide by zero.
  dstX = dx;
  dstY = dy;
  srcX = sx;
  srcY = sy;
  scale = s > 0 ? s : 1;
}

// With dstX = 10, srcX = 4 and scale 2, source x = 7 maps to 16. The result is not limited to any
// picture, and halves round away from zero.
void CBxPicMap::MapPointSrcToDst(int* x, int* y, double sx, double sy) const {
  *x = int(std::lround(dstX + (sx - srcX) * scale));
  *y = int(std::lround(dstY + (sy - srcY) * scale));
}

// The inverse, left unrounded: 16 maps back to 7. It maps the coordinate itself, not the pixel's
// centre, so it lacks the 0.5 that MakeAxis adds.
void CBxPicMap::MapPointDstToSrc(double* x, double* y, int dx, int dy) const {
  *x = srcX + (dx - dstX) / scale;
  *y = srcY + (dy - dstY) / scale;
}

// ---- Storage --------------------------------------------------------------------------

void CBxPicBufAPI::Init(SBxPicBuf& buf) {
  // Overwrites the fields and frees nothing. It suits a new record; one that owns storage goes
  // through DoneHeap instead, or its memory is lost.
  buf = SBxPicBuf{nullptr, 0, 0, 0, 0, 0, 0};
}

// Releases the old storage first, so old and new are not held together; the price is that buf is
// left empty on failure. The new samples are not cleared.
bool CBxPicBufAPI::ReinitHeap(SBxPicBuf& buf, int width, int height, uint32_t comp, uint32_t bpc) {
  DoneHeap(buf);
  if (width <= 0 || height <= 0 || comp == 0 || (bpc != 8 && bpc != 16 && bpc != 32))
    return false;
  const uint64_t stride = uint64_t(width) * comp * (bpc / 8);
  const uint64_t size = stride * uint64_t(height);
  // byteSize is a signed 32-bit field, so larger pictures are refused. The 64-bit product makes
  // the test meaningful: 40000 x 20000 with 3 components is 2400000000 bytes, above the limit of
  // 2147483647.
  if (size > 0x7fffffffu)
    return false;
  buf.data = static_cast<uint8_t*>(std::malloc(size));
  if (!buf.data)
    return false;
  buf.byteSize = int32_t(size);
  buf.stride = uint32_t(stride);
  buf.width = width;
  buf.height = height;
  buf.comp = comp;
  buf.bpc = bpc;
  return true;
}

// Takes the shape of model and not its pixels. The new rows are packed, even when the model's
// stride has padding.
bool CBxPicBufAPI::ReinitHeap(SBxPicBuf& buf, const SBxPicBuf& model) {
  // The model may be buf itself: take its shape before releasing it.
  const SBxPicBuf shape = model;
  return ReinitHeap(buf, shape.width, shape.height, shape.comp, shape.bpc);
}

// Calling it again is harmless, since Init leaves a null pointer and free accepts null. The
// storage must have come from malloc, so a record over foreign memory must not be passed here.
void CBxPicBufAPI::DoneHeap(SBxPicBuf& buf) {
  std::free(buf.data);
  Init(buf);
}

// ---- Copies and fills -----------------------------------------------------------------

bool CBxPicBufAPI::Copy(SBxPicBuf& dst, const SBxPicBuf& src) {
  if (!HasPixels(dst) || !HasPixels(src) || !SameFormat(dst, src) || dst.width != src.width ||
      dst.height != src.height)
    return false;
  // A picture copied onto itself has nothing to move.
  if (dst.data == src.data && dst.stride == src.stride)
    return true;
  CopyBlock(dst, src, 0, 0, 0, 0, src.width, src.height);
  return true;
}

// Stricter than CopyRect: an empty rectangle, or one that sticks out of src, is refused and not
// clipped. The block lands in the top-left corner of dst, and the rest of a larger dst keeps its
// pixels.
bool CBxPicBufAPI::Copy(SBxPicBuf& dst, const SBxPicBuf& src, const CBxRect<int>& rect) {
  if (!HasPixels(dst) || !HasPixels(src) || !SameFormat(dst, src))
    return false;
  const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  const int right = std::min(rect.right, src.width), bottom = std::min(rect.bottom, src.height);
  // The rectangle must lie within src, and dst must hold it.
  if (left != rect.left || top != rect.top || right != rect.right || bottom != rect.bottom)
    return false;
  if (right <= left || bottom <= top)
    return false;
  if (dst.width < right - left || dst.height < bottom - top)
    return false;
  CopyBlock(dst, src, 0, 0, left, top, right - left, bottom - top);
  return true;
}

// Returns false for unusable or differing formats alone; a block that clips away to nothing still
// counts as success. Source and destination may be the same picture, since CopyBlock picks a row
// order that suits the overlap.
bool CBxPicBufAPI::CopyRect(SBxPicBuf& dst,
                            const SBxPicBuf& src,
                            CBxPoint<int> dstPoint,
                            CBxPoint<int> srcPoint,
                            CBxSize<int> size) {
  if (!HasPixels(dst) || !HasPixels(src) || !SameFormat(dst, src))
    return false;
  // Widened to 64 bits so that negating or subtracting extreme int coordinates cannot overflow.
  int64_t dx = dstPoint.x, dy = dstPoint.y, sx = srcPoint.x, sy = srcPoint.y;
  int64_t w = size.width, h = size.height;
  // Clip the block against the top-left corners, then the far edges, of both pictures.
  auto clipLow = [](int64_t& a, int64_t& b, int64_t& len) {
    // Both corners advance by the same amount, so each source pixel keeps its intended
    // destination. With dx = -5, sx = 2 and w = 10 the cut is 5, leaving dx = 0, sx = 7 and w = 5.
    const int64_t cut = std::max<int64_t>(std::max<int64_t>(-a, -b), 0);
    a += cut;
    b += cut;
    len -= cut;
  };
  clipLow(dx, sx, w);
  clipLow(dy, sy, h);
  // A start beyond the far edge makes the length negative, which the test below treats as nothing
  // to copy.
  w = std::min({w, int64_t(dst.width) - dx, int64_t(src.width) - sx});
  h = std::min({h, int64_t(dst.height) - dy, int64_t(src.height) - sy});
  if (w > 0 && h > 0)
    CopyBlock(dst, src, int(dx), int(dy), int(sx), int(sy), int(w), int(h));
  return true;
}

void CBxPicBufAPI::Zero(SBxPicBuf& buf) {
  SetConst(buf, 0);  // a float 0 is all zero bytes too
}

void CBxPicBufAPI::SetConst(SBxPicBuf& buf, uint8_t value) {
  SetConst(buf, CBxRect<int>{0, 0, buf.width, buf.height}, value);
}

// Fills bytes, not samples: in a 16-bit picture 255 gives 65535, but 1 gives 257. The rectangle is
// clipped to the picture, and a record without pixels is left alone without any report.
void CBxPicBufAPI::SetConst(SBxPicBuf& buf, const CBxRect<int>& rect, uint8_t value) {
  if (!HasPixels(buf))
    return;
  const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  const int right = std::min(rect.right, buf.width), bottom = std::min(rect.bottom, buf.height);
  if (right <= left || bottom <= top)
    return;
  const size_t pixelBytes = size_t(buf.comp) * SampleBytes(buf);
  for (int y = top; y < bottom; ++y)
    std::memset(Row<uint8_t>(buf, y) + pixelBytes * left, value, pixelBytes * (right - left));
}

// ---- Components -----------------------------------------------------------------------

namespace {

// Samples are copied as bytes: a record over foreign memory may have a stride that
// leaves its rows unaligned for T.
template <class T>
void MoveComponent(SBxPicBuf& dst, int dstIndex, const SBxPicBuf& src, int srcIndex) {
  // Bytes from one pixel to the next in each picture. Taking component 2 out of a 16-bit picture
  // with 3 components starts 4 bytes into the source row and steps by 6, while the destination
  // steps by 2.
  const size_t ds = dst.comp * sizeof(T), ss = src.comp * sizeof(T);
  for (int y = 0; y < src.height; ++y) {
    const uint8_t* s = Row<const uint8_t>(src, y) + size_t(srcIndex) * sizeof(T);
    uint8_t* d = Row<uint8_t>(dst, y) + size_t(dstIndex) * sizeof(T);
    for (int x = 0; x < src.width; ++x)
      std::memcpy(d + x * ds, s + x * ss, sizeof(T));
  }
}

// Depth matters here just for the sample size; float samples are moved bit for bit and not
// converted.
bool MoveComponentAnyDepth(SBxPicBuf& dst, int dstIndex, const SBxPicBuf& src, int srcIndex) {
  switch (src.bpc) {
    case 8:
      MoveComponent<uint8_t>(dst, dstIndex, src, srcIndex);
      return true;
    case 16:
      MoveComponent<uint16_t>(dst, dstIndex, src, srcIndex);
      return true;
    case 32:
      MoveComponent<float>(dst, dstIndex, src, srcIndex);
      return true;
  }
  return false;
}

}  // namespace

// The plane in dst must already be allocated with the size and depth of src; nothing is allocated
// here. In a picture in blue, green, red order, index 0 is blue.
bool CBxPicBufAPI::ExtractComponent(SBxPicBuf& dst, int index, const SBxPicBuf& src) {
  if (!HasPixels(dst) || !HasPixels(src) || dst.comp != 1 || dst.bpc != src.bpc ||
      dst.width != src.width || dst.height != src.height || index < 0 || index >= int(src.comp))
    return false;
  return MoveComponentAnyDepth(dst, 0, src, index);
}

// The reverse of ExtractComponent: overwrites one component of dst and leaves its others as they
// were.
bool CBxPicBufAPI::InsertComponent(SBxPicBuf& dst, int index, const SBxPicBuf& src) {
  if (!HasPixels(dst) || !HasPixels(src) || src.comp != 1 || dst.bpc != src.bpc ||
      dst.width != src.width || dst.height != src.height || index < 0 || index >= int(dst.comp))
    return false;
  return MoveComponentAnyDepth(dst, index, src, 0);
}

// ---- Colour conversions ---------------------------------------------------------------

bool CBxPicBufAPI::ConvertRGBtoYUV(SBxPicBuf& dst, const SBxPicBuf& src) {
  // dst must already have the shape of src. It may also be the same record, as each pixel is read
  // in full before it is written.
  if (!HasPixels(dst) || !HasPixels(src) || !SameFormat(dst, src) || src.comp != 3 ||
      (src.bpc != 8 && src.bpc != 16) || dst.width != src.width || dst.height != src.height)
    return false;
  ForRows(src.height, size_t(src.width) * 3, [&](int y0, int y1) {
    if (src.bpc == 8)
      RgbToYuvRows<uint8_t>(dst, src, y0, y1);
    else
      RgbToYuvRows<uint16_t>(dst, src, y0, y1);
  });
  return true;
}

bool CBxPicBufAPI::ConvertYUVtoRGB(SBxPicBuf& dst, const SBxPicBuf& src) {
  if (!HasPixels(dst) || !HasPixels(src) || !SameFormat(dst, src) || src.comp != 3 ||
      (src.bpc != 8 && src.bpc != 16) || dst.width != src.width || dst.height != src.height)
    return false;
  ForRows(src.height, size_t(src.width) * 3, [&](int y0, int y1) {
    if (src.bpc == 8)
      YuvToRgbRows<uint8_t>(dst, src, y0, y1);
    else
      YuvToRgbRows<uint16_t>(dst, src, y0, y1);
  });
  return true;
}

bool CBxPicBufAPI::ApplyLuminanceChange(SBxPicBuf& dst,
                                        const SBxPicBuf& src,
                                        const SBxPicBuf& before,
                                        const SBxPicBuf& after) {
  // LuminanceChangeRows walks all the pictures with the same x, y and sample type, so a plane of
  // another size or depth would be read out of bounds or misread.
  const auto samePlane = [&](const SBxPicBuf& plane) {
    return HasPixels(plane) && plane.comp == 1 && plane.bpc == src.bpc &&
           plane.width == src.width && plane.height == src.height;
  };
  if (!HasPixels(dst) || !HasPixels(src) || !SameFormat(dst, src) || src.comp != 3 ||
      (src.bpc != 8 && src.bpc != 16) || dst.width != src.width || dst.height != src.height ||
      !samePlane(before) || !samePlane(after))
    return false;
  ForRows(src.height, size_t(src.width) * 3, [&](int y0, int y1) {
    if (src.bpc == 8)
      LuminanceChangeRows<uint8_t>(dst, src, before, after, y0, y1);
    else
      LuminanceChangeRows<uint16_t>(dst, src, before, after, y0, y1);
  });
  return true;
}

// Replaces the storage of buf, which must therefore be its own heap storage. A picture already in
// the wanted form returns at once, and a failed allocation leaves buf as it was. Float pictures
// can be converted from, but not to.
bool CBxPicBufAPI::ConvertBpcComp(SBxPicBuf& buf, uint32_t bpc, uint32_t comp) {
  if (!HasPixels(buf) || (bpc != 8 && bpc != 16) || (comp != 1 && comp != 3) ||
      (buf.comp != 1 && buf.comp != 3))
    return false;
  if (buf.bpc == bpc && buf.comp == comp)
    return true;
  SBxPicBuf out;
  Init(out);
  if (!ReinitHeap(out, buf.width, buf.height, comp, bpc))
    return false;
  const float outMax = bpc == 8 ? 255.0f : 65535.0f;
  const SBxPicBuf& in = buf;
  ForRows(in.height, size_t(in.width) * 3, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uint8_t* s = Row<const uint8_t>(in, y);
      uint8_t* d8 = Row<uint8_t>(out, y);
      uint16_t* d16 = Row<uint16_t>(out, y);
      for (int x = 0; x < in.width; ++x) {
        uint32_t v[3];
        // Float samples are scaled straight to the output range and rounded once. Integer samples
        // go through Rescale, so v is at the output depth in both cases.
        if (in.bpc == 32) {
          for (uint32_t c = 0; c < in.comp; ++c)
            v[c] = uint32_t(UnitSample(s, 32, size_t(x) * in.comp + c) * outMax + 0.5f);
        } else {
          for (uint32_t c = 0; c < in.comp; ++c) {
            const size_t i = size_t(x) * in.comp + c;
            const uint32_t raw = in.bpc == 8 ? s[i] : reinterpret_cast<const uint16_t*>(s)[i];
            v[c] = Rescale(raw, in.bpc, bpc);
          }
        }
        // Grey is repeated into blue, green and red, of which a one-component output takes just
        // the first.
        if (in.comp == 1) {
          v[1] = v[2] = v[0];
        } else if (comp == 1) {
          // Luminance with the same weights as RgbToYuvRows, in blue, green, red order: pure red
          // in 8 bits gives 76.245, stored as 76.
          v[0] = uint32_t(kBlue * v[0] + kGreen * v[1] + kRed * v[2] + 0.5f);
        }
        for (uint32_t c = 0; c < comp; ++c) {
          if (bpc == 8)
            d8[size_t(x) * comp + c] = uint8_t(std::min<uint32_t>(v[c], 255));
          else
            d16[size_t(x) * comp + c] = uint16_t(std::min<uint32_t>(v[c], 65535));
        }
      }
    }
  });
  // The old storage can go now that every row has been read. Assigning the record hands the new
  // storage over to buf, so out must not be released as well.
  DoneHeap(buf);
  buf = out;
  return true;
}

// ---- View transforms ------------------------------------------------------------------

bool CBxPicBufAPI::TransformConstantFast(SBxPicBuf& dst,
                                         const SBxPicBuf& src,
                                         const CBxPicMap& map) {
  TransformSetup t;
  if (!PrepareTransform(dst, src, map, &t))
    return false;
  // Nothing of the source is in view, which is success with dst untouched.
  if (t.x1 <= t.x0 || t.y1 <= t.y0)
    return true;
  const int n = int(src.comp);
  std::vector<int> srcCol(size_t(t.x1 - t.x0));
  // Integer steps add up exactly, so these positions equal the ones InsideRange tested and the
  // columns need no clamping. They are the same for each row, so they are worked out once.
  int64_t pos = t.ax.first + int64_t(t.x0) * t.ax.step;
  for (size_t i = 0; i < srcCol.size(); ++i, pos += t.ax.step)
    srcCol[i] = int(pos >> kFracBits) * n;
  ForRows(t.y1 - t.y0, size_t(t.x1 - t.x0) * n, [&](int r0, int r1) {
    // ForRows counts from 0; the shift makes these destination rows, which NearestRows expects.
    r0 += t.y0;
    r1 += t.y0;
    switch (n) {
      case 1:
        NearestRows<1>(dst, src, t, srcCol, n, r0, r1);
        break;
      case 3:
        NearestRows<3>(dst, src, t, srcCol, n, r0, r1);
        break;
      case 4:
        NearestRows<4>(dst, src, t, srcCol, n, r0, r1);
        break;
      default:
        NearestRows<0>(dst, src, t, srcCol, n, r0, r1);
    }
  });
  return true;
}

bool CBxPicBufAPI::TransformBilinearFast(SBxPicBuf& dst,
                                         const SBxPicBuf& src,
                                         const CBxPicMap& map) {
  TransformSetup t;
  if (!PrepareTransform(dst, src, map, &t))
    return false;
  if (t.x1 <= t.x0 || t.y1 <= t.y0)
    return true;
  const int n = int(src.comp);
  const size_t count = size_t(t.x1 - t.x0);
  std::vector<int> col0(count), col1(count);
  std::vector<uint32_t> wx(count);
  int64_t centre = t.ax.first + int64_t(t.x0) * t.ax.step;
  for (size_t i = 0; i < count; ++i, centre += t.ax.step) {
    const int64_t pos = centre - (int64_t(1) << (kFracBits - 1));
    // Column counterpart of the row step in BilinearRows, with the same edge rule: in a source 4
    // wide, a position of 3.25 would need column 4, so both columns become 3 with weight 0.
    int x0 = int(pos >> kFracBits), x1 = x0 + 1;
    uint32_t f = BilinearWeight(pos);
    if (x0 < 0) {
      x0 = x1 = 0;
      f = 0;
    } else if (x1 >= src.width) {
      x0 = x1 = src.width - 1;
      f = 0;
    }
    col0[i] = x0;
    col1[i] = x1;
    wx[i] = f;
  }
  // Columns grow with i, so the span runs from the first column to the last.
  const int spanBegin = col0.front(), spanEnd = col1.back() + 1;
  // Turns columns into sample offsets within the blended span: with a span starting at 100 and 3
  // components, column 105 becomes 15. A zoomed-in view then blends just the columns it shows and
  // not whole source rows.
  for (size_t i = 0; i < count; ++i) {
    col0[i] = (col0[i] - spanBegin) * n;
    col1[i] = (col1[i] - spanBegin) * n;
  }
  ForRows(t.y1 - t.y0, count * n, [&](int r0, int r1) {
    r0 += t.y0;
    r1 += t.y0;
    switch (n) {
      case 1:
        BilinearRows<1>(dst, src, t, col0, col1, wx, spanBegin, spanEnd, n, r0, r1);
        break;
      case 3:
        BilinearRows<3>(dst, src, t, col0, col1, wx, spanBegin, spanEnd, n, r0, r1);
        break;
      case 4:
        BilinearRows<4>(dst, src, t, col0, col1, wx, spanBegin, spanEnd, n, r0, r1);
        break;
      default:
        BilinearRows<0>(dst, src, t, col0, col1, wx, spanBegin, spanEnd, n, r0, r1);
    }
  });
  return true;
}

bool CBxPicBufAPI::TransformBicubicFast(SBxPicBuf& dst,
                                        const SBxPicBuf& src,
                                        const CBxPicMap& map) {
  TransformSetup t;
  if (!PrepareTransform(dst, src, map, &t))
    return false;
  if (t.x1 <= t.x0 || t.y1 <= t.y0)
    return true;
  const size_t count = size_t(t.x1 - t.x0);
  std::vector<CubicTaps> colTaps(count);
  int64_t centre = t.ax.first + int64_t(t.x0) * t.ax.step;
  // Starts as an inverted range, so the first taps set both ends. Clamping keeps each set of
  // indices in ascending order, so looking at the first and last is enough.
  int spanBegin = src.width, spanEnd = 0;
  for (size_t i = 0; i < count; ++i, centre += t.ax.step) {
    colTaps[i] = MakeTaps(centre, src.width);
    spanBegin = std::min(spanBegin, colTaps[i].index[0]);
    spanEnd = std::max(spanEnd, colTaps[i].index[3] + 1);
  }
  // From here the indices are offsets into the intermediate row of BicubicRows, no longer source
  // columns.
  for (CubicTaps& taps : colTaps)
    for (int& index : taps.index)
      index = (index - spanBegin) * int(src.comp);
  // The factor 4 stands for the four source rows behind each output row, so threads are used from
  // 65536 output samples on, a quarter of the usual threshold.
  ForRows(t.y1 - t.y0, count * src.comp * 4, [&](int r0, int r1) {
    r0 += t.y0;
    r1 += t.y0;
    switch (src.comp) {
      case 1:
        BicubicRows<1>(dst, src, t, colTaps, spanBegin, spanEnd, r0, r1);
        break;
      case 3:
        BicubicRows<3>(dst, src, t, colTaps, spanBegin, spanEnd, r0, r1);
        break;
      case 4:
        BicubicRows<4>(dst, src, t, colTaps, spanBegin, spanEnd, r0, r1);
        break;
      default:
        BicubicRows<0>(dst, src, t, colTaps, spanBegin, spanEnd, r0, r1);
    }
  });
  return true;
}
