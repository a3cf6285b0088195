#include "picture/picbuf.h"

#include <cstdlib>

void CBxPicBufAPI::Init(SBxPicBuf& buf) {
  buf = SBxPicBuf{nullptr, 0, 0, 0, 0, 0, 0};
}

bool CBxPicBufAPI::ReinitHeap(SBxPicBuf& buf, int width, int height, uint32_t comp, uint32_t bpc) {
  DoneHeap(buf);
  if (width <= 0 || height <= 0 || comp == 0 || (bpc != 8 && bpc != 16 && bpc != 32)) return false;
  const uint64_t stride = uint64_t(width) * comp * (bpc / 8);
  const uint64_t size = stride * uint64_t(height);
  if (size > 0x7fffffffu) return false;
  buf.data = static_cast<uint8_t*>(std::malloc(size));
  if (!buf.data) return false;
  buf.byteSize = int32_t(size);
  buf.stride = uint32_t(stride);
  buf.width = width;
  buf.height = height;
  buf.comp = comp;
  buf.bpc = bpc;
  return true;
}

void CBxPicBufAPI::DoneHeap(SBxPicBuf& buf) {
  std::free(buf.data);
  Init(buf);
}
