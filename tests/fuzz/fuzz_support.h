// Shared helpers of the fuzz targets: a private scratch folder per process, writing
// the fuzzer's bytes to a file there, and a check that aborts with a message (which
// libFuzzer reports as a crash and keeps the input of).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The process's scratch folder (made on first use, under $TMPDIR or /tmp), with a
// trailing slash.
const std::string& ScratchFolder();

// Replaces the file `path` with `size` bytes of `data`; false when it cannot.
bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size);

// Aborts the process with `what` on standard error.
[[noreturn]] void CheckFailed(const char* what);

// Aborts the process with `what` on standard error when `ok` is false.
inline void Require(bool ok, const char* what) {
  if (!ok)
    CheckFailed(what);
}

// Pictures whose header declares more pixels than this are left out by the targets
// that read files: they are valid, but decoding them under the sanitizers takes
// seconds and their memory passes the fuzzer's limit, while the header and size
// checks that matter for them are the same at small sizes.
constexpr uint64_t kMaxReadPixels = 1 << 22;

// Whether the file in `data` declares a picture of more than kMaxReadPixels, for the
// formats whose header FreeImage reads without the pixels.
bool DeclaresHugePicture(const uint8_t* data, size_t size);
