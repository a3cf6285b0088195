#include "engine/spectral.h"

#include <fftw3.h>
#include <immintrin.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <algorithm>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/parallel_rows.h"
#ifdef _WIN32
#include "engine/portable_pow_log.h"
#include "picture/windows_files.h"
#endif

namespace {

std::mutex plannerMutex;  // FFTW's planner is not thread-safe
int threadCount = 0;      // 0 until first resolved
std::unique_ptr<tbb::global_control> threadLimit;
double planningMs = 0;
PlanPolicy planPolicy = PlanPolicy::kAsAsked;
bool wisdomChanged = false;  // plans measured since the last export
constexpr double kMeasureSecondsPerPlan = 1.0;

struct PlanPair {
  fftwf_plan forward = nullptr;
  fftwf_plan inverse = nullptr;
};
// Key: nx, ny, threads, measured.
std::map<std::tuple<int, int, int, bool>, PlanPair> planCache;

// FFTW's multi-threaded transforms hand their jobs to the oneTBB scheduler, so the
// transforms and the engine's parallel loops share one pool of threads and one limit.
void RunFftwJobs(void* (*work)(char*), char* jobData, size_t jobSize, int jobCount, void*) {
  tbb::parallel_for(
      0, jobCount, 1, [&](int i) { work(jobData + jobSize * size_t(i)); },
      tbb::simple_partitioner());
}

int ResolvedThreads() {
  if (threadCount <= 0)
    threadCount = tbb::info::default_concurrency();
  return threadCount;
}

void InitFftwThreads() {
  static bool done = false;
  if (done)
    return;
  fftwf_init_threads();
  fftwf_threads_set_callback(RunFftwJobs, nullptr);
  done = true;
}

}  // namespace

#ifndef _WIN32
// glibc's vector math library (libmvec, pulled in by libm): 4-wide SSE variants are
// part of the x86-64 baseline this core is built for, 8-wide AVX2 variants are used
// when the processor has AVX2 and FMA. Their results are within a few units in the
// last place of the scalar functions and they keep the scalar special values.
extern "C" __m128 _ZGVbN4vv_powf(__m128, __m128);
extern "C" __m128 _ZGVbN4v_logf(__m128);

#pragma GCC push_options
#pragma GCC target("avx2,fma")
extern "C" __m256 _ZGVdN8vv_powf(__m256, __m256);
extern "C" __m256 _ZGVdN8v_logf(__m256);
namespace {
// Every element goes through the vector function, the last few through a padded lane
// buffer: an element's result then does not depend on where a parallel block starts.
void PowAvx2(float* a, int n, float alpha) {
  const __m256 e = _mm256_set1_ps(alpha);
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_ps(a + i, _ZGVdN8vv_powf(_mm256_loadu_ps(a + i), e));
  if (i < n) {
    alignas(32) float lanes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    std::copy(a + i, a + n, lanes);
    _mm256_store_ps(lanes, _ZGVdN8vv_powf(_mm256_load_ps(lanes), e));
    std::copy(lanes, lanes + (n - i), a + i);
  }
}
void LogAvx2(float* a, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_ps(a + i, _ZGVdN8v_logf(_mm256_loadu_ps(a + i)));
  if (i < n) {
    alignas(32) float lanes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    std::copy(a + i, a + n, lanes);
    _mm256_store_ps(lanes, _ZGVdN8v_logf(_mm256_load_ps(lanes)));
    std::copy(lanes, lanes + (n - i), a + i);
  }
}
}  // namespace
#pragma GCC pop_options

namespace {
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}
}  // namespace

void PowInPlace(float* a, int n, float alpha) {
  if (HasAvx2())
    return PowAvx2(a, n, alpha);
  const __m128 e = _mm_set1_ps(alpha);
  int i = 0;
  for (; i + 4 <= n; i += 4)
    _mm_storeu_ps(a + i, _ZGVbN4vv_powf(_mm_loadu_ps(a + i), e));
  if (i < n) {
    alignas(16) float lanes[4] = {1, 1, 1, 1};
    std::copy(a + i, a + n, lanes);
    _mm_store_ps(lanes, _ZGVbN4vv_powf(_mm_load_ps(lanes), e));
    std::copy(lanes, lanes + (n - i), a + i);
  }
}

void LogInPlace(float* a, int n) {
  if (HasAvx2())
    return LogAvx2(a, n);
  int i = 0;
  for (; i + 4 <= n; i += 4)
    _mm_storeu_ps(a + i, _ZGVbN4v_logf(_mm_loadu_ps(a + i)));
  if (i < n) {
    alignas(16) float lanes[4] = {1, 1, 1, 1};
    std::copy(a + i, a + n, lanes);
    _mm_store_ps(lanes, _ZGVbN4v_logf(_mm_load_ps(lanes)));
    std::copy(lanes, lanes + (n - i), a + i);
  }
}
#else
// Windows has no vector math library, and MinGW-w64's scalar powf and logf are slow:
// the project's own SSE2 versions (within one unit in the last place).
void PowInPlace(float* a, int n, float alpha) {
  portable_math::PowInPlace(a, n, alpha);
}

void LogInPlace(float* a, int n) {
  portable_math::LogInPlace(a, n);
}
#endif

FrameLayout MakeFrameLayout(int nx, int ny) {
  FrameLayout l;
  l.nx = nx;
  l.ny = ny;
  l.stride = size_t(nx) + 2;
  return l;
}

uint64_t FrameArrayBytes(int nx, int ny) {
  return (uint64_t(nx) + 2) * uint64_t(ny) * sizeof(float);
}

FrameArray::FrameArray(const FrameLayout& layout) : FrameArray(layout.Count()) {}
namespace {
// Frame arrays are tens of megabytes. glibc raises its mapping threshold to the size
// of a freed mapped block (up to 32 MiB), after which arrays of that size come from the
// heap and stay resident when freed, in every thread's arena: the resident size of a
// run with frames side by side then grows well beyond what it holds. A fixed threshold
// keeps large blocks mapped and returned on release.
#ifdef __GLIBC__
const bool largeBlocksMapped = mallopt(M_MMAP_THRESHOLD, 1 << 20) != 0;
#endif
}  // namespace

FrameArray::FrameArray(size_t floats) {
  data_ = static_cast<float*>(fftwf_malloc(floats * sizeof(float)));
}
FrameArray::~FrameArray() {
  fftwf_free(data_);
}
FrameArray::FrameArray(FrameArray&& other) noexcept : data_(other.data_) {
  other.data_ = nullptr;
}
FrameArray& FrameArray::operator=(FrameArray&& other) noexcept {
  std::swap(data_, other.data_);
  return *this;
}

void SetSpectralThreads(int count) {
  std::lock_guard<std::mutex> lock(plannerMutex);
  threadCount = count > 0 ? count : tbb::info::default_concurrency();
  threadLimit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                      size_t(threadCount));
}

int SpectralThreads() {
  std::lock_guard<std::mutex> lock(plannerMutex);
  return ResolvedThreads();
}

double SpectralPlanningMilliseconds() {
  std::lock_guard<std::mutex> lock(plannerMutex);
  return planningMs;
}

namespace {

// Keeps a pair only when both plans were made; a half pair is destroyed.
PlanPair CompletePair(PlanPair pair) {
  if (pair.forward && pair.inverse)
    return pair;
  if (pair.forward)
    fftwf_destroy_plan(pair.forward);
  if (pair.inverse)
    fftwf_destroy_plan(pair.inverse);
  return PlanPair();
}

// Plans a pair with `make` on a scratch array, under plannerMutex: remembered
// measurements (wisdom) first, which give a measured pair at no cost, unless
// measuring is asked for anyway or quick plans are forced; then a new plan.
// *pairMeasured tells whether the pair that came back is a measured one.
template <class Make>
PlanPair PlanWithWisdom(float* scratch,
                        bool measured,
                        int threads,
                        const Make& make,
                        bool* pairMeasured) {
  const auto start = std::chrono::steady_clock::now();
  fftwf_plan_with_nthreads(threads);
  PlanPair pair;
  *pairMeasured = measured;
  if (!measured && planPolicy != PlanPolicy::kAlwaysQuick) {
    pair = CompletePair(make(scratch, FFTW_MEASURE | FFTW_WISDOM_ONLY));
    *pairMeasured = pair.forward != nullptr;
  }
  if (!pair.forward) {
    // A measurement is bounded in time: on a loaded machine measuring a large frame
    // size on many threads could otherwise take tens of seconds.
    if (measured)
      fftwf_set_timelimit(kMeasureSecondsPerPlan);
    pair = CompletePair(make(scratch, measured ? FFTW_MEASURE : FFTW_ESTIMATE));
    fftwf_set_timelimit(FFTW_NO_TIMELIMIT);
    if (measured)
      wisdomChanged = true;
  }
  planningMs +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return pair;
}

SpectralTransform FromPair(SpectralTransform t, const PlanPair& pair) {
  t.forward = pair.forward;
  t.inverse = pair.inverse;
  return t;
}

}  // namespace

void SetSpectralPlanPolicy(PlanPolicy policy) {
  std::lock_guard<std::mutex> lock(plannerMutex);
  planPolicy = policy;
}

SpectralTransform GetSpectralTransform(int nx, int ny, PlanEffort effort, int threads) {
  SpectralTransform t;
  t.layout = MakeFrameLayout(nx, ny);
  if (nx < 2 || ny < 2 || nx % 2 != 0)
    return t;
  std::lock_guard<std::mutex> lock(plannerMutex);
  InitFftwThreads();
  if (planPolicy == PlanPolicy::kAlwaysQuick)
    effort = PlanEffort::kQuick;
  if (planPolicy == PlanPolicy::kAlwaysMeasured)
    effort = PlanEffort::kMeasured;
  if (threads <= 0)
    threads = ResolvedThreads();
  t.threads = threads;
  const bool measured = effort == PlanEffort::kMeasured;
  // A measured plan serves quick requests too (unless quick plans are forced).
  if (planPolicy != PlanPolicy::kAlwaysQuick) {
    auto it = planCache.find({nx, ny, threads, true});
    if (it != planCache.end()) {
      t.measured = true;
      return FromPair(t, it->second);
    }
  }
  if (!measured) {
    auto it = planCache.find({nx, ny, threads, false});
    if (it != planCache.end())
      return FromPair(t, it->second);
  }
  // Measuring overwrites the arrays, so plan on a scratch array of the same alignment
  // (fftwf_malloc) as every frame array; the plans are then run on other arrays.
  FrameArray scratch(t.layout);
  if (!scratch)
    return t;
  bool pairMeasured = false;
  const PlanPair pair = PlanWithWisdom(
      scratch.get(), measured, threads,
      [&](float* a, unsigned flags) {
        fftwf_complex* c = reinterpret_cast<fftwf_complex*>(a);
        PlanPair p;
        p.forward = fftwf_plan_dft_r2c_2d(ny, nx, a, c, flags);
        p.inverse = fftwf_plan_dft_c2r_2d(ny, nx, c, a, flags);
        return p;
      },
      &pairMeasured);
  if (!pair.forward)
    return t;
  planCache[{nx, ny, threads, pairMeasured}] = pair;
  t.measured = pairMeasured;
  return FromPair(t, pair);
}

bool ImportSpectralWisdom(const std::string& path) {
  std::lock_guard<std::mutex> lock(plannerMutex);
  InitFftwThreads();
  return fftwf_import_wisdom_from_filename(path.c_str()) != 0;
}

bool ExportSpectralWisdom(const std::string& path) {
  std::lock_guard<std::mutex> lock(plannerMutex);
  if (!wisdomChanged)
    return true;
  // Written beside the target and renamed into place, so that a reader never sees a
  // half-written file, even with several processes at work.
  const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
  // Another process may have added plans to the file since it was read: merge them in
  // first, so that neither process's measurements are lost.
  fftwf_import_wisdom_from_filename(path.c_str());
  if (!fftwf_export_wisdom_to_filename(temporary.c_str())) {
    std::remove(temporary.c_str());
    return false;
  }
#ifdef _WIN32
  const bool replaced = ReplaceWithFile(temporary, path);  // rename does not replace there
#else
  const bool replaced = std::rename(temporary.c_str(), path.c_str()) == 0;
#endif
  if (!replaced) {
    std::remove(temporary.c_str());
    return false;
  }
  wisdomChanged = false;
  return true;
}

namespace {

// Row and column plans of a frame size whose content lies in the first rows. Key: nx,
// ny, rows (0 for the column plans), threads, measured.
struct RowColumnPlans {
  fftwf_plan rowForward = nullptr, rowInverse = nullptr;  // rows x r2c / c2r of nx
  fftwf_plan colForward = nullptr, colInverse = nullptr;  // nx / 2 + 1 x c2c of ny
};
std::map<std::tuple<int, int, int, int, bool>, PlanPair> partCache;

// Plans one pair of part transforms under plannerMutex, on a scratch frame.
template <class Make>
PlanPair MakePartPlans(const FrameLayout& l, bool measured, int threads, const Make& make) {
  FrameArray scratch(l);
  if (!scratch)
    return PlanPair();
  bool pairMeasured = false;
  return PlanWithWisdom(scratch.get(), measured, threads, make, &pairMeasured);
}

PlanPair FindPartPlans(const FrameLayout& l, int rows, bool measured, int threads) {
  const auto key = std::make_tuple(l.nx, l.ny, rows, threads, measured);
  auto it = partCache.find(key);
  if (it != partCache.end())
    return it->second;
  const int nx = l.nx, ny = l.ny;
  const int cols = nx / 2 + 1;
  const int complexStride = int(l.stride / 2);
  PlanPair pair;
  if (rows > 0) {
    pair = MakePartPlans(l, measured, threads, [&](float* a, unsigned flags) {
      fftwf_complex* c = reinterpret_cast<fftwf_complex*>(a);
      PlanPair p;
      p.forward = fftwf_plan_many_dft_r2c(1, &nx, rows, a, nullptr, 1, int(l.stride), c, nullptr, 1,
                                          complexStride, flags);
      p.inverse = fftwf_plan_many_dft_c2r(1, &nx, rows, c, nullptr, 1, complexStride, a, nullptr, 1,
                                          int(l.stride), flags);
      return p;
    });
  } else {
    pair = MakePartPlans(l, measured, threads, [&](float* a, unsigned flags) {
      fftwf_complex* c = reinterpret_cast<fftwf_complex*>(a);
      PlanPair p;
      p.forward = fftwf_plan_many_dft(1, &ny, cols, c, nullptr, complexStride, 1, c, nullptr,
                                      complexStride, 1, FFTW_FORWARD, flags);
      p.inverse = fftwf_plan_many_dft(1, &ny, cols, c, nullptr, complexStride, 1, c, nullptr,
                                      complexStride, 1, FFTW_BACKWARD, flags);
      return p;
    });
  }
  // A failed pair is remembered too, so that the full transforms serve without
  // planning again.
  partCache[key] = pair;
  return pair;
}

bool GetRowColumnPlans(const SpectralTransform& t, int rows, RowColumnPlans* plans) {
  std::lock_guard<std::mutex> lock(plannerMutex);
  InitFftwThreads();
  const bool measured = t.measured && planPolicy != PlanPolicy::kAlwaysQuick;
  const PlanPair r = FindPartPlans(t.layout, rows, measured, t.threads);
  const PlanPair c = FindPartPlans(t.layout, 0, measured, t.threads);
  if (!r.forward || !c.forward)
    return false;
  plans->rowForward = r.forward;
  plans->rowInverse = r.inverse;
  plans->colForward = c.forward;
  plans->colInverse = c.inverse;
  return true;
}

// Skipping the empty rows pays only when they are many: with a few empty rows the
// separate row and column transforms cost more than the whole transform (measured on
// a 540 x 540 preview frame with 2 empty rows: 3 times slower on 16 threads).
bool UsesContentRows(const SpectralTransform& t, int rows) {
  return rows > 0 && rows <= t.layout.ny - t.layout.ny / 8 && t.layout.nx >= 2;
}

}  // namespace

void PrepareContentRows(const SpectralTransform& t, int rows) {
  RowColumnPlans plans;
  if (UsesContentRows(t, rows))
    GetRowColumnPlans(t, rows, &plans);
}

void ForwardFftRows(const SpectralTransform& t, float* array, int rows) {
  const FrameLayout& l = t.layout;
  // The empty rows are 0, and so are their spectra.
  auto clearEmptyRows = [&] {
    ForRowBlocks(
        l.ny - rows,
        [&](int y0, int y1) { std::fill(l.Row(array, rows + y0), l.Row(array, rows + y1), 0.0f); },
        l.nx);
  };
  if (!UsesContentRows(t, rows)) {
    if (rows > 0 && rows < l.ny)
      clearEmptyRows();
    return ForwardFft(t, array);
  }
  RowColumnPlans plans;
  if (!GetRowColumnPlans(t, rows, &plans)) {
    clearEmptyRows();
    return ForwardFft(t, array);
  }
  fftwf_complex* c = reinterpret_cast<fftwf_complex*>(array);
  fftwf_execute_dft_r2c(plans.rowForward, array, c);
  clearEmptyRows();
  fftwf_execute_dft(plans.colForward, c, c);
}

void InverseFftRows(const SpectralTransform& t, float* array, int rows) {
  RowColumnPlans plans;
  if (!UsesContentRows(t, rows) || !GetRowColumnPlans(t, rows, &plans))
    return InverseFft(t, array);
  fftwf_complex* c = reinterpret_cast<fftwf_complex*>(array);
  fftwf_execute_dft(plans.colInverse, c, c);
  fftwf_execute_dft_c2r(plans.rowInverse, c, array);
}

void ForwardFft(const SpectralTransform& t, float* array) {
  fftwf_execute_dft_r2c(static_cast<fftwf_plan>(t.forward), array,
                        reinterpret_cast<fftwf_complex*>(array));
}

void InverseFft(const SpectralTransform& t, float* array) {
  fftwf_execute_dft_c2r(static_cast<fftwf_plan>(t.inverse), reinterpret_cast<fftwf_complex*>(array),
                        array);
}

namespace {
// The half spectrum fills the whole array: stride / 2 complex values per row.
template <bool kConjugate>
void MulSpectrumRows(const FrameLayout& l, float* e, const float* p) {
  const size_t perRow = l.stride / 2;
  ForFrameRows(l, [&](int y0, int y1) {
    const size_t begin = size_t(y0) * perRow, end = size_t(y1) * perRow;
    for (size_t k = begin; k < end; ++k) {
      const float a = e[2 * k], b = e[2 * k + 1];
      const float c = p[2 * k], d = kConjugate ? -p[2 * k + 1] : p[2 * k + 1];
      e[2 * k] = a * c - b * d;
      e[2 * k + 1] = a * d + b * c;
    }
  });
}
}  // namespace

void MulSpectrum(const FrameLayout& l, float* e, const float* p) {
  MulSpectrumRows<false>(l, e, p);
}

void MulSpectrumConj(const FrameLayout& l, float* e, const float* p) {
  MulSpectrumRows<true>(l, e, p);
}

double SumArray(const FrameLayout& l, const float* a) {
  std::vector<double> rowSums(size_t(l.ny), 0.0);
  ForFrameRows(l, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const float* row = l.Row(a, y);
      double s = 0;
      for (int x = 0; x < l.nx; ++x)
        s += row[x];
      rowSums[size_t(y)] = s;
    }
  });
  double total = 0;
  for (double s : rowSums)
    total += s;
  return total;
}

void FillArray(const FrameLayout& l, float* a, float v) {
  ForFrameRows(l, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      float* row = l.Row(a, y);
      for (int x = 0; x < l.nx; ++x)
        row[x] = v;
    }
  });
}

void CopyArray(const FrameLayout& l, float* dst, const float* src) {
  ForFrameRows(l, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const float* s = l.Row(src, y);
      float* d = l.Row(dst, y);
      for (int x = 0; x < l.nx; ++x)
        d[x] = s[x];
    }
  });
}
