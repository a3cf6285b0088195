/*
 * Copies pixels between FreeImage bitmaps and picture buffers, sample by sample where the channel
 * order must be mapped and by whole rows for plain grey. Both directions check the layout first,
 * then allocate, then fill row by row, turning the image upside down because the two sides store
 * rows in opposite order. Reading splits a four-sample bitmap into a three-component picture and a
 * separate one-component mask; writing joins them again. Reading builds its result in local
 * buffers and replaces the caller's at the very end, so an early return leaves those as they were.
 */
#include "picture/freeimage_bridge.h"

#include <cstring>

namespace {

// The stride counts bytes, so the offset is added before the cast to T; size_t keeps the product
// from wrapping at 32 bits on a 64-bit build.
template <class T>
T* PictureRow(const SBxPicBuf& buf, int y) {
  return reinterpret_cast<T*>(buf.data + size_t(buf.stride) * size_t(y));
}

// The mask's rows are read with the picture's sample type and width, so a differing bpc or size
// would misread it or run past a row. A 16-bit mask 100 pixels wide needs a stride of at least 200
// bytes.
bool IsUsableMask(const SBxPicBuf& mask, const SBxPicBuf& picture) {
  return mask.data && mask.comp == 1 && mask.bpc == picture.bpc && mask.width == picture.width &&
         mask.height == picture.height && mask.stride >= uint32_t(mask.width) * mask.bpc / 8;
}

}  // namespace

bool HasWholeSamples(FIBITMAP* bitmap) {
  const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
  const unsigned bpp = FreeImage_GetBPP(bitmap);
  if (type != FIT_BITMAP && type != FIT_UINT16 && type != FIT_RGB16 && type != FIT_RGBA16)
    return false;
  // A 24 bpp standard bitmap gives 3 samples. One of 1 or 4 bpp gives 0 and must be refused before
  // the division below; one of 16 bpp (5-5-5, 5-6-5) gives 2 and is refused as well.
  const unsigned samples = type == FIT_BITMAP ? bpp / 8 : bpp / 16;
  if (samples != 1 && samples != 3 && samples != 4)
    return false;
  const unsigned bpc = bpp / samples;
  return (bpc == 8 || bpc == 16) && bpc * samples == bpp;
}

ImageReadResult ConvertFromBitmap(FIBITMAP* bitmap, SBxPicBuf& picture, SBxPicBuf& mask) {
  if (!bitmap || !FreeImage_HasPixels(bitmap))
    return ImageReadResult::kCorrupt;
  // Must come before the sample arithmetic below, which divides by the sample count and relies on
  // it being 1, 3 or 4.
  if (!HasWholeSamples(bitmap))
    return ImageReadResult::kUnsupportedLayout;
  // A CMYK bitmap also has four samples per pixel, so without this test its black channel would be
  // taken for alpha.
  const FREE_IMAGE_COLOR_TYPE colour = FreeImage_GetColorType(bitmap);
  if (colour == FIC_PALETTE || colour == FIC_CMYK)
    return ImageReadResult::kUnsupportedLayout;

  const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
  const unsigned bpp = FreeImage_GetBPP(bitmap);
  const unsigned samples = type == FIT_BITMAP ? bpp / 8 : bpp / 16;
  const unsigned bpc = bpp / samples;

  const BITMAPINFOHEADER* info = FreeImage_GetInfoHeader(bitmap);
  const int width = info->biWidth;
  const int height = info->biHeight < 0 ? -info->biHeight : info->biHeight;
  if (width <= 0 || height <= 0)
    return ImageReadResult::kCorrupt;

  ScopedPic out, alpha;
  const uint32_t comp = samples == 4 ? 3 : samples;
  if (!CBxPicBufAPI::ReinitHeap(out.pic, width, height, comp, bpc))
    return ImageReadResult::kTooLarge;
  if (samples == 4 && !CBxPicBufAPI::ReinitHeap(alpha.pic, width, height, 1, bpc))
    return ImageReadResult::kTooLarge;

  // FreeImage keeps scan lines bottom up; pictures are top down.
  for (int y = 0; y < height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(bitmap, height - 1 - y);
    if (bpc == 8) {
      uint8_t* d = PictureRow<uint8_t>(out.pic, y);
      if (samples == 4) {
        uint8_t* a = PictureRow<uint8_t>(alpha.pic, y);
        for (int x = 0; x < width; ++x, line += 4, d += 3) {
          // The FI_RGBA_ indices follow the byte order FreeImage was built for, while the
          // picture's order is fixed as blue, green, red.
          d[0] = line[FI_RGBA_BLUE];
          d[1] = line[FI_RGBA_GREEN];
          d[2] = line[FI_RGBA_RED];
          a[x] = line[FI_RGBA_ALPHA];
        }
      } else if (samples == 3) {
        for (int x = 0; x < width; ++x, line += 3, d += 3) {
          d[0] = line[FI_RGBA_BLUE];
          d[1] = line[FI_RGBA_GREEN];
          d[2] = line[FI_RGBA_RED];
        }
      } else if (colour == FIC_MINISWHITE) {
        // The palette runs from white to black: the file shows 255 - index.
        for (int x = 0; x < width; ++x)
          d[x] = uint8_t(255 - line[x]);
      } else {
        // Copies just the samples, not a whole stride, since the row padding of the two buffers
        // may differ.
        std::memcpy(d, line, size_t(width));
      }
    } else {
      uint16_t* d = PictureRow<uint16_t>(out.pic, y);
      if (type == FIT_RGBA16) {
        // The 16-bit structures hold red first, unlike the picture, so samples are moved by field
        // name.
        const FIRGBA16* p = reinterpret_cast<const FIRGBA16*>(line);
        uint16_t* a = PictureRow<uint16_t>(alpha.pic, y);
        for (int x = 0; x < width; ++x, d += 3) {
          d[0] = p[x].blue;
          d[1] = p[x].green;
          d[2] = p[x].red;
          a[x] = p[x].alpha;
        }
      } else if (type == FIT_RGB16) {
        const FIRGB16* p = reinterpret_cast<const FIRGB16*>(line);
        for (int x = 0; x < width; ++x, d += 3) {
          d[0] = p[x].blue;
          d[1] = p[x].green;
          d[2] = p[x].red;
        }
      } else {
        std::memcpy(d, line, size_t(width) * 2);
      }
    }
  }

  CBxPicBufAPI::DoneHeap(picture);
  picture = out.Release();
  // Released even when the new picture has no alpha, or the previous picture's mask would stay
  // attached to it.
  CBxPicBufAPI::DoneHeap(mask);
  if (samples == 4)
    mask = alpha.Release();
  return ImageReadResult::kOk;
}

FIBITMAP* ConvertToBitmap(const SBxPicBuf& picture, const SBxPicBuf& mask, bool* noMemory) {
  if (noMemory)
    *noMemory = false;
  if (!picture.data || picture.width <= 0 || picture.height <= 0 ||
      (picture.comp != 1 && picture.comp != 3) || (picture.bpc != 8 && picture.bpc != 16) ||
      picture.stride < uint32_t(picture.width) * picture.comp * picture.bpc / 8)
    return nullptr;
  const bool withMask = picture.comp == 3 && mask.data;
  // A mask that does not match refuses the whole conversion instead of being dropped; noMemory
  // stays false, which marks the input as the cause.
  if (withMask && !IsUsableMask(mask, picture))
    return nullptr;

  FREE_IMAGE_TYPE type = FIT_BITMAP;
  unsigned bpp = 8;
  if (picture.bpc == 8) {
    bpp = picture.comp == 1 ? 8 : (withMask ? 32 : 24);
  } else if (picture.comp == 1) {
    type = FIT_UINT16;
    bpp = 16;
  } else {
    type = withMask ? FIT_RGBA16 : FIT_RGB16;
    bpp = withMask ? 64 : 48;
  }
  FIBITMAP* bitmap = FreeImage_AllocateT(type, picture.width, picture.height, int(bpp));
  if (!bitmap) {
    if (noMemory)
      *noMemory = true;
    return nullptr;
  }

  const int width = picture.width, height = picture.height;
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap, height - 1 - y);
    if (picture.bpc == 8) {
      const uint8_t* s = PictureRow<const uint8_t>(picture, y);
      if (picture.comp == 1) {
        std::memcpy(line, s, size_t(width));
      } else {
        const uint8_t* a = withMask ? PictureRow<const uint8_t>(mask, y) : nullptr;
        // Without a mask a pixel takes 3 bytes of the scan line, with one 4, matching the 24 or 32
        // bpp chosen above.
        const unsigned step = withMask ? 4 : 3;
        for (int x = 0; x < width; ++x, s += 3, line += step) {
          line[FI_RGBA_BLUE] = s[0];
          line[FI_RGBA_GREEN] = s[1];
          line[FI_RGBA_RED] = s[2];
          // At 24 bpp the alpha index would land on the next pixel's first byte, or beyond the
          // last pixel.
          if (a)
            line[FI_RGBA_ALPHA] = a[x];
        }
      }
    } else {
      const uint16_t* s = PictureRow<const uint16_t>(picture, y);
      if (picture.comp == 1) {
        std::memcpy(line, s, size_t(width) * 2);
      } else if (withMask) {
        const uint16_t* a = PictureRow<const uint16_t>(mask, y);
        FIRGBA16* p = reinterpret_cast<FIRGBA16*>(line);
        for (int x = 0; x < width; ++x, s += 3) {
          p[x].red = s[2];
          p[x].green = s[1];
          p[x].blue = s[0];
          p[x].alpha = a[x];
        }
      } else {
        FIRGB16* p = reinterpret_cast<FIRGB16*>(line);
        for (int x = 0; x < width; ++x, s += 3) {
          p[x].red = s[2];
          p[x].green = s[1];
          p[x].blue = s[0];
        }
      }
    }
  }
  return bitmap;
}
