// The power and logarithm of float arrays that the Windows build uses in place of a
// vector math library, against the C library's scalar functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/portable_pow_log.h"

namespace {

// Distance in units in the last place between two finite floats of the same sign.
int64_t UlpDistance(float a, float b) {
  int32_t ia, ib;
  std::memcpy(&ia, &a, sizeof ia);
  std::memcpy(&ib, &b, sizeof ib);
  return ia > ib ? int64_t(ia) - ib : int64_t(ib) - ia;
}

bool SameSpecial(float got, float expected) {
  if (std::isnan(expected))
    return std::isnan(got);
  return got == expected && std::signbit(got) == std::signbit(expected);
}

// Positive normal floats over the whole exponent range, near 1 (where the engine's
// factors lie), and an odd count, so that block and lane remainders are covered.
std::vector<float> Inputs() {
  std::mt19937 random(7);
  std::vector<float> v;
  v.reserve(20004);
  std::uniform_real_distribution<float> nearOne(0.5f, 2.0f);
  std::uniform_real_distribution<float> exponent(-125.0f, 127.0f);
  for (int i = 0; i < 20001; ++i)
    v.push_back(i % 2 ? nearOne(random) : std::exp2(exponent(random)));
  v.push_back(1.0f);
  v.push_back(std::numeric_limits<float>::min());
  v.push_back(std::numeric_limits<float>::max());
  return v;
}

// The SSE2 lanes always, the AVX2 lanes where the processor has them.
std::vector<bool> LaneChoices() {
  std::vector<bool> choices = {false};
  if (portable_math::CpuHasAvx2())
    choices.push_back(true);
  return choices;
}

class PortableMath : public ::testing::TestWithParam<bool> {};

TEST_P(PortableMath, PowAndLogOfNormalsWithinOneUlpOfTheCLibrary) {
  const bool avx2 = GetParam();
  const std::vector<float> inputs = Inputs();
  for (float alpha : {0.5f, 1.3f, 2.0f, -0.7f, 0.0f}) {
    std::vector<float> got = inputs;
    portable_math::PowInPlace(got.data(), int(got.size()), alpha, avx2);
    int64_t worst = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
      const float expected = std::pow(inputs[i], alpha);
      if (!std::isfinite(expected) || expected < std::numeric_limits<float>::min()) {
        // Overflow and underflow: infinity, zero or a subnormal, as the C library.
        EXPECT_TRUE(SameSpecial(got[i], expected) || std::fabs(got[i] - expected) <= 1e-38f)
            << inputs[i] << "^" << alpha << ": " << got[i] << " instead of " << expected;
        continue;
      }
      worst = std::max(worst, UlpDistance(got[i], expected));
    }
    EXPECT_LE(worst, 1) << "alpha " << alpha;
  }
  std::vector<float> got = inputs;
  portable_math::LogInPlace(got.data(), int(got.size()), avx2);
  int64_t worst = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const float expected = std::log(inputs[i]);
    if (expected == 0.0f)
      EXPECT_EQ(got[i], 0.0f);
    else
      worst = std::max(worst, UlpDistance(got[i], expected));
  }
  EXPECT_LE(worst, 1);
}

TEST_P(PortableMath, SpecialValuesAsTheCLibrary) {
  const bool avx2 = GetParam();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float subnormal = std::numeric_limits<float>::denorm_min() * 5;
  const std::vector<float> specials = {0.0f, -0.0f, -1.0f, -2.5f, subnormal, inf, -inf, nan};
  // Each special among normal neighbours, in the vector lanes and the remainder.
  std::vector<float> inputs;
  for (float s : specials)
    for (float v : {s, 1.5f, 0.25f, s, 3.0f})
      inputs.push_back(v);
  for (float alpha : {0.5f, 2.0f, -1.0f}) {
    std::vector<float> got = inputs;
    portable_math::PowInPlace(got.data(), int(got.size()), alpha, avx2);
    for (size_t i = 0; i < inputs.size(); ++i) {
      const float expected = std::pow(inputs[i], alpha);
      EXPECT_TRUE(SameSpecial(got[i], expected) || UlpDistance(got[i], expected) <= 1)
          << inputs[i] << "^" << alpha << ": " << got[i] << " instead of " << expected;
    }
  }
  std::vector<float> got = inputs;
  portable_math::LogInPlace(got.data(), int(got.size()), avx2);
  for (size_t i = 0; i < inputs.size(); ++i) {
    const float expected = std::log(inputs[i]);
    EXPECT_TRUE(SameSpecial(got[i], expected) || UlpDistance(got[i], expected) <= 1)
        << "log " << inputs[i] << ": " << got[i] << " instead of " << expected;
  }
}

INSTANTIATE_TEST_SUITE_P(Lanes,
                         PortableMath,
                         ::testing::ValuesIn(LaneChoices()),
                         [](const ::testing::TestParamInfo<bool>& lane) {
                           return lane.param ? std::string("Avx2") : std::string("Sse2");
                         });

// Both lane widths give the same floats: a run does not depend on the processor.
TEST(PortableMathLanes, Avx2AndSse2Agree) {
  if (!portable_math::CpuHasAvx2())
    GTEST_SKIP() << "no AVX2 here";
  std::vector<float> a = Inputs(), b = a, c = a, d = a;
  portable_math::PowInPlace(a.data(), int(a.size()), 1.3f, false);
  portable_math::PowInPlace(b.data(), int(b.size()), 1.3f, true);
  portable_math::LogInPlace(c.data(), int(c.size()), false);
  portable_math::LogInPlace(d.data(), int(d.size()), true);
  EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
  EXPECT_EQ(0, std::memcmp(c.data(), d.data(), c.size() * sizeof(float)));
}

}  // namespace
