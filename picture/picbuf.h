// Picture buffers: the one picture record of the program and the operations on it.
//
// Every picture (opened image, result, tiles, frames, PSF, display surface) is an
// SBxPicBuf. Samples are interleaved; three-component pictures store blue, green,
// red. bpc is 8 or 16 (unsigned integers, 0..255 / 0..65535) or 32 (float, the PSF
// only). Rows are `stride` bytes apart and every operation honours stride, since a
// record may describe memory it does not own (a DIB section) whose rows are
// narrower than its stride. Storage from ReinitHeap has unpadded rows.
//
// This header is portable: the Win32 front end includes it too (under wineg++,
// where wchar_t is 2 bytes), so it uses fixed-width types and no wide strings.
#pragma once

#include <cstdint>

struct SBxPicBuf {
  uint8_t* data;     // first sample of the top row; null while no storage is held
  int32_t byteSize;  // stride * height
  uint32_t stride;   // bytes from one row to the next
  int32_t width;     // pixels
  int32_t height;    // pixels
  uint32_t comp;     // samples per pixel: 1, or 3 (blue, green, red)
  uint32_t bpc;      // bits per sample: 8, 16 or 32 (float)
};

template <class T>
struct CBxRect {
  T left, top, right, bottom;  // right and bottom exclusive
};

template <class T>
struct CBxPoint {
  T x, y;
};

template <class T>
struct CBxSize {
  T width, height;
};

// Mapping between a source picture and a destination surface for the view:
// the source point (sx, sy) lands on the destination point (dx, dy) and source
// distances are multiplied by `scale`: dst = dstOrigin + (src - srcOrigin) * scale.
//
// Coordinates are continuous: pixel (i, j) covers [i, i + 1) x [j, j + 1), so its
// centre is (i + 0.5, j + 0.5). The transforms sample the source at the mapped
// centre of each destination pixel; with scale 1 and equal origins a destination
// pixel receives exactly the source pixel of the same index.
class CBxPicMap {
 public:
  // dx, dy: destination point; sx, sy: source point; unused: always 0; scale > 0.
  void Compute(double dx, double dy, double sx, double sy, double unused, double scale);
  // Source to destination, rounded to the nearest integer position.
  void MapPointSrcToDst(int* x, int* y, double sx, double sy) const;
  // Destination position (a pixel's top-left corner) to source position (not rounded).
  void MapPointDstToSrc(double* x, double* y, int dx, int dy) const;

  double dstX = 0, dstY = 0, srcX = 0, srcY = 0, scale = 1;
};

// Static operations on SBxPicBuf. Destination first. Functions that return bool
// report whether they did their work (false: bad arguments or no memory).
class CBxPicBufAPI {
 public:
  // Empty record; every record passes here first.
  static void Init(SBxPicBuf& buf);
  // Releases held storage, allocates width x height x comp samples of bpc bits with
  // unpadded rows and sets every field. Content undefined. On failure data is null
  // and the other fields describe an empty picture.
  static bool ReinitHeap(SBxPicBuf& buf, int width, int height, uint32_t comp, uint32_t bpc);
  // The same with the model's width, height, comp and bpc; nothing copied.
  static bool ReinitHeap(SBxPicBuf& buf, const SBxPicBuf& model);
  // Releases storage; harmless on an empty record, which can be reallocated.
  static void DoneHeap(SBxPicBuf& buf);

  // All samples of src into dst, which has src's shape (strides may differ).
  static bool Copy(SBxPicBuf& dst, const SBxPicBuf& src);
  // The rectangle of src into dst's origin; dst is at least the rectangle's size.
  // False when the rectangle is empty or not entirely inside src.
  static bool Copy(SBxPicBuf& dst, const SBxPicBuf& src, const CBxRect<int>& rect);
  // A block of `size` from src at srcPoint to dst at dstPoint; equal comp and bpc.
  // The block is clipped to both pictures (true even when nothing is left to copy).
  // dst and src may be the same picture; overlapping rows are moved correctly.
  static bool CopyRect(SBxPicBuf& dst,
                       const SBxPicBuf& src,
                       CBxPoint<int> dstPoint,
                       CBxPoint<int> srcPoint,
                       CBxSize<int> size);

  // Every sample 0.
  static void Zero(SBxPicBuf& buf);
  // Every byte of the picture, or of the rectangle (clipped), set to value.
  static void SetConst(SBxPicBuf& buf, uint8_t value);
  static void SetConst(SBxPicBuf& buf, const CBxRect<int>& rect, uint8_t value);

  // Sample `index` of every pixel of src into the one-component dst (same size, bpc).
  static bool ExtractComponent(SBxPicBuf& dst, int index, const SBxPicBuf& src);
  // The one-component src into sample `index` of every pixel of dst.
  static bool InsertComponent(SBxPicBuf& dst, int index, const SBxPicBuf& src);

  // Colour (blue, green, red) to luminance/chroma, 8 or 16 bits: dst has src's size
  // and bpc, three components. Sample 0 is the BT.601 luminance
  // 0.299 R + 0.587 G + 0.114 B in src's sample range; samples 1 and 2 are the blue
  // and red differences (B - Y) / 1.772 and (R - Y) / 1.402 offset by 128 (32768 for
  // 16 bits), the integer nearest half the range, so that a grey pixel has exactly
  // neutral chroma and comes back grey. The pair round-trips: ConvertYUVtoRGB of an
  // unchanged ConvertRGBtoYUV gives grey back exactly and any colour within one
  // sample step. dst may be src (in place).
  static bool ConvertRGBtoYUV(SBxPicBuf& dst, const SBxPicBuf& src);
  static bool ConvertYUVtoRGB(SBxPicBuf& dst, const SBxPicBuf& src);

  // A new luminance for a colour picture: every sample of the three-component src
  // plus (after - before) of its pixel, clamped to the sample range, into dst. `before`
  // and `after` are one-component pictures of src's size and bpc (8 or 16), `before`
  // normally sample 0 of ConvertRGBtoYUV. This is what replacing the luminance and
  // converting back with ConvertYUVtoRGB computes, without rounding the chroma: where
  // the luminance is unchanged dst is src exactly, and grey stays grey. dst has src's
  // shape and may be src (in place).
  static bool ApplyLuminanceChange(SBxPicBuf& dst,
                                   const SBxPicBuf& src,
                                   const SBxPicBuf& before,
                                   const SBxPicBuf& after);

  // In place conversion of bits per sample and components: the picture must own its
  // storage (ReinitHeap), which is replaced. Targets: bpc 8 or 16, comp 1 or 3; any
  // 1- or 3-component source of 8, 16 or 32 bits (float samples taken as 0..1,
  // clamped). (8, 3) makes any picture 8-bit colour (grey repeated); (8, 1) makes
  // any picture 8-bit grey (BT.601 luminance). 16 to 8 bits keeps the full range
  // (65535 becomes 255, rounded); 8 to 16 multiplies by 257. On failure buf is
  // unchanged.
  static bool ConvertBpcComp(SBxPicBuf& buf, uint32_t bpc, uint32_t comp);

  // Geometric transforms for the view: each dst pixel whose mapped centre lies in src
  // gets the nearest, bilinear or bicubic (Catmull-Rom) sample; other pixels keep
  // their value. Near the edges the kernels repeat the edge samples. 8-bit pictures
  // of equal comp (any count); strides of both honoured. Rows are spread over
  // threads for large views; src and dst must not overlap.
  static bool TransformConstantFast(SBxPicBuf& dst, const SBxPicBuf& src, const CBxPicMap& map);
  static bool TransformBilinearFast(SBxPicBuf& dst, const SBxPicBuf& src, const CBxPicMap& map);
  static bool TransformBicubicFast(SBxPicBuf& dst, const SBxPicBuf& src, const CBxPicMap& map);
};

// A picture owned by one scope and released on every exit from it, unless Release
// hands its storage on first.
struct ScopedPic {
  SBxPicBuf pic;
  ScopedPic() { CBxPicBufAPI::Init(pic); }
  ~ScopedPic() { CBxPicBufAPI::DoneHeap(pic); }
  // The record with its storage; this one is left empty.
  SBxPicBuf Release() {
    SBxPicBuf out = pic;
    CBxPicBufAPI::Init(pic);
    return out;
  }
  ScopedPic(const ScopedPic&) = delete;
  ScopedPic& operator=(const ScopedPic&) = delete;
};
