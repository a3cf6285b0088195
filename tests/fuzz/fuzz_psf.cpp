// Fuzz target of the imported PSF: the bytes become a picture file, read and turned
// into a PSF as "Import my own PSF" and the command line's --psf do (read, made
// 8-bit grey, each sample divided by the sum). A PSF that comes back is a
// one-component float picture of the file's size, without negative or non-finite
// samples, that sums to 1; a refusal leaves the previous PSF untouched.
//
// Inputs starting with the byte '~' skip the file: the next bytes give a raw
// picture's width, height, components and depth and then its samples, so that the
// conversion itself meets layouts and values that no file reader gives (three
// components, float samples, a single huge sample).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/deblur_params.h"
#include "engine/psf.h"
#include "picture/image_io.h"
#include "picture/picbuf.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int kMaxRawSide = 256;

// The PSF that every run starts from: a 2 x 1 picture, to see that a refusal keeps it.
void SetPreviousPsf(SBxPicBuf& psf) {
  Require(CBxPicBufAPI::ReinitHeap(psf, 2, 1, 1, 32), "no memory for the previous PSF");
  reinterpret_cast<float*>(psf.data)[0] = 0.25f;
  reinterpret_cast<float*>(psf.data)[1] = 0.75f;
}

bool IsPreviousPsf(const SBxPicBuf& psf) {
  const float* d = reinterpret_cast<const float*>(psf.data);
  return psf.width == 2 && psf.height == 1 && psf.bpc == 32 && d[0] == 0.25f && d[1] == 0.75f;
}

void CheckPsf(const SBxPicBuf& source, uint8_t built, const SBxPicBuf& psf) {
  if (built != kDeblurDone) {
    Require(built == kDeblurRefused, "a PSF build with another code than done or refused");
    Require(IsPreviousPsf(psf), "a refused PSF that changed the previous one");
    return;
  }
  Require(source.comp == 1 && (source.bpc == 8 || source.bpc == 16),
          "a PSF made from a picture that is not 8- or 16-bit grey");
  Require(psf.data && psf.comp == 1 && psf.bpc == 32, "a PSF that is not one float component");
  Require(psf.width == source.width && psf.height == source.height,
          "a PSF of another size than its picture");
  Require(psf.stride == uint32_t(psf.width) * 4, "a PSF with padded rows");
  double sum = 0;
  for (int y = 0; y < psf.height; ++y) {
    const float* row = reinterpret_cast<const float*>(psf.data + size_t(y) * psf.stride);
    for (int x = 0; x < psf.width; ++x) {
      Require(std::isfinite(row[x]) && row[x] >= 0, "a PSF sample that is negative or not finite");
      sum += row[x];
    }
  }
  // Float rounding of up to a few million terms.
  Require(std::fabs(sum - 1) < 1e-3, "a PSF that does not sum to 1");
}

uint8_t FromFile(const uint8_t* data, size_t size, SBxPicBuf& psf) {
  if (DeclaresHugePicture(data, size))
    return kDeblurRefused;
  const std::string input = ScratchFolder() + "psf";
  Require(WriteWholeFile(input, data, size), "cannot write the input file");
  ScopedPic picture, mask;
  if (ReadImageFile(input, picture.pic, mask.pic) != ImageReadResult::kOk)
    return kDeblurRefused;
  // The importer's own steps, as the panel and the command line take them.
  Require(CBxPicBufAPI::ConvertBpcComp(picture.pic, 8, 1),
          "a read picture that cannot be made grey");
  Require(picture.pic.comp == 1 && picture.pic.bpc == 8, "grey conversion gave another layout");
  const uint8_t built = PsfFromPicture(psf, picture.pic);
  CheckPsf(picture.pic, built, psf);
  return built;
}

void FromRaw(const uint8_t* data, size_t size, SBxPicBuf& psf) {
  if (size < 4)
    return;
  const int width = 1 + data[0] % kMaxRawSide, height = 1 + data[1] % kMaxRawSide;
  const uint32_t comp = data[2] & 1 ? 3 : 1;
  const uint32_t bpcs[] = {8, 16, 32, 8};
  const uint32_t bpc = bpcs[data[3] & 3];
  data += 4;
  size -= 4;
  ScopedPic picture;
  Require(CBxPicBufAPI::ReinitHeap(picture.pic, width, height, comp, bpc),
          "no memory for a small picture");
  // The bytes fill the samples in turn, repeated when they run out.
  const size_t bytes = size_t(picture.pic.byteSize);
  for (size_t i = 0; i < bytes; ++i)
    picture.pic.data[i] = size ? data[i % size] : 0;
  if (bpc == 32) {
    // Keep float samples finite, as no picture holds anything else.
    float* f = reinterpret_cast<float*>(picture.pic.data);
    for (size_t i = 0; i < bytes / 4; ++i) {
      if (!std::isfinite(f[i]))
        f[i] = 0;
    }
  }
  CheckPsf(picture.pic, PsfFromPicture(psf, picture.pic), psf);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitImageIO();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScopedPic psf;
  SetPreviousPsf(psf.pic);
  if (size > 0 && data[0] == '~')
    FromRaw(data + 1, size - 1, psf.pic);
  else
    FromFile(data, size, psf.pic);
  return 0;
}
