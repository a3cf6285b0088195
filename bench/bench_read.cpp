// Read time of one picture file with the reader that the command-line tool uses
// (ReadImageFile), the reference of the open-to-first-paint benchmark
// (bench/open_to_paint.sh).
//
//   bench_read FILE [RUNS]      prints "read_ms_median=M runs=N"
//
// The first read warms the file cache and is not counted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "picture/image_io.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_read FILE [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  InitImageIO();
  std::vector<double> times;
  for (int i = 0; i <= runs; ++i) {
    ScopedPic picture, mask;
    const auto start = std::chrono::steady_clock::now();
    const ImageReadResult result = ReadImageFile(argv[1], picture.pic, mask.pic);
    const auto end = std::chrono::steady_clock::now();
    if (result != ImageReadResult::kOk) {
      std::fprintf(stderr, "bench_read: %s: %s\n", argv[1], ImageReadResultText(result));
      return 3;
    }
    if (i > 0)
      times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("read_ms_median=%.1f runs=%d\n", times[times.size() / 2], runs);
  DoneImageIO();
  return 0;
}
