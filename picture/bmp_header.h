// BMP headers read by the program itself. FreeImage 3.18 decodes only the OS/2 core
// header (12 bytes) and the 40-byte Windows header; image editors and converters
// write the longer versions (52, 56, 108 and 124 bytes) by default. Their first 40
// bytes are the 40-byte header, and their colour masks sit where a 40-byte header's
// bit-field masks would follow it, so such a file can be handed to FreeImage in the
// short form. 32-bit pixels are taken as raw bytes and sorted by the masks here,
// since FreeImage ignores masks other than the usual ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/picbuf.h"

struct BmpLayout {
  uint32_t headerSize = 0;  // of the information header: 12, 40, 52, 56, 64, 108, 124...
  int32_t width = 0;
  int32_t height = 0;  // negative: rows top down
  uint32_t bitCount = 0;
  uint32_t compression = 0;  // BI_RGB 0, BI_RLE8 1, BI_RLE4 2, BI_BITFIELDS 3, ...
  uint32_t pixelOffset = 0;
  uint32_t colours = 0;  // entries of the colour table
  // Red, green, blue and alpha masks of 16- and 32-bit pixels (0: none).
  uint32_t masks[4] = {0, 0, 0, 0};
};

enum class BmpKind {
  kFreeImage,    // FreeImage reads the file as it is
  kShortForm,    // FreeImage reads it once the header is given in its short form
  kUnsupported,  // a valid layout that FreeImage cannot decode (JPEG or PNG inside,
                 // OS/2 Huffman or RLE24 compression, masks of other than 8-bit fields)
  kDamaged,      // the header cannot be a BMP's
};

// Reads the headers at the start of a BMP file (`size` bytes available; 70 are
// enough for the masks, the full file for the colour table).
BmpKind InspectBmp(const uint8_t* data, size_t size, BmpLayout& layout);

// Rewrites a whole BMP file held in `file` into the short form, in place: a 40-byte
// header, the masks of 16-bit bit fields after it, the colour table after them, the
// pixels where they were. 32-bit pixels are declared plain (BI_RGB), so that
// FreeImage hands their four bytes over unchanged. False when the file is too short
// for its own header or colour table.
bool MakeShortFormBmp(std::vector<uint8_t>& file, const BmpLayout& layout);

// Whether a 32-bit BMP of this layout can carry an alpha channel: a plain (BI_RGB)
// file may use its fourth byte for it, a bit-field file when it has an alpha mask.
bool BmpMayHaveAlpha(const BmpLayout& layout);

// After FreeImage's raw read of a 32-bit BMP (picture = bytes 0, 1, 2 of each pixel,
// mask = byte 3), sorts the samples by the file's masks into blue, green, red and
// alpha. The mask is released when the file has no alpha channel or its alpha is 0
// everywhere (the common XRGB layout): such a picture is opaque.
void SortBmpChannels(const BmpLayout& layout, SBxPicBuf& picture, SBxPicBuf& mask);
