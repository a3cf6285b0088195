#include "tests/fuzz/fuzz_support.h"

#include <FreeImage.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// An allocation above 1.5 GB fails, as on a machine with less memory, instead of
// ending the run: some image formats (GIF, among others) make FreeImage allocate what
// their header declares before any size check can be made, and the reader must then
// refuse the file cleanly. Set here so that a rerun of one input behaves as the run.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=1536";
}

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/tarnwick-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("tarnwick fuzz: cannot make a scratch folder");
      std::abort();
    }
    return pattern + "/";
  }();
  return folder;
}

bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

void CheckFailed(const char* what) {
  std::fprintf(stderr, "tarnwick fuzz: check failed: %s\n", what);
  std::abort();
}

bool DeclaresHugePicture(const uint8_t* data, size_t size) {
  FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(data), DWORD(size));
  if (!memory)
    return false;
  bool huge = false;
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory, int(size));
  if (format != FIF_UNKNOWN && FreeImage_FIFSupportsNoPixels(format)) {
    if (FIBITMAP* header = FreeImage_LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS)) {
      huge = uint64_t(FreeImage_GetWidth(header)) * FreeImage_GetHeight(header) > kMaxReadPixels;
      FreeImage_Unload(header);
    }
  }
  FreeImage_CloseMemory(memory);
  return huge;
}
