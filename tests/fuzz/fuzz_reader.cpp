// Fuzz target of the file reader: the bytes become a file, which ReadImageFile reads.
// A picture that comes back must be well formed (size, depth, components, mask that
// matches), and must save to each of the four formats the program writes: 16-bit
// pictures are refused by BMP and JPEG with UnsupportedImageFormat and no file, every
// other save writes a file that reads back. The lossless formats must give the
// same samples back.
#include <cstdint>
#include <cstring>
#include <string>

#include "picture/image_io.h"
#include "picture/picbuf.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Only pictures up to this size are saved: saving larger ones is the same code, slower.
constexpr int64_t kMaxSavedPixels = 1 << 20;
// JPEG holds no side longer than this; such a save fails with a write error.
constexpr int kMaxJpegSide = 65500;

bool SameSamples(const SBxPicBuf& a, const SBxPicBuf& b) {
  if (a.width != b.width || a.height != b.height || a.comp != b.comp || a.bpc != b.bpc)
    return false;
  if (!a.data || !b.data)
    return a.data == b.data;
  const size_t rowBytes = size_t(a.width) * a.comp * a.bpc / 8;
  for (int y = 0; y < a.height; ++y) {
    if (std::memcmp(a.data + size_t(y) * a.stride, b.data + size_t(y) * b.stride, rowBytes) != 0)
      return false;
  }
  return true;
}

// An alpha mask that is opaque everywhere shows what no mask shows: a writer may drop
// it (FreeImage's PNG writer does), so an absent mask equals an opaque one.
bool SameAlpha(const SBxPicBuf& a, const SBxPicBuf& b) {
  if (a.data && b.data)
    return SameSamples(a, b);
  const SBxPicBuf& present = a.data ? a : b;
  if (!present.data)
    return true;
  for (int y = 0; y < present.height; ++y) {
    const uint8_t* row = present.data + size_t(y) * present.stride;
    for (int x = 0; x < present.width; ++x) {
      const bool opaque =
          present.bpc == 8 ? row[x] == 0xff : reinterpret_cast<const uint16_t*>(row)[x] == 0xffff;
      if (!opaque)
        return false;
    }
  }
  return true;
}

void CheckShape(const SBxPicBuf& picture, const SBxPicBuf& mask) {
  Require(picture.data != nullptr, "a picture read without samples");
  Require(picture.width > 0 && picture.height > 0, "a picture read with an empty size");
  Require(picture.comp == 1 || picture.comp == 3, "a picture read with 2 or 4+ components");
  Require(picture.bpc == 8 || picture.bpc == 16, "a picture read with other than 8 or 16 bits");
  Require(picture.stride == uint32_t(picture.width) * picture.comp * picture.bpc / 8,
          "a picture read with padded rows");
  Require(int64_t(picture.byteSize) == int64_t(picture.stride) * picture.height,
          "a picture whose byteSize is not stride x height");
  if (!mask.data)
    return;
  Require(mask.width == picture.width && mask.height == picture.height,
          "a mask of another size than its picture");
  Require(mask.comp == 1 && mask.bpc == picture.bpc, "a mask of another layout");
  Require(mask.stride == uint32_t(mask.width) * mask.bpc / 8, "a mask with padded rows");
}

void CheckSave(const SBxPicBuf& picture,
               const SBxPicBuf& mask,
               const std::string& input,
               int format,
               const char* name) {
  const std::string target = ScratchFolder() + name;
  std::remove(target.c_str());
  const SaveResult saved = TrySavePicture(picture, mask, target, input, format, 75);
  if (!FormatAcceptsPicture(format, picture.comp, picture.bpc)) {
    Require(saved == SaveResult::kUnsupportedFormat, "a 16-bit picture saved to BMP or JPEG");
    return;
  }
  if (format == kFormatJpeg && (picture.width > kMaxJpegSide || picture.height > kMaxJpegSide)) {
    Require(saved == SaveResult::kWriteFailed, "a JPEG saved beyond its largest side");
    return;
  }
  // The metadata comes from the fuzzed file; a file whose metadata cannot be read
  // again is still a saved picture.
  Require(saved == SaveResult::kSaved || saved == SaveResult::kSavedWithoutMetadata,
          "a well-formed picture that does not save");

  ScopedPic back, backMask;
  const ImageReadResult read = ReadImageFile(target, back.pic, backMask.pic);
  Require(read == ImageReadResult::kOk, "a saved picture that does not read back");
  Require(back.pic.width == picture.width && back.pic.height == picture.height,
          "a saved picture that reads back at another size");
  if (format == kFormatJpeg)
    return;
  // BMP keeps no 8-bit alpha written by this program's writer in every reader, so
  // only the picture is compared there; PNG and TIFF keep everything.
  Require(SameSamples(back.pic, picture), "a lossless save that changes the samples");
  if (format != kFormatBmp)
    Require(SameAlpha(backMask.pic, mask), "a lossless save that changes the alpha");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitImageIO();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (DeclaresHugePicture(data, size))
    return 0;
  const std::string input = ScratchFolder() + "input";
  Require(WriteWholeFile(input, data, size), "cannot write the input file");
  ScopedPic picture, mask;
  if (ReadImageFile(input, picture.pic, mask.pic) != ImageReadResult::kOk)
    return 0;
  CheckShape(picture.pic, mask.pic);
  if (int64_t(picture.pic.width) * picture.pic.height > kMaxSavedPixels)
    return 0;
  CheckSave(picture.pic, mask.pic, input, kFormatBmp, "out.bmp");
  CheckSave(picture.pic, mask.pic, input, kFormatTiff, "out.tif");
  CheckSave(picture.pic, mask.pic, input, kFormatPng, "out.png");
  CheckSave(picture.pic, mask.pic, input, kFormatJpeg, "out.jpg");
  return 0;
}
