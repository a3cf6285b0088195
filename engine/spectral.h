// The spectral layer: float frame arrays, unscaled real 2-D transforms over FFTW3f,
// and the element-wise operations of the two deconvolution methods.
//
// A frame array holds Nx x Ny single-precision values (Nx even) row by
// row. Rows are `stride` = Nx + 2 floats apart, so that the half spectrum of a real
// transform (Ny rows of Nx / 2 + 1 complex values) fits in place. Real-space
// operations touch columns 0 to Nx - 1 only; the two spare floats of a row hold
// nothing meaningful outside a spectrum.
//
// Neither transform direction scales: InverseFft(ForwardFft(a)) gives Nx * Ny * a.
// Plans are made once per size and thread count and kept for the life of the process
// (the planner is guarded by a mutex; executing plans is thread-safe, so frames of
// one size may share them side by side).
//
// Internal engine header: not for the front end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct FrameLayout {
  int nx = 0;         // columns, even
  int ny = 0;         // rows
  size_t stride = 0;  // floats from one row to the next (nx + 2)
  size_t Count() const { return stride * size_t(ny); }
  float* Row(float* a, int y) const { return a + size_t(y) * stride; }
  const float* Row(const float* a, int y) const { return a + size_t(y) * stride; }
};

FrameLayout MakeFrameLayout(int nx, int ny);

// Bytes of one frame array of this size.
uint64_t FrameArrayBytes(int nx, int ny);

// An owned frame array (aligned for the transforms); empty when allocation failed.
class FrameArray {
 public:
  FrameArray() = default;
  explicit FrameArray(const FrameLayout& layout);
  explicit FrameArray(size_t floats);
  ~FrameArray();
  FrameArray(const FrameArray&) = delete;
  FrameArray& operator=(const FrameArray&) = delete;
  FrameArray(FrameArray&& other) noexcept;
  FrameArray& operator=(FrameArray&& other) noexcept;
  float* get() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  float* data_ = nullptr;
};

// The forward and inverse plans for one frame size (borrowed from the cache).
struct SpectralTransform {
  FrameLayout layout;
  void* forward = nullptr;
  void* inverse = nullptr;
  bool measured = false;  // the plans were measured (row and column plans follow suit)
  int threads = 1;        // threads the plans spread a transform over
  explicit operator bool() const { return forward && inverse; }
};

// How much effort the planner spends: quick plans are made in microseconds; measured
// plans take seconds for large sizes but run up to twice as fast on one thread.
enum class PlanEffort { kQuick, kMeasured };

// Finds or makes the plans for an nx x ny frame (nx even) that spread a transform over
// `threads` threads (0: the engine's thread count). A quick request is served by a
// measured plan when one is cached or remembered in the imported wisdom. Returns an
// empty transform when FFTW cannot plan the size.
SpectralTransform GetSpectralTransform(int nx, int ny, PlanEffort effort, int threads = 0);

// For benchmarks: plan every size as asked, or always quickly, or always measured.
enum class PlanPolicy { kAsAsked, kAlwaysQuick, kAlwaysMeasured };
void SetSpectralPlanPolicy(PlanPolicy policy);

// Measured plans remembered between processes (FFTW wisdom). Import merges a file's
// wisdom; export writes it only when new plans were measured since, through a
// temporary file renamed into place. Both return false when the file cannot be used.
bool ImportSpectralWisdom(const std::string& path);
bool ExportSpectralWisdom(const std::string& path);

// In place, unscaled. The forward result is the half spectrum (interleaved complex).
void ForwardFft(const SpectralTransform& t, float* array);
void InverseFft(const SpectralTransform& t, float* array);

// The same for an array whose content lies in rows 0 to rows - 1. The forward transform
// takes every later row as 0 (whatever it holds) and skips its row transforms; the
// inverse one computes rows 0 to rows - 1 only and leaves garbage in the later rows.
// The 2-D transform is then done as row transforms of the content rows and column
// transforms of the whole half spectrum, which saves the row work of the empty rows.
// With rows above 7/8 of ny these are ForwardFft and InverseFft. The row and column plans are
// made on first use with the effort of t's plans (PrepareContentRows makes them
// beforehand); when they cannot be made the full transforms are used.
void ForwardFftRows(const SpectralTransform& t, float* array, int rows);
void InverseFftRows(const SpectralTransform& t, float* array, int rows);
void PrepareContentRows(const SpectralTransform& t, int rows);

// Spectrum products, frequency by frequency: e = e * p, and e = e * conj(p).
void MulSpectrum(const FrameLayout& l, float* e, const float* p);
void MulSpectrumConj(const FrameLayout& l, float* e, const float* p);

// Sum of the real-space elements in double precision (row sums added in row order, so
// the result does not depend on the thread count).
double SumArray(const FrameLayout& l, const float* a);
// Every real-space element set to v; a copied from b.
void FillArray(const FrameLayout& l, float* a, float v);
void CopyArray(const FrameLayout& l, float* dst, const float* src);

// Vectorised powf and logf over n consecutive floats (in place), with the special
// values of the scalar functions (negative base with a fractional power: NaN; log of
// 0: minus infinity; log of a negative number: NaN).
void PowInPlace(float* a, int n, float alpha);
void LogInPlace(float* a, int n);

// Engine thread count (all cores when 0); the transforms and parallel loops follow it.
void SetSpectralThreads(int count);
int SpectralThreads();

// Planning statistics for the bench: milliseconds spent in the planner so far.
double SpectralPlanningMilliseconds();
