// Conversions between FreeImage bitmaps and picture buffers. Core-internal: this
// header includes FreeImage.h, so the Win32 front end must not include it (it goes
// through picture/image_io.h).
#pragma once

#include <FreeImage.h>

#include "picture/image_io.h"
#include "picture/picbuf.h"

// Whether the bitmap's image type and bit count give whole 8- or 16-bit samples, one,
// three or four per pixel: the layouts that ConvertFromBitmap can take (colour type
// aside). Works on a header-only bitmap (FIF_LOAD_NOPIXELS) too.
bool HasWholeSamples(FIBITMAP* bitmap);

// Turns a bitmap into a picture and, for bitmaps with four samples per pixel, an
// alpha mask. Refused (kUnsupportedLayout): palette and CMYK bitmaps, bitmaps
// without whole 8- or 16-bit samples (1, 2 or 4 bits, 5-5-5 and 5-6-5), two-sample
// bitmaps, and every image type other than standard bitmaps, FIT_UINT16, FIT_RGB16
// and FIT_RGBA16 (integer and floating-point types that are not photographs). An
// 8-bit min-is-white grey bitmap is inverted, so that the picture holds the grey
// that the file shows. kTooLarge when the picture's storage cannot be had.
//
// On kOk, picture and mask are replaced (mask released when there is no alpha); on a
// refusal both are unchanged. The caller keeps and unloads the bitmap.
ImageReadResult ConvertFromBitmap(FIBITMAP* bitmap, SBxPicBuf& picture, SBxPicBuf& mask);

// A new bitmap holding the picture and, for 3-component pictures, the mask (ignored
// when empty; must have the picture's size and bpc otherwise):
//
//   1 comp, 8-bit              FIT_BITMAP  8 bpp (grey palette)
//   1 comp, 16-bit             FIT_UINT16  16 bpp
//   3 comp, 8-bit              FIT_BITMAP  24 bpp (blue, green, red as stored)
//   3 comp, 8-bit + mask       FIT_BITMAP  32 bpp (mask as alpha)
//   3 comp, 16-bit             FIT_RGB16   48 bpp
//   3 comp, 16-bit + mask      FIT_RGBA16  64 bpp (mask as alpha)
//
// Picture row y becomes scan line height - 1 - y. Null when the picture has no such
// form (see ImageReadError) or the bitmap cannot be allocated; `*noMemory` (if
// given) tells the two apart. The caller unloads the bitmap.
FIBITMAP* ConvertToBitmap(const SBxPicBuf& picture,
                          const SBxPicBuf& mask,
                          bool* noMemory = nullptr);

// Owns a FreeImage bitmap for one scope.
class ScopedBitmap {
 public:
  explicit ScopedBitmap(FIBITMAP* bitmap = nullptr) : bitmap_(bitmap) {}
  ~ScopedBitmap() {
    if (bitmap_)
      FreeImage_Unload(bitmap_);
  }
  ScopedBitmap(const ScopedBitmap&) = delete;
  ScopedBitmap& operator=(const ScopedBitmap&) = delete;
  FIBITMAP* get() const { return bitmap_; }
  void reset(FIBITMAP* bitmap) {
    if (bitmap_)
      FreeImage_Unload(bitmap_);
    bitmap_ = bitmap;
  }

 private:
  FIBITMAP* bitmap_;
};
