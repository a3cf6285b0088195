/*
 * Tests the picture buffer functions: allocation, copying and clipping, colour conversion, and the
 * scaled drawing of a picture into a view. Pic owns heap pictures with unpadded rows, while
 * PaddedPic lays a record over a vector with spare bytes after each row, so that a function that
 * ignores the stride or writes too far is noticed. FillPattern supplies the input, At finds a
 * pixel, and SamePixels compares two pictures whatever their strides. The smooth drawing kernels
 * are measured against slow references in doubles near the end. Random input comes from fixed
 * seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "picture/picbuf.h"

namespace {

// A picture owned by the test, released on every path.
struct Pic {
  SBxPicBuf buf;
  // The sized constructor delegates here, so the record is initialised before ReinitHeap or
  // DoneHeap touches it, even if the allocation is refused.
  Pic() { CBxPicBufAPI::Init(buf); }
  Pic(int w, int h, uint32_t comp, uint32_t bpc) : Pic() {
    EXPECT_TRUE(CBxPicBufAPI::ReinitHeap(buf, w, h, comp, bpc));
  }
  ~Pic() { CBxPicBufAPI::DoneHeap(buf); }
  // A copied record would hold the same data pointer, and both destructors would release it.
  Pic(const Pic&) = delete;
  Pic& operator=(const Pic&) = delete;
};

// A record over memory it does not own, with `pad` spare bytes after every row,
// filled with a marker so that writes past a row's end show.
struct PaddedPic {
  // Pixels start with this value too, not just the padding, which lets tests recognise pixels that
  // were never written.
  static constexpr uint8_t kMarker = 0xA5;
  // Owns the bytes that buf.data points into, so it must not be resized while the record is in
  // use, and the record must not be passed to DoneHeap.
  std::vector<uint8_t> memory;
  SBxPicBuf buf;
  PaddedPic(int w, int h, uint32_t comp, uint32_t bpc, uint32_t pad) {
    // The padding counts in bytes, not samples: 5 pixels of three 16-bit samples with 7 spare
    // bytes give a stride of 30 + 7 = 37, so odd rows start at odd addresses.
    const uint32_t stride = uint32_t(w) * comp * bpc / 8 + pad;
    memory.assign(size_t(stride) * h, kMarker);
    buf = SBxPicBuf{memory.data(), int32_t(stride * h), stride, w, h, comp, bpc};
  }
  bool PaddingIntact() const {
    const uint32_t row = uint32_t(buf.width) * buf.comp * buf.bpc / 8;
    for (int y = 0; y < buf.height; ++y)
      for (uint32_t i = row; i < buf.stride; ++i)
        if (memory[size_t(y) * buf.stride + i] != kMarker)
          return false;
    return true;
  }
};

// Returns the address of a pixel's first byte; for 16- and 32-bit pictures the caller casts it or
// compares bytes. The size_t conversions come before the products so that large offsets don't
// overflow an int.
uint8_t* At(const SBxPicBuf& b, int x, int y) {
  return b.data + size_t(y) * b.stride + size_t(x) * b.comp * (b.bpc / 8);
}

// Distinct bytes per sample position.
void FillPattern(SBxPicBuf& b, uint32_t salt = 0) {
  // Works on bytes at every depth, so the bytes inside a wide sample differ as well, and a copy
  // that mixes them up is seen.
  const uint32_t row = uint32_t(b.width) * b.comp * b.bpc / 8;
  for (int y = 0; y < b.height; ++y)
    for (uint32_t i = 0; i < row; ++i)
      b.data[size_t(y) * b.stride + i] = uint8_t(i * 7 + y * 31 + salt);
}

bool SamePixels(const SBxPicBuf& a, const SBxPicBuf& b) {
  if (a.width != b.width || a.height != b.height || a.comp != b.comp || a.bpc != b.bpc)
    return false;
  // Only the visible part of a row is compared; padding and stride may differ. Bytes are compared
  // rather than values, so 32-bit patterns that are not ordinary floats do no harm.
  const size_t row = size_t(a.width) * a.comp * a.bpc / 8;
  for (int y = 0; y < a.height; ++y)
    if (std::memcmp(At(a, 0, y), At(b, 0, y), row) != 0)
      return false;
  return true;
}

}  // namespace

TEST(PicBuf, ReinitHeapGivesUnpaddedRows) {
  SBxPicBuf buf;
  CBxPicBufAPI::Init(buf);
  ASSERT_TRUE(CBxPicBufAPI::ReinitHeap(buf, 7, 3, 3, 16));
  // Seven pixels of three 2-byte samples make 42 bytes a row, 126 in all.
  EXPECT_EQ(buf.stride, 7u * 3 * 2);
  EXPECT_EQ(buf.byteSize, int32_t(buf.stride * 3));
  CBxPicBufAPI::DoneHeap(buf);
  EXPECT_EQ(buf.data, nullptr);
}

TEST(PicBuf, ReinitHeapRefusesBadShapesAndLeavesAnEmptyRecord) {
  struct Case {
    int w, h;
    uint32_t comp, bpc;
  } cases[] = {{0, 5, 1, 8}, {5, -1, 1, 8}, {5, 5, 0, 8}, {5, 5, 1, 12}, {65536, 65536, 3, 16}};
  for (const Case& c : cases) {
    // Starts from a valid picture, so a refusal has to clear the old record and not merely leave
    // an empty one alone.
    Pic p(4, 4, 1, 8);
    EXPECT_FALSE(CBxPicBufAPI::ReinitHeap(p.buf, c.w, c.h, c.comp, c.bpc));
    EXPECT_EQ(p.buf.data, nullptr);
    EXPECT_EQ(p.buf.width, 0);
  }
}

TEST(PicBuf, CopyHonoursStrideForEveryDepth) {
  for (uint32_t bpc : {8u, 16u, 32u}) {
    // Source and destination strides differ, so one memcpy of the whole block would shift the
    // rows.
    PaddedPic src(5, 4, 3, bpc, 7), dst(5, 4, 3, bpc, 3);
    FillPattern(src.buf);
    ASSERT_TRUE(CBxPicBufAPI::Copy(dst.buf, src.buf)) << bpc;
    EXPECT_TRUE(SamePixels(dst.buf, src.buf)) << bpc;
    EXPECT_TRUE(dst.PaddingIntact()) << bpc;
    // A copy without a rectangle wants equal sizes; it neither crops nor clips.
    Pic wrongSize(4, 4, 3, bpc);
    EXPECT_FALSE(CBxPicBufAPI::Copy(wrongSize.buf, src.buf));
  }
}

TEST(PicBuf, CopyOfRectangleTakesItToTheOrigin) {
  PaddedPic src(6, 5, 1, 16, 4);
  FillPattern(src.buf);
  Pic dst(3, 2, 1, 16);
  // Right and bottom are exclusive: 2 to 5 and 1 to 3 make 3 x 2 pixels, exactly the destination's
  // size.
  ASSERT_TRUE(CBxPicBufAPI::Copy(dst.buf, src.buf, CBxRect<int>{2, 1, 5, 3}));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(0, std::memcmp(At(dst.buf, x, y), At(src.buf, x + 2, y + 1), 2));
  // Outside the source, or larger than the destination: refused.
  EXPECT_FALSE(CBxPicBufAPI::Copy(dst.buf, src.buf, CBxRect<int>{4, 0, 7, 2}));
  // Four columns lie inside the source but don't fit the destination's three. Unlike CopyRect,
  // this form refuses instead of clipping.
  EXPECT_FALSE(CBxPicBufAPI::Copy(dst.buf, src.buf, CBxRect<int>{0, 0, 4, 2}));
}

TEST(PicBuf, CopyRectClipsToBothPictures) {
  // {dst point, src point, size} and the block that must arrive.
  struct Case {
    int dx, dy, sx, sy, w, h;
    // The part that survives clipping: its place in dst, its place in src, and its size. For a
    // source point of (-2, -1), two columns and one row fall away, so the block lands at (2, 1)
    // and 4 x 4 shrinks to 2 x 3.
    int ex, ey, esx, esy, ew, eh;
  } cases[] = {
      {1, 1, 0, 0, 2, 2, 1, 1, 0, 0, 2, 2},    // inside
      {-1, 0, 0, 0, 3, 1, 0, 0, 1, 0, 2, 1},   // left of dst
      {0, 0, 3, 2, 5, 5, 0, 0, 3, 2, 1, 1},    // past src's far corner
      {3, 3, 0, 0, 5, 5, 3, 3, 0, 0, 1, 1},    // past dst's far corner
      {0, 0, -2, -1, 4, 4, 2, 1, 0, 0, 2, 3},  // above-left of src
  };
  for (const Case& c : cases) {
    PaddedPic src(4, 3, 3, 8, 5);
    FillPattern(src.buf, 1);
    PaddedPic dst(4, 4, 3, 8, 2);
    // Pixels outside the expected block are compared with this snapshot, so a block copied too
    // large fails just as one copied too small does.
    std::vector<uint8_t> before = dst.memory;
    ASSERT_TRUE(CBxPicBufAPI::CopyRect(dst.buf, src.buf, {c.dx, c.dy}, {c.sx, c.sy}, {c.w, c.h}));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool inBlock = x >= c.ex && x < c.ex + c.ew && y >= c.ey && y < c.ey + c.eh;
        const uint8_t* expect = inBlock
                                    ? At(src.buf, x - c.ex + c.esx, y - c.ey + c.esy)
                                    : before.data() + size_t(y) * dst.buf.stride + size_t(x) * 3;
        EXPECT_EQ(0, std::memcmp(At(dst.buf, x, y), expect, 3)) << c.dx << "," << c.sx;
      }
    EXPECT_TRUE(dst.PaddingIntact());
  }
}

TEST(PicBuf, CopyRectWithinOnePictureMovesOverlappingBlocks) {
  // Down-right and up-left by one pixel: each pixel must take its old neighbour's value.
  for (int shift : {1, -1}) {
    PaddedPic p(5, 4, 1, 16, 2);
    FillPattern(p.buf);
    const std::vector<uint8_t> before = p.memory;
    // The 4 x 3 block goes from (0, 0) to (1, 1) or back. Moving down, rows copied from the top
    // would overwrite row 1 before it is read as a source; moving up, the same happens when
    // starting at the bottom. Hence both directions are tried.
    const int from = shift > 0 ? 0 : 1, to = shift > 0 ? 1 : 0;
    ASSERT_TRUE(CBxPicBufAPI::CopyRect(p.buf, p.buf, {to, to}, {from, from}, {4, 3}));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(0,
                  std::memcmp(At(p.buf, x + to, y + to),
                              before.data() + size_t(y + from) * p.buf.stride + (x + from) * 2, 2))
            << shift << " " << x << "," << y;
  }
}

TEST(PicBuf, ZeroAndSetConstStayInsideRows) {
  // Eight spare bytes after 20 bytes of samples keep each row on a 4-byte step, which the float
  // reads below need.
  PaddedPic p(5, 3, 1, 32, 8);
  CBxPicBufAPI::Zero(p.buf);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(*reinterpret_cast<float*>(At(p.buf, x, y)), 0.0f);
  EXPECT_TRUE(p.PaddingIntact());

  PaddedPic q(5, 4, 3, 8, 3);
  CBxPicBufAPI::Zero(q.buf);
  CBxPicBufAPI::SetConst(q.buf, CBxRect<int>{3, 2, 9, 9}, 200);  // clipped
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(At(q.buf, x, y)[2], (x >= 3 && y >= 2) ? 200 : 0) << x << "," << y;
  EXPECT_TRUE(q.PaddingIntact());
}

TEST(PicBuf, ExtractAndInsertComponentRoundTrip) {
  for (uint32_t bpc : {8u, 16u, 32u}) {
    PaddedPic src(6, 3, 3, bpc, 4);
    FillPattern(src.buf);
    Pic plane(6, 3, 1, bpc);
    // Padded by whole samples: rows of 16- and 32-bit pictures start aligned.
    PaddedPic rebuilt(6, 3, 3, bpc, 4);
    // Starting from zeros, each insertion must write its own component and leave those inserted
    // before it alone; otherwise the final comparison fails.
    CBxPicBufAPI::Zero(rebuilt.buf);
    for (int c = 0; c < 3; ++c) {
      ASSERT_TRUE(CBxPicBufAPI::ExtractComponent(plane.buf, c, src.buf));
      ASSERT_TRUE(CBxPicBufAPI::InsertComponent(rebuilt.buf, c, plane.buf));
    }
    EXPECT_TRUE(SamePixels(rebuilt.buf, src.buf)) << bpc;
    EXPECT_TRUE(rebuilt.PaddingIntact());
    // Component numbers run from 0 to 2 here, so 3 is refused.
    EXPECT_FALSE(CBxPicBufAPI::ExtractComponent(plane.buf, 3, src.buf));
  }
}

// Every 8-bit colour, and a million random 16-bit ones plus the corners of the cube.
TEST(PicBuf, RgbYuvRoundTripWithinOneStep) {
  {
    // 4096 * 4096 is 2^24, one pixel for each 24-bit colour. The rows have no padding, so the flat
    // index i * 3 runs through the whole picture. The enclosing block releases these three
    // pictures of 48 MiB each before the 16-bit part begins.
    Pic rgb(4096, 4096, 3, 8), yuv(4096, 4096, 3, 8), back(4096, 4096, 3, 8);
    for (uint32_t i = 0; i < 4096u * 4096u; ++i) {
      // The pixel number itself is the colour, cut into bytes: 0x123456 becomes the samples 0x56,
      // 0x34, 0x12.
      rgb.buf.data[i * 3] = uint8_t(i), rgb.buf.data[i * 3 + 1] = uint8_t(i >> 8);
      rgb.buf.data[i * 3 + 2] = uint8_t(i >> 16);
    }
    ASSERT_TRUE(CBxPicBufAPI::ConvertRGBtoYUV(yuv.buf, rgb.buf));
    ASSERT_TRUE(CBxPicBufAPI::ConvertYUVtoRGB(back.buf, yuv.buf));
    int worst = 0;
    for (uint32_t i = 0; i < 4096u * 4096u * 3; ++i)
      worst = std::max(worst, std::abs(int(rgb.buf.data[i]) - int(back.buf.data[i])));
    EXPECT_LE(worst, 1);
  }
  {
    const int w = 1024, h = 1024;
    Pic rgb(w, h, 3, 16), yuv(w, h, 3, 16), back(w, h, 3, 16);
    uint16_t* s = reinterpret_cast<uint16_t*>(rgb.buf.data);
    std::mt19937 random(7);
    for (int i = 0; i < w * h * 3; ++i)
      s[i] = uint16_t(random());
    // Each bit of the number sets one sample to its maximum: corner 5, binary 101, gives 65535, 0,
    // 65535. These overwrite the first eight random pixels, because random values would hardly hit
    // the extremes.
    for (int corner = 0; corner < 8; ++corner)
      for (int c = 0; c < 3; ++c)
        s[corner * 3 + c] = (corner >> c) & 1 ? 65535 : 0;
    ASSERT_TRUE(CBxPicBufAPI::ConvertRGBtoYUV(yuv.buf, rgb.buf));
    ASSERT_TRUE(CBxPicBufAPI::ConvertYUVtoRGB(back.buf, yuv.buf));
    const uint16_t* b = reinterpret_cast<uint16_t*>(back.buf.data);
    int worst = 0;
    for (int i = 0; i < w * h * 3; ++i)
      worst = std::max(worst, std::abs(int(s[i]) - int(b[i])));
    // One step here is one of 65535 levels, so the 16-bit path can't get by with 8-bit precision.
    EXPECT_LE(worst, 1);
  }
}

TEST(PicBuf, GreyHasItsOwnLuminanceAndNeutralChromaBothWays) {
  PaddedPic rgb(256, 1, 3, 8, 5), yuv(256, 1, 3, 8, 1), back(256, 1, 3, 8, 2);
  for (int x = 0; x < 256; ++x)
    std::memset(At(rgb.buf, x, 0), x, 3);
  ASSERT_TRUE(CBxPicBufAPI::ConvertRGBtoYUV(yuv.buf, rgb.buf));
  ASSERT_TRUE(CBxPicBufAPI::ConvertYUVtoRGB(back.buf, yuv.buf));
  for (int x = 0; x < 256; ++x) {
    // Equal samples must come out as the same luminance, and neutral chroma is the middle value,
    // 128 for 8 bits and 32768 for 16. Any bias in the weights or the rounding would tint greys.
    EXPECT_EQ(At(yuv.buf, x, 0)[0], x);
    EXPECT_EQ(At(yuv.buf, x, 0)[1], 128);
    EXPECT_EQ(At(yuv.buf, x, 0)[2], 128);
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(At(back.buf, x, 0)[c], x) << x;
  }
  EXPECT_TRUE(yuv.PaddingIntact());
  EXPECT_TRUE(back.PaddingIntact());

  Pic grey16(3, 1, 3, 16), yuv16(3, 1, 3, 16), back16(3, 1, 3, 16);
  uint16_t* g = reinterpret_cast<uint16_t*>(grey16.buf.data);
  const uint16_t levels[3] = {0, 32767, 65535};
  // The division by 3 gives all three samples of a pixel the same level.
  for (int i = 0; i < 9; ++i)
    g[i] = levels[i / 3];
  ASSERT_TRUE(CBxPicBufAPI::ConvertRGBtoYUV(yuv16.buf, grey16.buf));
  ASSERT_TRUE(CBxPicBufAPI::ConvertYUVtoRGB(back16.buf, yuv16.buf));
  const uint16_t* y16 = reinterpret_cast<uint16_t*>(yuv16.buf.data);
  const uint16_t* b16 = reinterpret_cast<uint16_t*>(back16.buf.data);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(y16[i * 3 + 1], 32768);
    EXPECT_EQ(y16[i * 3 + 2], 32768);
  }
  // Greys must return exactly, which is stricter than the one step allowed to colours in the round
  // trip test.
  EXPECT_EQ(std::memcmp(b16, g, 9 * sizeof(uint16_t)), 0);
}

// The luminance change of a run goes onto the colours: an unchanged luminance gives
// the colours back exactly, a change moves all three samples alike (clamped), in place
// too, and mismatched planes are refused.
TEST(PicBuf, LuminanceChangeKeepsUnchangedColoursExactAndGreysGrey) {
  const int w = 256, h = 64;
  Pic rgb(w, h, 3, 8), yuv(w, h, 3, 8), before(w, h, 1, 8), after(w, h, 1, 8), out(w, h, 3, 8);
  std::mt19937 random(3);
  for (int i = 0; i < w * h * 3; ++i)
    rgb.buf.data[i] = uint8_t(random());
  for (int x = 0; x < w; ++x)  // the first row grey
    std::memset(At(rgb.buf, x, 0), x, 3);
  ASSERT_TRUE(CBxPicBufAPI::ConvertRGBtoYUV(yuv.buf, rgb.buf));
  ASSERT_TRUE(CBxPicBufAPI::ExtractComponent(before.buf, 0, yuv.buf));
  // The same plane serves as old and new luminance, so the change is zero everywhere. A result
  // made by converting YUV back to RGB could be off by one step; this one has to match byte for
  // byte.
  ASSERT_TRUE(CBxPicBufAPI::ApplyLuminanceChange(out.buf, rgb.buf, before.buf, before.buf));
  EXPECT_EQ(std::memcmp(out.buf.data, rgb.buf.data, size_t(rgb.buf.byteSize)), 0);

  // The wanted change runs from -30 to 30 along a row, but clamping the new plane can shorten it:
  // a luminance of 250 raised by 30 stops at 255, a change of 5.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      At(after.buf, x, y)[0] = uint8_t(std::clamp(At(before.buf, x, y)[0] + (x % 61) - 30, 0, 255));
  ASSERT_TRUE(CBxPicBufAPI::Copy(out.buf, rgb.buf));
  // Destination and source are the same record here, so each pixel must be read before it is
  // overwritten.
  ASSERT_TRUE(CBxPicBufAPI::ApplyLuminanceChange(out.buf, out.buf, before.buf, after.buf));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Taken from the two planes as stored, after clamping, since that is all the function sees.
      const int change = At(after.buf, x, y)[0] - At(before.buf, x, y)[0];
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(At(out.buf, x, y)[c], std::clamp(At(rgb.buf, x, y)[c] + change, 0, 255));
      // Row 0 was filled with greys; the same change and the same clamp on three equal samples
      // keep them equal.
      if (y == 0) {
        ASSERT_TRUE(At(out.buf, x, 0)[0] == At(out.buf, x, 0)[1] &&
                    At(out.buf, x, 0)[1] == At(out.buf, x, 0)[2]);
      }
    }

  // One plane is a row too short, the other has the wrong depth; the last call below passes
  // one-component pictures where colour is needed.
  Pic small(w, h - 1, 1, 8), deep(w, h, 1, 16);
  EXPECT_FALSE(CBxPicBufAPI::ApplyLuminanceChange(out.buf, rgb.buf, before.buf, small.buf));
  EXPECT_FALSE(CBxPicBufAPI::ApplyLuminanceChange(out.buf, rgb.buf, deep.buf, after.buf));
  EXPECT_FALSE(CBxPicBufAPI::ApplyLuminanceChange(before.buf, before.buf, before.buf, after.buf));
}

TEST(PicBuf, ConvertBpcCompKeepsTheFullRange) {
  // {source bpc, comp, sample values (b, g, r or grey)}, target, expected first samples.
  struct Case {
    uint32_t bpc, comp;
    uint16_t in[3];
    uint32_t toBpc, toComp;
    // Between depths the factor is 257, because 255 * 257 = 65535: 32896 / 257 = 128 going down,
    // 10 * 257 = 2570 going up. Entries not listed in a case are zero and are not compared.
    uint16_t out[3];
  } cases[] = {
      {16, 1, {65535}, 8, 1, {255}},
      {16, 1, {0}, 8, 3, {0, 0, 0}},
      {16, 3, {65535, 32896, 257}, 8, 3, {255, 128, 1}},
      {8, 1, {200}, 8, 3, {200, 200, 200}},
      {8, 3, {255, 255, 255}, 8, 1, {255}},
      {8, 3, {0, 0, 255}, 8, 1, {76}},  // pure red: 0.299 * 255
      {8, 3, {10, 20, 30}, 16, 3, {2570, 5140, 7710}},
  };
  for (const Case& c : cases) {
    Pic p(2, 2, c.comp, c.bpc);
    for (int i = 0; i < 4; ++i)
      for (uint32_t k = 0; k < c.comp; ++k) {
        if (c.bpc == 8)
          p.buf.data[i * c.comp + k] = uint8_t(c.in[k]);
        else
          reinterpret_cast<uint16_t*>(p.buf.data)[i * c.comp + k] = c.in[k];
      }
    ASSERT_TRUE(CBxPicBufAPI::ConvertBpcComp(p.buf, c.toBpc, c.toComp));
    EXPECT_EQ(p.buf.bpc, c.toBpc);
    EXPECT_EQ(p.buf.comp, c.toComp);
    // The conversion changes the record itself, so the stride has to follow the new shape, without
    // padding.
    EXPECT_EQ(p.buf.stride, 2 * c.toComp * c.toBpc / 8);
    // Looks at the last of the four equal pixels, so a conversion that stops early is caught.
    for (uint32_t k = 0; k < c.toComp; ++k) {
      const uint32_t got = c.toBpc == 8 ? p.buf.data[3 * c.toComp + k]
                                        : reinterpret_cast<uint16_t*>(p.buf.data)[3 * c.toComp + k];
      EXPECT_EQ(got, c.out[k]) << c.bpc << "/" << c.comp << " -> " << c.toBpc << "/" << c.toComp;
    }
  }
}

// ---- View transforms --------------------------------------------------------------------

namespace {

using Transform = bool (*)(SBxPicBuf&, const SBxPicBuf&, const CBxPicMap&);
// The order matters: the constant-picture test picks the two smooth kernels by index 1 and 2.
const Transform kTransforms[] = {CBxPicBufAPI::TransformConstantFast,
                                 CBxPicBufAPI::TransformBilinearFast,
                                 CBxPicBufAPI::TransformBicubicFast};

// Builds the map that puts source point (sx, sy) at destination point (dx, dy): a destination
// coordinate is dx + (x - sx) * scale, and likewise for y.
CBxPicMap Map(double dx, double dy, double sx, double sy, double scale) {
  CBxPicMap m;
  m.Compute(dx, dy, sx, sy, 0, scale);
  return m;
}

}  // namespace

// At scale 1 without a shift, each destination centre falls on a source centre, so even the smooth
// kernels must give the sample full weight and its neighbours none.
TEST(PicBufTransform, IdentityGivesTheSourceBackExactly) {
  for (uint32_t comp : {1u, 3u, 4u}) {
    PaddedPic src(37, 23, comp, 8, 5);
    FillPattern(src.buf);
    for (Transform t : kTransforms) {
      PaddedPic dst(37, 23, comp, 8, 3);
      ASSERT_TRUE(t(dst.buf, src.buf, Map(0, 0, 0, 0, 1)));
      EXPECT_TRUE(SamePixels(dst.buf, src.buf)) << comp;
      EXPECT_TRUE(dst.PaddingIntact());
    }
  }
}

TEST(PicBufTransform, PixelsOutsideTheSourceKeepTheirValue) {
  // The source (4 x 3) shown at (5, 2) in a 12 x 8 surface, scale 1 and scale 2.
  for (double scale : {1.0, 2.0}) {
    Pic src(4, 3, 1, 8);
    CBxPicBufAPI::SetConst(src.buf, 100);
    for (Transform t : kTransforms) {
      PaddedPic dst(12, 8, 1, 8, 4);
      CBxPicBufAPI::SetConst(dst.buf, 7);
      ASSERT_TRUE(t(dst.buf, src.buf, Map(5, 2, 0, 0, scale)));
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
          // At scale 2 the picture spans columns 5 to 13 and rows 2 to 8, so it also runs past the
          // 12-column surface and has to be cut there without touching the padding.
          const bool inside = x >= 5 && x < 5 + 4 * scale && y >= 2 && y < 2 + 3 * scale;
          EXPECT_EQ(*At(dst.buf, x, y), inside ? 100 : 7) << scale << " " << x << "," << y;
        }
      EXPECT_TRUE(dst.PaddingIntact());
    }
  }
}

TEST(PicBufTransform, ScaleTwoRepeatsOrBlendsNeighbours) {
  Pic src(3, 1, 1, 8);
  src.buf.data[0] = 0, src.buf.data[1] = 100, src.buf.data[2] = 200;
  Pic dst(6, 2, 1, 8);
  ASSERT_TRUE(CBxPicBufAPI::TransformConstantFast(dst.buf, src.buf, Map(0, 0, 0, 0, 2)));
  // Destination pixel 3 has its centre at 3.5 / 2 = 1.75, which lies in source pixel 1, value 100.
  const uint8_t nearest[6] = {0, 0, 100, 100, 200, 200};
  EXPECT_EQ(0, std::memcmp(dst.buf.data, nearest, 6));
  ASSERT_TRUE(CBxPicBufAPI::TransformBilinearFast(dst.buf, src.buf, Map(0, 0, 0, 0, 2)));
  // Centres at 0.25, 0.75, ... : edge samples repeated, then quarter blends.
  const uint8_t bilinear[6] = {0, 25, 75, 125, 175, 200};
  EXPECT_EQ(0, std::memcmp(dst.buf.data, bilinear, 6));
  // The source has a single row, so blending downwards meets the repeated edge row and changes
  // nothing.
  EXPECT_EQ(0, std::memcmp(dst.buf.data + dst.buf.stride, bilinear, 6));  // both rows
}

TEST(PicBufTransform, ShiftedAndHalvedMapsPickTheRightSamples) {
  Pic src(8, 8, 3, 8);
  FillPattern(src.buf);
  Pic dst(4, 4, 3, 8);
  // Source (4, 2) at the destination origin, scale 1: a plain shifted crop.
  ASSERT_TRUE(CBxPicBufAPI::TransformConstantFast(dst.buf, src.buf, Map(0, 0, 4, 2, 1)));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(0, std::memcmp(At(dst.buf, x, y), At(src.buf, x + 4, y + 2), 3));
  // Scale 1/2: destination pixel x samples the source centre 2x + 1, i.e. pixel 2x + 1.
  ASSERT_TRUE(CBxPicBufAPI::TransformConstantFast(dst.buf, src.buf, Map(0, 0, 0, 0, 0.5)));
  // The centre (x + 0.5) / 0.5 lies exactly on the border between two source pixels, and the
  // right-hand one is taken; x = 3 gives 7, the last column.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(0, std::memcmp(At(dst.buf, x, y), At(src.buf, 2 * x + 1, 2 * y + 1), 3));
}

TEST(PicBufTransform, SmoothKernelsKeepAConstantPictureConstantAtAnyZoom) {
  Pic src(9, 7, 3, 8);
  // Bicubic weights are partly negative and are meant to add up to one; a sum rounded slightly
  // above it would push 255 past the range of a byte.
  CBxPicBufAPI::SetConst(src.buf, 255);  // the bicubic overshoot must not wrap
  for (double scale : {0.37, 1.0, 2.37, 5.0})
    for (Transform t : {kTransforms[1], kTransforms[2]}) {
      Pic dst(50, 40, 3, 8);
      // Even at scale 5 the picture covers just 45 x 35 of the 50 x 40 pixels, so 0 marks
      // uncovered pixels and 255 covered ones. Any other value means blending with something
      // outside the picture or weights that don't add up.
      CBxPicBufAPI::Zero(dst.buf);
      ASSERT_TRUE(t(dst.buf, src.buf, Map(0.3, 0.6, 0, 0, scale)));
      int nonConstant = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
          const uint8_t v = At(dst.buf, x, y)[1];
          nonConstant += v != 0 && v != 255;
        }
      EXPECT_EQ(nonConstant, 0) << scale;
    }
}

TEST(PicBufTransform, RefusesMismatchedPictures) {
  Pic src8(4, 4, 3, 8), dst1(4, 4, 1, 8), src16(4, 4, 3, 16), dst16(4, 4, 3, 16);
  for (Transform t : kTransforms) {
    // Component counts have to agree, and the next line shows that matching 16-bit pictures are
    // refused as well.
    EXPECT_FALSE(t(dst1.buf, src8.buf, Map(0, 0, 0, 0, 1)));
    EXPECT_FALSE(t(dst16.buf, src16.buf, Map(0, 0, 0, 0, 1)));
    EXPECT_FALSE(t(dst1.buf, src8.buf, Map(0, 0, 0, 0, 0)));
  }
  // A picture panned far out of the view draws nothing; absurd zooms are refused.
  Pic dst8(4, 4, 3, 8);
  CBxPicBufAPI::SetConst(dst8.buf, 9);
  for (Transform t : kTransforms) {
    // Being out of view is a success with nothing to draw, not an error, even with offsets in the
    // millions.
    EXPECT_TRUE(t(dst8.buf, src8.buf, Map(-1e6, 3e6, 0, 0, 1)));
    EXPECT_FALSE(t(dst8.buf, src8.buf, Map(0, 0, 0, 0, 1e-12)));
  }
  for (int i = 0; i < dst8.buf.byteSize; ++i)
    ASSERT_EQ(dst8.buf.data[i], 9);
}

TEST(PicBufMap, MapsPointsBothWays) {
  const CBxPicMap m = Map(10, 20, 100, 50, 2.5);
  int x, y;
  // x is 10 + (104 - 100) * 2.5 = 20 and y is 20 + (48 - 50) * 2.5 = 15. The reverse call below
  // must lead back to the same source point.
  m.MapPointSrcToDst(&x, &y, 104, 48);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 15);
  double sx, sy;
  m.MapPointDstToSrc(&sx, &sy, 20, 15);
  EXPECT_DOUBLE_EQ(sx, 104);
  EXPECT_DOUBLE_EQ(sy, 48);
}

namespace {

// Straightforward references in doubles: the sample at continuous position (sx, sy)
// (pixel centres at +0.5), edge samples repeated.
double RefSample(const SBxPicBuf& src, int x, int y, int c) {
  // Positions outside the picture take the nearest edge sample, so the references can ask for
  // neighbours without checking bounds.
  x = std::min(std::max(x, 0), src.width - 1);
  y = std::min(std::max(y, 0), src.height - 1);
  return At(src, x, y)[c];
}

double RefBilinear(const SBxPicBuf& src, double sx, double sy, int c) {
  // Sample centres sit at +0.5, so subtracting it turns a position into a sample index with a
  // fraction.
  const double px = sx - 0.5, py = sy - 0.5;
  // floor, not a plain cast: near the left edge px can be -0.25, where floor gives -1 and a
  // fraction of 0.75, while a cast would give 0 and a negative fraction.
  const int x0 = int(std::floor(px)), y0 = int(std::floor(py));
  const double fx = px - x0, fy = py - y0;
  return (RefSample(src, x0, y0, c) * (1 - fx) + RefSample(src, x0 + 1, y0, c) * fx) * (1 - fy) +
         (RefSample(src, x0, y0 + 1, c) * (1 - fx) + RefSample(src, x0 + 1, y0 + 1, c) * fx) * fy;
}

// Weight of a sample at distance d: 1 at 0, falling to 0 at 1, slightly negative up to 2, and 0
// beyond. Halfway between samples the four weights are -0.0625, 0.5625, 0.5625 and -0.0625, which
// add up to 1.
double CatmullRom(double d) {
  d = std::fabs(d);
  if (d < 1)
    return 1.5 * d * d * d - 2.5 * d * d + 1;
  if (d < 2)
    return -0.5 * d * d * d + 2.5 * d * d - 4 * d + 2;
  return 0;
}

double RefBicubic(const SBxPicBuf& src, double sx, double sy, int c) {
  const double px = sx - 0.5, py = sy - 0.5;
  const int x0 = int(std::floor(px)), y0 = int(std::floor(py));
  double v = 0;
  // Offsets -1 to 2 around the floor cover each sample nearer than 2, beyond which the weight is
  // zero.
  for (int j = -1; j <= 2; ++j)
    for (int i = -1; i <= 2; ++i)
      v +=
          RefSample(src, x0 + i, y0 + j, c) * CatmullRom(px - (x0 + i)) * CatmullRom(py - (y0 + j));
  // Negative weights can carry the sum outside 0..255 near sharp edges, so the reference is
  // clamped as a byte result must be.
  return std::min(std::max(v, 0.0), 255.0);
}

}  // namespace

// Random pictures at odd zooms and offsets, against the double-precision references;
// the fixed-point kernels may differ by one step.
TEST(PicBufTransform, SmoothKernelsMatchReferencesAtOddZooms) {
  std::mt19937 random(3);
  PaddedPic src(41, 29, 3, 8, 3);
  // The padding gets random bytes too, so a kernel that reads past a row's end instead of
  // repeating the edge sample departs from the reference.
  for (uint8_t& b : src.memory)
    b = uint8_t(random());
  struct Kernel {
    Transform fn;
    double (*ref)(const SBxPicBuf&, double, double, int);
  } kernels[] = {{CBxPicBufAPI::TransformBilinearFast, RefBilinear},
                 {CBxPicBufAPI::TransformBicubicFast, RefBicubic}};
  for (double scale : {0.43, 1.0, 2.37, 7.5})
    for (const Kernel& k : kernels) {
      const CBxPicMap map = Map(-3.2, 4.7, 1.3, 0.6, scale);
      PaddedPic dst(90, 70, 3, 8, 2);
      ASSERT_TRUE(k.fn(dst.buf, src.buf, map));
      int worst = 0, filled = 0;
      for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x) {
          double sx, sy;
          map.MapPointDstToSrc(&sx, &sy, x, y);
          // The map takes a pixel's top-left corner to the source; half a destination pixel is 0.5
          // / scale there, for example 0.067 at 7.5.
          sx += 0.5 / scale, sy += 0.5 / scale;  // the pixel's centre
          const bool inside = sx >= 0 && sx < 41 && sy >= 0 && sy < 29;
          for (int c = 0; c < 3; ++c) {
            const int got = At(dst.buf, x, y)[c];
            if (!inside) {
              // Pixels whose centre misses the source must still hold the value PaddedPic started
              // them with.
              ASSERT_EQ(got, PaddedPic::kMarker) << x << "," << y;
              continue;
            }
            worst = std::max(worst, std::abs(got - int(std::lround(k.ref(src.buf, sx, sy, c)))));
          }
          filled += inside;
        }
      // Guards against a comparison that passes because nothing was drawn. At the smallest scale,
      // 0.43, the picture still covers 14 x 13 = 182 pixels.
      EXPECT_GT(filled, 100) << scale;
      EXPECT_LE(worst, 1) << scale << (k.ref == RefBilinear ? " bilinear" : " bicubic");
      EXPECT_TRUE(dst.PaddingIntact());
    }
}
