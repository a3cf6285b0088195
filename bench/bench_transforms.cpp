// Transform benchmark: the whole 2-D transform pair of a frame against the pair that
// skips the empty rows below the content (ForwardFftRows / InverseFftRows), on frame
// sizes and content heights of the engine's runs and previews, on all cores and on
// one thread, with quick and with measured plans. The two are timed alternately and
// the medians printed with their ratio, so that a loaded machine affects both alike.
//
// Usage: bench_transforms [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/spectral.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Fill(const FrameLayout& l, float* a, int rows) {
  for (int y = 0; y < l.ny; ++y)
    for (int x = 0; x < l.nx; ++x)
      l.Row(a, y)[x] = y < rows ? float((x * 7 + y * 3) % 251) : 0.0f;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--runs" && i + 1 < argc)
      runs = std::atoi(argv[++i]);
  }
  struct Case {
    const char* name;
    int nx, ny, rows;
  };
  const Case cases[] = {
      {"focus run frame", 2048, 2048, 1850},
      {"motion preview frame", 2048, 2048, 1300},
      {"focus preview frame", 512, 512, 500},
      {"motion run frame", 4096, 4096, 2650},
      {"focus preview, factors 2-7", 500, 500, 500},
      {"motion preview, factors 2-7", 540, 540, 538},
      {"focus run, factors 2-7", 2000, 2000, 1844},
      {"motion run, factors 2-7", 2100, 1890, 1890 - 10},
  };
  for (int threads : {0, 1}) {
    SetSpectralThreads(threads);
    std::printf("\n%d thread%s\n", SpectralThreads(), SpectralThreads() == 1 ? "" : "s");
    for (PlanEffort effort : {PlanEffort::kQuick, PlanEffort::kMeasured}) {
      for (const Case& c : cases) {
        if (threads == 1 && c.nx > 2048 && effort == PlanEffort::kMeasured)
          continue;  // minutes of planning
        const SpectralTransform t = GetSpectralTransform(c.nx, c.ny, effort);
        PrepareContentRows(t, c.rows);
        FrameArray a(t.layout);
        if (!t || !a)
          return 1;
        std::vector<double> whole, skipping;
        for (int r = 0; r < runs; ++r) {
          Fill(t.layout, a.get(), c.rows);
          auto s = Clock::now();
          ForwardFft(t, a.get());
          InverseFft(t, a.get());
          whole.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s).count());
          Fill(t.layout, a.get(), c.rows);
          s = Clock::now();
          ForwardFftRows(t, a.get(), c.rows);
          InverseFftRows(t, a.get(), c.rows);
          skipping.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s).count());
        }
        const double w = Median(whole), k = Median(skipping);
        std::printf(
            "  %-9s %-22s %4d x %4d, %4d rows: whole %8.2f ms  skipping %8.2f ms  "
            "ratio %4.2f\n",
            effort == PlanEffort::kQuick ? "quick" : "measured", c.name, c.nx, c.ny, c.rows, w, k,
            k / w);
        std::fflush(stdout);
      }
    }
  }
  return 0;
}
