// Redraw speed of the view transforms: a 3000 x 2000 8-bit colour view filled from a
// 4000 x 3000 picture at a few zooms, against a plain copy of the same 18 MB target
// measured in the same run. Prints the median of several runs of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <tbb/global_control.h>

#include "picture/picbuf.h"

namespace {

constexpr int kSrcWidth = 4000, kSrcHeight = 3000;
constexpr int kViewWidth = 3000, kViewHeight = 2000;

template <class Fn>
double MedianMs(int runs, const Fn& fn) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  ScopedPic srcPic, viewPic, copyPic;
  SBxPicBuf& src = srcPic.pic;
  SBxPicBuf& view = viewPic.pic;
  SBxPicBuf& copy = copyPic.pic;
  if (!CBxPicBufAPI::ReinitHeap(src, kSrcWidth, kSrcHeight, 3, 8) ||
      !CBxPicBufAPI::ReinitHeap(view, kViewWidth, kViewHeight, 3, 8) ||
      !CBxPicBufAPI::ReinitHeap(copy, kViewWidth, kViewHeight, 3, 8)) {
    std::fprintf(stderr, "out of memory\n");
    return 1;
  }
  std::mt19937 random(1);
  for (int32_t i = 0; i < src.byteSize; ++i)
    src.data[i] = uint8_t(random());
  CBxPicBufAPI::SetConst(view, 40);
  CBxPicBufAPI::SetConst(copy, 40);

  // The floor: moving the whole view once, as a redraw must at least do.
  const double floorMs = MedianMs(runs, [&] { std::memcpy(copy.data, view.data, view.byteSize); });
  std::printf("view %d x %d from picture %d x %d, 8-bit colour, median of %d runs\n", kViewWidth,
              kViewHeight, kSrcWidth, kSrcHeight, runs);
  std::printf("floor (memcpy of %.1f MB view): %.2f ms\n", view.byteSize / 1e6, floorMs);

  struct Zoom {
    const char* name;
    double scale;
  } zooms[] = {{"fit (66.7 %)", double(kViewHeight) / kSrcHeight}, {"100 %", 1.0}, {"237 %", 2.37}};
  struct Kernel {
    const char* name;
    bool (*fn)(SBxPicBuf&, const SBxPicBuf&, const CBxPicMap&);
  } kernels[] = {{"nearest", CBxPicBufAPI::TransformConstantFast},
                 {"bilinear", CBxPicBufAPI::TransformBilinearFast},
                 {"bicubic", CBxPicBufAPI::TransformBicubicFast}};
  std::printf("%-14s %-9s %10s %8s %12s %8s\n", "zoom", "kernel", "median ms", "x floor",
              "1 thread ms", "x floor");
  for (const Zoom& z : zooms) {
    // Centre of the picture at the centre of the view.
    CBxPicMap map;
    map.Compute(kViewWidth / 2.0, kViewHeight / 2.0, kSrcWidth / 2.0, kSrcHeight / 2.0, 0, z.scale);
    for (const Kernel& k : kernels) {
      bool ok = true;
      const double ms = MedianMs(runs, [&] { ok = k.fn(view, src, map) && ok; });
      double oneThreadMs;
      {
        tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
        oneThreadMs = MedianMs(runs, [&] { ok = k.fn(view, src, map) && ok; });
      }
      if (!ok)
        std::printf("(transform refused)\n");
      std::printf("%-14s %-9s %10.2f %8.2f %12.2f %8.2f\n", z.name, k.name, ms, ms / floorMs,
                  oneThreadMs, oneThreadMs / floorMs);
    }
  }
  return 0;
}
