// Deblur engine benchmark on a colour photo: by default a 4896 x 2736 (13.4-megapixel)
// crop from the middle of the sample photo, at its own scale. Full runs out of focus
// (level 12, "Progressive" at each power, "Smoothing" at medium power and noise), a
// motion run along a 20-pixel curved path, and 300 x 300 previews in both corrections.
//
// For every case it prints the wall time (median of several runs), the peak memory
// the run added, and the FFT floor: the time of the bare forward and inverse
// transforms that the run needs (four per iteration for every frame, one PSF
// transform per frame size), with the same plans, thread shares and frames side by
// side, measured right after each run in the same process. The ratio run / floor says
// how much the rest of the engine costs.
//
// Usage: bench_engine [PHOTO] [--runs N] [--single-runs N] [--only all|one] [--previews]
//                     [--measured|--quick] [--cases N] [--headline] [--threads LIST]
//                     [--wisdom FILE]
//   --headline      only focus Medium and motion Medium, with their ratio
//   --threads LIST  thread counts to run, for instance 0,2,1 (0: all cores)
//   --wisdom FILE   measured plans are read from and kept in FILE
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/deblur_params.h"
#include "engine/deblur_run.h"
#include "engine/psf.h"
#include "engine/spectral.h"
#include "engine/tiling.h"
#include "picture/image_io.h"
#include "picture/picbuf.h"

namespace {

int caseLimit = 99;  // --cases N: only the first N full runs

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Resident memory of the process in MiB: now, and the peak since the last reset.
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(status, line)) {
    if (line.compare(0, n, key) == 0)
      return std::atol(line.c_str() + n + 1);
  }
  return 0;
}
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Every frame of a run on a width x height picture with deblurParams, with the rows
// of each frame that hold its content.
struct RunFrame {
  FrameGeometry geo;
  int contentRows;
};
std::vector<RunFrame> RunFrames(const RunLayout& layout) {
  std::vector<RunFrame> frames;
  for (int j = 0; j < layout.grid.ny; ++j)
    for (int i = 0; i < layout.grid.nx; ++i) {
      const CBxRect<int> r = layout.Read(i, j);
      const FrameGeometry f = layout.Frame(i, j);
      frames.push_back({f, r.bottom - r.top + f.pad});
    }
  return frames;
}

TileConcurrency RunConcurrency(const RunLayout& layout) {
  return ChooseTileConcurrency(layout, 8, FramesInFlightBudget());
}

// Plans every frame size of the run with the effort and threads the run will choose;
// returns ms.
double PrepareTransforms(int width, int height) {
  const double before = SpectralPlanningMilliseconds();
  const RunLayout layout = PlanRunLayout(width, height, deblurParams);
  const PlanEffort effort = ChoosePlanEffort(layout);
  const int threads = RunConcurrency(layout).threads;
  for (const RunFrame& f : RunFrames(layout))
    PrepareContentRows(GetSpectralTransform(f.geo.nx, f.geo.ny, effort, threads), f.contentRows);
  return SpectralPlanningMilliseconds() - before;
}

// The bare transforms of a run: per frame 4 N (the PSF spectrum once per frame size),
// alternating forward and inverse on one array, the frames side by side as the run
// takes them; the wall time of the transforms alone is summed over the slots' rounds.
double FftFloorMs(int width, int height) {
  const int iterations = FrameIterations(deblurParams.method == 1 ? 1 : 0, deblurParams.powerIndex);
  const RunLayout layout = PlanRunLayout(width, height, deblurParams);
  const PlanEffort effort = ChoosePlanEffort(layout);
  const TileConcurrency concurrency = RunConcurrency(layout);
  const std::vector<RunFrame> frames = RunFrames(layout);
  std::vector<std::pair<int, int>> sizes;
  std::vector<double> slotMs(size_t(concurrency.slots), 0.0);
  std::vector<FrameArray> arrays(size_t(concurrency.slots));
  ForIndicesInSlots(
      int(frames.size()), concurrency,
      [&](int slot, int index) {
        const FrameGeometry& f = frames[size_t(index)].geo;
        const SpectralTransform t = GetSpectralTransform(f.nx, f.ny, effort, concurrency.threads);
        const FrameLayout& l = t.layout;
        FrameArray& a = arrays[size_t(slot)];
        a = FrameArray(l);
        const int transforms = 4 * iterations;
        for (int k = 0; k < transforms; ++k) {
          if (k % 2 == 0) {
            // Fresh, bounded data before each forward transform (not timed).
            FillArray(l, a.get(), 1.0f);
            l.Row(a.get(), 1)[1] = 3.0f;
          }
          const auto start = Clock::now();
          k % 2 == 0 ? ForwardFft(t, a.get()) : InverseFft(t, a.get());
          slotMs[size_t(slot)] += Ms(start, Clock::now());
        }
        return true;
      },
      [] {});
  double total = *std::max_element(slotMs.begin(), slotMs.end());
  // One PSF spectrum per frame size, before the frames start.
  for (const RunFrame& rf : frames) {
    const std::pair<int, int> key{rf.geo.nx, rf.geo.ny};
    if (std::find(sizes.begin(), sizes.end(), key) != sizes.end())
      continue;
    sizes.push_back(key);
    const SpectralTransform t =
        GetSpectralTransform(key.first, key.second, effort, concurrency.threads);
    FrameArray a(t.layout);
    FillArray(t.layout, a.get(), 1.0f);
    const auto start = Clock::now();
    ForwardFft(t, a.get());
    total += Ms(start, Clock::now());
  }
  return total;
}

struct Figures {
  double wallMs, floorMs, ratio, peakMiB, peakTotalMiB, estimateMiB;
};

Figures TimeRuns(const SBxPicBuf& source, SBxPicBuf& destination, int runs) {
  std::vector<double> walls, floors, ratios, peaks, totals;
  for (int r = 0; r < runs; ++r) {
    const long baseKb = StatusKb("VmRSS:");
    ResetPeak();
    const auto start = Clock::now();
    const uint8_t code = RunDeblur(destination, source);
    const double wall = Ms(start, Clock::now());
    const long peakKb = StatusKb("VmHWM:");
    if (code != kDeblurDone)
      std::printf("  (run returned %u)\n", code);
    const double floor = FftFloorMs(source.width, source.height);
    walls.push_back(wall);
    floors.push_back(floor);
    ratios.push_back(wall / floor);
    peaks.push_back((peakKb - baseKb) / 1024.0);
    totals.push_back(peakKb / 1024.0);
  }
  const double estimate =
      DeblurRunBytes(source.width, source.height, source.comp, source.bpc) / 1048576.0;
  return {Median(walls), Median(floors), Median(ratios), Median(peaks), Median(totals), estimate};
}

void PrintRow(const char* name, const Figures& f, int runs) {
  std::printf(
      "  %-36s %7.0f ms  floor %7.0f ms  ratio %4.2f  peak +%4.0f MiB (process %4.0f MiB, "
      "estimate %4.0f MiB)  (%d run%s)\n",
      name, f.wallMs, f.floorMs, f.ratio, f.peakMiB, f.peakTotalMiB, f.estimateMiB, runs,
      runs == 1 ? "" : "s");
  std::fflush(stdout);
}

// A 20-pixel curved path (its points span 20 pixels horizontally).
const PathPoint kPath[] = {{100, 100, 0}, {106, 104, 0}, {113, 105, 0}, {120, 102, 0}};

void SetCase(int method, int power, int noise, bool motion) {
  deblurParams.method = method;
  deblurParams.powerIndex = power;
  deblurParams.noiseIndex = noise;
  deblurParams.motionMode = motion;
  deblurParams.ownPsf = false;
  if (motion) {
    BuildMotionPsf(deblurParams.psf, kPath, 4, kMotionRunSmoothing);
  } else {
    BuildDefocusPsf(deblurParams.psf, DefocusSmoothing(12));
  }
}

bool headline = false;
bool previewsDone = false;
std::string wisdomFile;

void BenchThreads(int threads, const SBxPicBuf& photo, SBxPicBuf& result, int runs, bool fullRuns) {
  SetEngineThreads(threads);
  std::printf("\n%d thread%s\n", EngineThreads(), EngineThreads() == 1 ? "" : "s");
  struct Case {
    const char* name;
    int method, power, noise;
    bool motion;
  };
  const Case cases[] = {
      {"focus 12, Progressive, Low", 0, 0, 1, false},
      {"focus 12, Progressive, Medium", 0, 1, 1, false},
      {"focus 12, Progressive, High", 0, 2, 1, false},
      {"focus 12, Smoothing, Medium/Medium", 1, 1, 1, false},
      {"motion 20 px, Progressive, Medium", 0, 1, 1, true},
  };
  int done = 0;
  double focusMs = 0;
  for (const Case& c : cases) {
    if (!fullRuns || done++ == caseLimit)
      break;
    const bool headlineCase = c.power == 1 && c.method == 0;
    if (headline && !headlineCase)
      continue;
    SetCase(c.method, c.power, c.noise, c.motion);
    const double planMs = PrepareTransforms(photo.width, photo.height);
    if (planMs > 1)
      std::printf(
          "  (measuring plans for the next case: %.0f ms, once per machine and thread count)\n",
          planMs);
    if (!wisdomFile.empty())
      SaveEngineWisdom(wisdomFile.c_str());
    const Figures f = TimeRuns(photo, result, runs);
    PrintRow(c.name, f, runs);
    if (headlineCase && !c.motion)
      focusMs = f.wallMs;
    if (headlineCase && c.motion && focusMs > 0)
      std::printf("  motion / focus (Medium): %.2f\n", f.wallMs / focusMs);
  }
  if (previewsDone)
    return;
  previewsDone = true;

  // Previews: a 300 x 300 region, as the panel deblurs it on the interface thread. The
  // first call in a process includes making the plans for its frame size.
  ScopedPic crop, out;
  CBxPicBufAPI::ReinitHeap(crop.pic, 300, 300, 3, 8);
  CBxPicBufAPI::ReinitHeap(out.pic, crop.pic);
  CBxPicBufAPI::Copy(crop.pic, photo, CBxRect<int>{1800, 1300, 2100, 1600});
  for (bool motion : {false, true}) {
    deblurParams.method = 0;
    deblurParams.powerIndex = 1;
    deblurParams.motionMode = motion;
    std::vector<double> psfTimes, times;
    double first = 0;
    for (int r = 0; r < 7; ++r) {
      const auto a = Clock::now();
      if (motion) {
        BuildMotionPsf(deblurParams.psf, kPath, 4, kMotionPreviewSmoothing);
      } else {
        BuildDefocusPsf(deblurParams.psf, DefocusSmoothing(12));
      }
      const auto b = Clock::now();
      RunDeblur(out.pic, crop.pic);
      const auto c = Clock::now();
      if (r == 0) {
        first = Ms(a, c);
      } else {
        psfTimes.push_back(Ms(a, b));
        times.push_back(Ms(b, c));
      }
    }
    const double floor = FftFloorMs(300, 300);
    std::printf(
        "  preview 300 x 300, %-6s  first %6.0f ms  then %6.1f ms (PSF %5.1f + run %6.1f)"
        "  floor %6.1f ms  ratio %4.2f\n",
        motion ? "motion" : "focus", first, Median(psfTimes) + Median(times), Median(psfTimes),
        Median(times), floor, Median(times) / floor);
  }
}

}  // namespace

// The sample photo beside the sources (bench programs run from the build tree).
std::string DefaultPhoto() {
  std::string here = __FILE__;
  here = here.substr(0, here.find_last_of('/') + 1);
  return here + "../samples/seeding_by_Clements_Engelhardt.jpg";
}

int main(int argc, char** argv) {
  std::string path = DefaultPhoto();
  int runs = 3, singleRuns = 1;
  std::string only = "both";
  std::string threadList;
  bool fullRuns = true;
  const char* measuredNote = " (plans as the engine chooses them)";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (a == "--single-runs" && i + 1 < argc) {
      singleRuns = std::atoi(argv[++i]);
    } else if (a == "--cases" && i + 1 < argc) {
      caseLimit = std::atoi(argv[++i]);
    } else if (a == "--measured") {
      SetSpectralPlanPolicy(PlanPolicy::kAlwaysMeasured);
      measuredNote = " (measured plans forced, as with remembered wisdom)";
    } else if (a == "--quick") {
      SetSpectralPlanPolicy(PlanPolicy::kAlwaysQuick);
      measuredNote = " (quick plans forced)";
    } else if (a == "--previews") {
      fullRuns = false;
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (a == "--headline") {
      headline = true;
    } else if (a == "--threads" && i + 1 < argc) {
      threadList = argv[++i];
    } else if (a == "--wisdom" && i + 1 < argc) {
      wisdomFile = argv[++i];
    } else {
      path = a;
    }
  }
  ScopedPic loaded, mask, photo, result;
  if (ReadImageFile(path, loaded.pic, mask.pic) != ImageReadResult::kOk || loaded.pic.comp != 3) {
    std::fprintf(stderr, "bench_engine: cannot read the colour photo %s\n", path.c_str());
    return 1;
  }
  // 4896 x 2736 (13.4 megapixels) from the middle of the photo, at its own scale (the
  // whole photo when it is smaller).
  const int cropW = std::min(4896, loaded.pic.width), cropH = std::min(2736, loaded.pic.height);
  CBxPicBufAPI::ReinitHeap(photo.pic, cropW, cropH, 3, 8);
  const int left = (loaded.pic.width - cropW) / 2, top = (loaded.pic.height - cropH) / 2;
  CBxPicBufAPI::Copy(photo.pic, loaded.pic, CBxRect<int>{left, top, left + cropW, top + cropH});
  CBxPicBufAPI::DoneHeap(loaded.pic);
  CBxPicBufAPI::ReinitHeap(result.pic, photo.pic);
  std::printf("bench_engine: %d x %d colour photo from %s; pictures %.0f MiB (source + result)\n",
              photo.pic.width, photo.pic.height, path.c_str(), 2 * photo.pic.byteSize / 1048576.0);
  std::printf("peak: resident memory the run added over the pictures (median)\n");
  std::printf("transform plans:%s\n", measuredNote);
  if (!wisdomFile.empty())
    LoadEngineWisdom(wisdomFile.c_str());
  if (!threadList.empty()) {
    size_t at = 0;
    while (at <= threadList.size()) {
      const size_t comma = std::min(threadList.find(',', at), threadList.size());
      const int threads = std::atoi(threadList.substr(at, comma - at).c_str());
      BenchThreads(threads, photo.pic, result.pic, runs, fullRuns);
      at = comma + 1;
    }
  } else {
    if (only != "one")
      BenchThreads(0, photo.pic, result.pic, runs, fullRuns);
    if (only != "all")
      BenchThreads(1, photo.pic, result.pic, singleRuns, fullRuns);
  }
  if (!wisdomFile.empty())
    SaveEngineWisdom(wisdomFile.c_str());
  return 0;
}
