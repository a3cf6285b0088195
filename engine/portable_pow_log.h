// Power and natural logarithm of float arrays without a vector math library, for the
// platforms whose C runtime has none or slow ones (the Windows build: MinGW-w64's
// powf and logf are about 20 times slower than glibc's). Positive normal inputs go
// through double-precision polynomials (relative error below 1e-12 before the
// rounding to float, so the results are the correctly rounded ones almost always);
// zero, negative, subnormal, infinite and NaN inputs go to std::pow and std::log,
// which keep their special values.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace portable_math {

constexpr double kLn2 = 0.69314718055994530942;
constexpr int kBlock = 64;

inline bool IsPositiveNormal(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits >= 0x00800000u && bits < 0x7f800000u;
}

// log2(x) of a positive normal float: x = m * 2^e with m in [sqrt(1/2), sqrt(2)), and
// log(m) = 2 atanh(s) with s = (m - 1) / (m + 1), |s| < 0.1716, as an odd series.
inline double Log2Normal(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  int e = int(bits >> 23) - 127;
  bits = (bits & 0x007fffffu) | 0x3f800000u;
  float mantissa;
  std::memcpy(&mantissa, &bits, sizeof mantissa);
  double m = mantissa;
  const bool high = m > 1.4142135623730951;
  m = high ? m * 0.5 : m;
  e += high ? 1 : 0;
  const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
  double p = 1.0 / 15;
  p = p * s2 + 1.0 / 13;
  p = p * s2 + 1.0 / 11;
  p = p * s2 + 1.0 / 9;
  p = p * s2 + 1.0 / 7;
  p = p * s2 + 1.0 / 5;
  p = p * s2 + 1.0 / 3;
  p = p * s2 + 1.0;
  return double(e) + 2.0 * s * p * (1.0 / kLn2);
}

// 2^y for any finite y: 2^n * 2^f with n the nearest integer and |f| <= 1/2, 2^f by
// its Taylor series; y is clamped where the float result is 0 or infinite anyway.
inline double Exp2(double y) {
  y = y < -200.0 ? -200.0 : (y > 200.0 ? 200.0 : y);
  // Adding 1.5 * 2^52 rounds y to an integer (to nearest) and leaves that integer in
  // the low bits of the sum.
  const double shifted = y + 6755399441055744.0;
  uint64_t shiftedBits;
  std::memcpy(&shiftedBits, &shifted, sizeof shiftedBits);
  const int64_t whole = int64_t(int32_t(uint32_t(shiftedBits)));
  const double n = shifted - 6755399441055744.0;
  const double t = (y - n) * kLn2;
  double p = 1.0 / 479001600;  // 1/12!
  p = p * t + 1.0 / 39916800;
  p = p * t + 1.0 / 3628800;
  p = p * t + 1.0 / 362880;
  p = p * t + 1.0 / 40320;
  p = p * t + 1.0 / 5040;
  p = p * t + 1.0 / 720;
  p = p * t + 1.0 / 120;
  p = p * t + 1.0 / 24;
  p = p * t + 1.0 / 6;
  p = p * t + 0.5;
  p = p * t + 1.0;
  p = p * t + 1.0;
  const uint64_t scaleBits = uint64_t(whole + 1023) << 52;
  double scale;
  std::memcpy(&scale, &scaleBits, sizeof scale);
  return p * scale;
}

// The same two functions, four floats at a time in SSE2 (two doubles per register),
// with the same operations in the same order, so both paths give the same results.
struct Log2Pair {
  __m128d low, high;
};

inline Log2Pair Log2Normal4(__m128 x) {
  const __m128i bits = _mm_castps_si128(x);
  __m128i e = _mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(127));
  __m128 m = _mm_castsi128_ps(
      _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007fffff)), _mm_set1_epi32(0x3f800000)));
  const __m128 high = _mm_cmpgt_ps(m, _mm_set1_ps(1.41421356f));
  // The float compare against sqrt(2) rounded down to float gives the same choice as the
  // double compare: no float mantissa lies between the two.
  m = _mm_or_ps(_mm_and_ps(high, _mm_mul_ps(m, _mm_set1_ps(0.5f))), _mm_andnot_ps(high, m));
  e = _mm_sub_epi32(e, _mm_castps_si128(high));  // high lanes are -1
  Log2Pair r;
  const __m128d halves[2] = {_mm_cvtps_pd(m), _mm_cvtps_pd(_mm_movehl_ps(m, m))};
  const __m128d exps[2] = {_mm_cvtepi32_pd(e), _mm_cvtepi32_pd(_mm_shuffle_epi32(e, 0xee))};
  __m128d out[2];
  const __m128d one = _mm_set1_pd(1.0);
  for (int h = 0; h < 2; ++h) {
    const __m128d md = halves[h];
    const __m128d sv = _mm_div_pd(_mm_sub_pd(md, one), _mm_add_pd(md, one));
    const __m128d s2 = _mm_mul_pd(sv, sv);
    __m128d p = _mm_set1_pd(1.0 / 15);
    p = _mm_add_pd(_mm_mul_pd(p, s2), _mm_set1_pd(1.0 / 13));
    p = _mm_add_pd(_mm_mul_pd(p, s2), _mm_set1_pd(1.0 / 11));
    p = _mm_add_pd(_mm_mul_pd(p, s2), _mm_set1_pd(1.0 / 9));
    p = _mm_add_pd(_mm_mul_pd(p, s2), _mm_set1_pd(1.0 / 7));
    p = _mm_add_pd(_mm_mul_pd(p, s2), _mm_set1_pd(1.0 / 5));
    p = _mm_add_pd(_mm_mul_pd(p, s2), _mm_set1_pd(1.0 / 3));
    p = _mm_add_pd(_mm_mul_pd(p, s2), one);
    const __m128d term =
        _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(_mm_set1_pd(2.0), sv), p), _mm_set1_pd(1.0 / kLn2));
    out[h] = _mm_add_pd(exps[h], term);
  }
  r.low = out[0];
  r.high = out[1];
  return r;
}

inline __m128d Exp2Pair(__m128d y) {
  y = _mm_max_pd(_mm_min_pd(y, _mm_set1_pd(200.0)), _mm_set1_pd(-200.0));
  const __m128d magic = _mm_set1_pd(6755399441055744.0);
  const __m128d shifted = _mm_add_pd(y, magic);
  const __m128d n = _mm_sub_pd(shifted, magic);
  const __m128d t = _mm_mul_pd(_mm_sub_pd(y, n), _mm_set1_pd(kLn2));
  __m128d p = _mm_set1_pd(1.0 / 479001600);
  const double coefficients[] = {1.0 / 39916800, 1.0 / 3628800, 1.0 / 362880, 1.0 / 40320,
                                 1.0 / 5040,     1.0 / 720,     1.0 / 120,    1.0 / 24,
                                 1.0 / 6,        0.5,           1.0,          1.0};
  for (double c : coefficients)
    p = _mm_add_pd(_mm_mul_pd(p, t), _mm_set1_pd(c));
  // The sum's bits are those of 1.5 * 2^52 plus n: adding the exponent bias and shifting
  // by 52 leaves exactly the bits of 2^n.
  const __m128i scale =
      _mm_slli_epi64(_mm_add_epi64(_mm_castpd_si128(shifted), _mm_set1_epi64x(1023)), 52);
  return _mm_mul_pd(p, _mm_castsi128_pd(scale));
}

inline __m128 ToFloats(__m128d low, __m128d high) {
  return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

// The same again, eight floats at a time in AVX2 (four doubles per register), for the
// processors that have it. No FMA: the products and sums round as in the other paths.
#pragma GCC push_options
#pragma GCC target("avx2")
inline void Log2Normal8(__m256 x, __m256d* low, __m256d* high) {
  const __m256i bits = _mm256_castps_si256(x);
  __m256i e = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127));
  __m256 m = _mm256_castsi256_ps(_mm256_or_si256(
      _mm256_and_si256(bits, _mm256_set1_epi32(0x007fffff)), _mm256_set1_epi32(0x3f800000)));
  const __m256 high8 = _mm256_cmp_ps(m, _mm256_set1_ps(1.41421356f), _CMP_GT_OQ);
  m = _mm256_blendv_ps(m, _mm256_mul_ps(m, _mm256_set1_ps(0.5f)), high8);
  e = _mm256_sub_epi32(e, _mm256_castps_si256(high8));
  const __m256d halves[2] = {_mm256_cvtps_pd(_mm256_castps256_ps128(m)),
                             _mm256_cvtps_pd(_mm256_extractf128_ps(m, 1))};
  const __m256d exps[2] = {_mm256_cvtepi32_pd(_mm256_castsi256_si128(e)),
                           _mm256_cvtepi32_pd(_mm256_extracti128_si256(e, 1))};
  __m256d out[2];
  const __m256d one = _mm256_set1_pd(1.0);
  for (int h = 0; h < 2; ++h) {
    const __m256d md = halves[h];
    const __m256d sv = _mm256_div_pd(_mm256_sub_pd(md, one), _mm256_add_pd(md, one));
    const __m256d s2 = _mm256_mul_pd(sv, sv);
    __m256d p = _mm256_set1_pd(1.0 / 15);
    for (double c : {1.0 / 13, 1.0 / 11, 1.0 / 9, 1.0 / 7, 1.0 / 5, 1.0 / 3, 1.0})
      p = _mm256_add_pd(_mm256_mul_pd(p, s2), _mm256_set1_pd(c));
    const __m256d term = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), sv), p),
                                       _mm256_set1_pd(1.0 / kLn2));
    out[h] = _mm256_add_pd(exps[h], term);
  }
  *low = out[0];
  *high = out[1];
}

inline __m256d Exp2Quad(__m256d y) {
  y = _mm256_max_pd(_mm256_min_pd(y, _mm256_set1_pd(200.0)), _mm256_set1_pd(-200.0));
  const __m256d magic = _mm256_set1_pd(6755399441055744.0);
  const __m256d shifted = _mm256_add_pd(y, magic);
  const __m256d n = _mm256_sub_pd(shifted, magic);
  const __m256d t = _mm256_mul_pd(_mm256_sub_pd(y, n), _mm256_set1_pd(kLn2));
  __m256d p = _mm256_set1_pd(1.0 / 479001600);
  for (double c : {1.0 / 39916800, 1.0 / 3628800, 1.0 / 362880, 1.0 / 40320, 1.0 / 5040, 1.0 / 720,
                   1.0 / 120, 1.0 / 24, 1.0 / 6, 0.5, 1.0, 1.0})
    p = _mm256_add_pd(_mm256_mul_pd(p, t), _mm256_set1_pd(c));
  const __m256i scale = _mm256_slli_epi64(
      _mm256_add_epi64(_mm256_castpd_si256(shifted), _mm256_set1_epi64x(1023)), 52);
  return _mm256_mul_pd(p, _mm256_castsi256_pd(scale));
}

inline __m256 ToFloats8(__m256d low, __m256d high) {
  return _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
}

// Both return how many leading elements of the block they did (a multiple of 8).
inline int PowBlockAvx2(const float* in, float* out, int count, float alpha) {
  const __m256d a4 = _mm256_set1_pd(double(alpha));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256d low, high;
    Log2Normal8(_mm256_loadu_ps(in + i), &low, &high);
    _mm256_storeu_ps(
        out + i, ToFloats8(Exp2Quad(_mm256_mul_pd(a4, low)), Exp2Quad(_mm256_mul_pd(a4, high))));
  }
  return i;
}

inline int LogBlockAvx2(const float* in, float* out, int count) {
  const __m256d ln2 = _mm256_set1_pd(kLn2);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256d low, high;
    Log2Normal8(_mm256_loadu_ps(in + i), &low, &high);
    _mm256_storeu_ps(out + i, ToFloats8(_mm256_mul_pd(low, ln2), _mm256_mul_pd(high, ln2)));
  }
  return i;
}
#pragma GCC pop_options

inline bool CpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// a[i] = a[i] ^ alpha. `avx2` chooses the AVX2 lanes (same results).
inline void PowInPlace(float* a, int n, float alpha, bool avx2 = CpuHasAvx2()) {
  float in[kBlock];
  const __m128d a2 = _mm_set1_pd(double(alpha));
  for (int start = 0; start < n; start += kBlock) {
    const int count = n - start < kBlock ? n - start : kBlock;
    float* block = a + start;
    std::memcpy(in, block, sizeof(float) * size_t(count));
    int i = avx2 ? PowBlockAvx2(in, block, count, alpha) : 0;
    for (; i + 4 <= count; i += 4) {
      const Log2Pair l = Log2Normal4(_mm_loadu_ps(in + i));
      _mm_storeu_ps(block + i,
                    ToFloats(Exp2Pair(_mm_mul_pd(a2, l.low)), Exp2Pair(_mm_mul_pd(a2, l.high))));
    }
    for (; i < count; ++i)
      block[i] = float(Exp2(double(alpha) * Log2Normal(in[i])));
    for (i = 0; i < count; ++i) {
      if (!IsPositiveNormal(in[i]))
        block[i] = std::pow(in[i], alpha);
    }
  }
}

// a[i] = log(a[i]).
inline void LogInPlace(float* a, int n, bool avx2 = CpuHasAvx2()) {
  float in[kBlock];
  const __m128d ln2 = _mm_set1_pd(kLn2);
  for (int start = 0; start < n; start += kBlock) {
    const int count = n - start < kBlock ? n - start : kBlock;
    float* block = a + start;
    std::memcpy(in, block, sizeof(float) * size_t(count));
    int i = avx2 ? LogBlockAvx2(in, block, count) : 0;
    for (; i + 4 <= count; i += 4) {
      const Log2Pair l = Log2Normal4(_mm_loadu_ps(in + i));
      _mm_storeu_ps(block + i, ToFloats(_mm_mul_pd(l.low, ln2), _mm_mul_pd(l.high, ln2)));
    }
    for (; i < count; ++i)
      block[i] = float(Log2Normal(in[i]) * kLn2);
    for (i = 0; i < count; ++i) {
      if (!IsPositiveNormal(in[i]))
        block[i] = std::log(in[i]);
    }
  }
}

}  // namespace portable_math
