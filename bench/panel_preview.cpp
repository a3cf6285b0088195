// Time of one preview of the deblur panel on a 12-megapixel colour picture, in both
// corrections, as the panel computes it on the interface thread: build the PSF,
// restore the shown picture from the opened one, deblur the 300 x 300 region and
// paste it back. The view's cache refresh that follows (an 8-bit copy of the whole
// picture) is timed too, since the user waits for it as well. Each figure is the
// median of several runs; the full-picture copy is the floor the ratios refer to.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/deblur_params.h"
#include "engine/deblur_run.h"
#include "engine/psf.h"
#include "engine/region_deblur.h"
#include "picture/picbuf.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kRuns = 7;

double MedianMs(const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void FillPicture(SBxPicBuf& picture) {
  uint32_t state = 12345;
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* row = picture.data + size_t(y) * picture.stride;
    for (int x = 0; x < picture.width * 3; ++x) {
      state = state * 1664525u + 1013904223u;
      row[x] = uint8_t(((x / 3 / 16 + y / 16) % 2) * 120 + (state >> 28) * 4);
    }
  }
}

struct Pictures {
  ScopedPic openedPic, resultPic, cachePic;
  SBxPicBuf& opened = openedPic.pic;
  SBxPicBuf& result = resultPic.pic;
  SBxPicBuf& cache = cachePic.pic;
};

// One preview with the PSF already in deblurParams.psf; returns the engine's code.
uint8_t PreviewRegion(Pictures& p, const CBxRect<int>& rect) {
  return RunRegionDeblur(p.result, p.opened, rect);
}

}  // namespace

int main() {
  Pictures p;
  if (!CBxPicBufAPI::ReinitHeap(p.opened, kWidth, kHeight, 3, 8) ||
      !CBxPicBufAPI::ReinitHeap(p.result, p.opened)) {
    std::fprintf(stderr, "no memory for the pictures\n");
    return 1;
  }
  FillPicture(p.opened);
  const CBxRect<int> rect{1850, 1350, 2150, 1650};
  const PathPoint path[] = {{1900, 1400, 0}, {1930, 1420, 0}, {1960, 1415, 0}};
  deblurParams.progress = nullptr;
  deblurParams.powerIndex = 1;
  deblurParams.noiseIndex = 1;

  double floor = MedianMs([&] { CBxPicBufAPI::Copy(p.result, p.opened); });
  double cache = MedianMs([&] {
    CBxPicBufAPI::ReinitHeap(p.cache, p.result);
    CBxPicBufAPI::Copy(p.cache, p.result);
    CBxPicBufAPI::ConvertBpcComp(p.cache, 8, 3);
  });
  std::printf("picture %d x %d colour, 8 bits; preview region 300 x 300; median of %d runs\n",
              kWidth, kHeight, kRuns);
  std::printf("%-44s %9.2f ms\n", "full-picture copy (floor)", floor);
  std::printf("%-44s %9.2f ms  %6.1f x floor\n", "view cache refresh", cache, cache / floor);

  for (int method : {0, 1}) {
    deblurParams.method = method;
    const char* methodName = method == 0 ? "Progressive" : "Smoothing";
    for (bool motion : {false, true}) {
      deblurParams.motionMode = motion;
      uint8_t code = 0;
      double ms = MedianMs([&] {
        uint8_t built = motion ? BuildMotionPsf(deblurParams.psf, path, 3, kMotionPreviewSmoothing)
                               : BuildDefocusPsf(deblurParams.psf, DefocusSmoothing(12));
        code = built != kDeblurDone ? built : PreviewRegion(p, rect);
      });
      double psfMs = MedianMs([&] {
        if (motion)
          BuildMotionPsf(deblurParams.psf, path, 3, kMotionPreviewSmoothing);
        else
          BuildDefocusPsf(deblurParams.psf, DefocusSmoothing(12));
      });
      char name[80];
      std::snprintf(name, sizeof(name), "%s preview, %s", motion ? "motion" : "out-of-focus",
                    methodName);
      std::printf("%-44s %9.2f ms  %6.1f x floor  (code %d)\n", name, ms, ms / floor, code);
      std::printf("%-44s %9.2f ms  (PSF %d x %d)\n", "  of which the PSF build", psfMs,
                  deblurParams.psf.width, deblurParams.psf.height);
      std::printf("%-44s %9.2f ms\n", "  with the view cache refresh", ms + cache);
    }
  }
  CBxPicBufAPI::DoneHeap(deblurParams.psf);
  return 0;
}
