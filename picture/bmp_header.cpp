#include "picture/bmp_header.h"

#include <cstring>

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kShortHeaderBytes = 40;
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(v >> (8 * i));
}

// The byte of a 32-bit pixel that an 8-bit field mask selects; -1 for no mask, -2 for
// a mask that is not one whole byte.
int MaskByte(uint32_t mask) {
  if (mask == 0)
    return -1;
  for (int b = 0; b < 4; ++b)
    if (mask == 0xFFu << (8 * b))
      return b;
  return -2;
}

// Bytes 0..3 of each 32-bit pixel that hold blue, green, red and alpha (-1: none).
void ChannelBytes(const BmpLayout& layout, int bytes[4]) {
  if (layout.compression == kRgb) {
    bytes[0] = 0, bytes[1] = 1, bytes[2] = 2, bytes[3] = 3;
    return;
  }
  bytes[0] = MaskByte(layout.masks[2]);
  bytes[1] = MaskByte(layout.masks[1]);
  bytes[2] = MaskByte(layout.masks[0]);
  bytes[3] = MaskByte(layout.masks[3]);
}

bool DistinctWholeBytes(const BmpLayout& layout) {
  int bytes[4];
  ChannelBytes(layout, bytes);
  for (int i = 0; i < 4; ++i) {
    if (bytes[i] == -2 || (i < 3 && bytes[i] < 0))
      return false;
    for (int j = 0; j < i; ++j)
      if (bytes[i] >= 0 && bytes[i] == bytes[j])
        return false;
  }
  return true;
}

}  // namespace

BmpKind InspectBmp(const uint8_t* data, size_t size, BmpLayout& layout) {
  if (size < kFileHeaderBytes + 4 || data[0] != 'B' || data[1] != 'M')
    return BmpKind::kDamaged;
  layout = BmpLayout{};
  layout.pixelOffset = Le32(data + 10);
  layout.headerSize = Le32(data + 14);
  const uint8_t* info = data + kFileHeaderBytes;
  if (layout.headerSize == 12) {  // OS/2 1.x core header, which FreeImage reads
    if (size < kFileHeaderBytes + 12)
      return BmpKind::kDamaged;
    layout.width = int16_t(Le16(info + 4));
    layout.height = int16_t(Le16(info + 6));
    layout.bitCount = Le16(info + 10);
    return BmpKind::kFreeImage;
  }
  if (layout.headerSize < kShortHeaderBytes || layout.headerSize > 4096)
    return layout.headerSize >= 16 && layout.headerSize < kShortHeaderBytes
               ? BmpKind::kUnsupported  // a short OS/2 2.x header
               : BmpKind::kDamaged;
  if (size < kFileHeaderBytes + kShortHeaderBytes)
    return BmpKind::kDamaged;
  layout.width = int32_t(Le32(info + 4));
  layout.height = int32_t(Le32(info + 8));
  layout.bitCount = Le16(info + 14);
  layout.compression = Le32(info + 16);
  layout.colours = Le32(info + 32);
  if (layout.bitCount <= 8 && layout.colours == 0)
    layout.colours = 1u << layout.bitCount;
  if (layout.bitCount > 8)
    layout.colours = 0;  // a colour table beside true-colour pixels only suggests colours

  // OS/2 2.x headers (64 bytes) share the first 40 bytes, but their compressions 3 and
  // 4 are Huffman and RLE24, which FreeImage cannot decode.
  const bool os2 = layout.headerSize == 64;
  const uint32_t c = layout.compression;
  if (os2 && c != kRgb && c != kRle8 && c != kRle4)
    return BmpKind::kUnsupported;
  // JPEG or PNG inside (4, 5), CMYK (11 to 13) and anything newer.
  if (c != kRgb && c != kRle8 && c != kRle4 && c != kBitFields && c != kAlphaBitFields)
    return BmpKind::kUnsupported;
  if ((c == kRle8 && layout.bitCount != 8) || (c == kRle4 && layout.bitCount != 4) ||
      ((c == kBitFields || c == kAlphaBitFields) && layout.bitCount != 16 && layout.bitCount != 32))
    return BmpKind::kDamaged;

  if (c == kBitFields || c == kAlphaBitFields) {
    // The masks follow a 40-byte header; the longer headers hold them in the same
    // place, with the alpha mask after them from 56 bytes on.
    const int count = layout.headerSize >= 56 || c == kAlphaBitFields ? 4 : 3;
    if (size < kFileHeaderBytes + kShortHeaderBytes + 4 * size_t(count))
      return BmpKind::kDamaged;
    for (int i = 0; i < count; ++i)
      layout.masks[i] = Le32(data + kFileHeaderBytes + kShortHeaderBytes + 4 * i);
    if (layout.bitCount == 32 && !DistinctWholeBytes(layout))
      return BmpKind::kUnsupported;  // 10-bit or other fields
  }
  if (layout.bitCount == 32 && (c == kBitFields || c == kAlphaBitFields))
    return BmpKind::kShortForm;  // FreeImage would read the bytes in the usual order
  return layout.headerSize == kShortHeaderBytes ? BmpKind::kFreeImage : BmpKind::kShortForm;
}

bool MakeShortFormBmp(std::vector<uint8_t>& file, const BmpLayout& layout) {
  const size_t tableAt =
      size_t(kFileHeaderBytes) + layout.headerSize +
      (layout.headerSize == kShortHeaderBytes &&
               (layout.compression == kBitFields || layout.compression == kAlphaBitFields)
           ? (layout.compression == kBitFields ? 12 : 16)
           : 0);
  const size_t tableBytes = size_t(layout.colours) * 4;
  if (file.size() < tableAt + tableBytes || layout.pixelOffset < tableAt + tableBytes)
    return false;
  uint8_t* info = file.data() + kFileHeaderBytes;
  PutLe32(info, kShortHeaderBytes);
  size_t next = kFileHeaderBytes + kShortHeaderBytes;
  if (layout.bitCount == 32) {
    PutLe32(info + 16, kRgb);  // the four bytes as they are; the masks are applied later
  } else if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
    PutLe32(info + 16, kBitFields);
    for (int i = 0; i < 3; ++i)
      PutLe32(file.data() + next + 4 * i, layout.masks[i]);
    next += 12;
  }
  PutLe32(info + 32, layout.colours);
  if (tableBytes)
    std::memmove(file.data() + next, file.data() + tableAt, tableBytes);
  return true;
}

bool BmpMayHaveAlpha(const BmpLayout& layout) {
  if (layout.bitCount != 32)
    return false;
  return layout.compression == kRgb || layout.masks[3] != 0;
}

void SortBmpChannels(const BmpLayout& layout, SBxPicBuf& picture, SBxPicBuf& mask) {
  if (layout.bitCount != 32 || picture.comp != 3 || picture.bpc != 8)
    return;
  int bytes[4];
  ChannelBytes(layout, bytes);
  if (bytes[0] < 0 || bytes[1] < 0 || bytes[2] < 0)
    return;  // not a layout that reading accepts (DistinctWholeBytes)
  const bool hasMask = mask.data && mask.width == picture.width && mask.height == picture.height;
  const bool usual =
      bytes[0] == 0 && bytes[1] == 1 && bytes[2] == 2 && (bytes[3] == 3 || bytes[3] < 0);
  bool anyAlpha = false;
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* p = picture.data + size_t(picture.stride) * y;
    uint8_t* a = hasMask ? mask.data + size_t(mask.stride) * y : nullptr;
    for (int x = 0; x < picture.width; ++x, p += 3) {
      const uint8_t raw[4] = {p[0], p[1], p[2], a ? a[x] : uint8_t(255)};
      if (!usual) {
        for (int c = 0; c < 3; ++c)
          p[c] = raw[bytes[c]];
      }
      if (a) {
        a[x] = bytes[3] >= 0 ? raw[bytes[3]] : 0;
        anyAlpha = anyAlpha || a[x] != 0;
      }
    }
  }
  if (!BmpMayHaveAlpha(layout) || !anyAlpha)
    CBxPicBufAPI::DoneHeap(mask);
}
