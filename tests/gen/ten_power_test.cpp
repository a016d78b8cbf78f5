// The short evaluation of 10^y - INCRMT must give the very bits of maths::pow(10.0, y) - INCRMT
// stored in a 4-byte real, for every generated flow: a single different bit changes a printed
// flow or a punched card.
#include "gen/ten_power.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "maths/elementary.h"

namespace flowsynth {
namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// One value through the conversion of a column of months.
float ten_power_less(float y, double c) {
  float out;
  ten_power_less_n(&y, c, &out, 1);
  return out;
}

float reference(float y, double c) {
  return static_cast<float>(maths::pow(10.0, static_cast<double>(y)) - c);
}

TEST(TenPowerLess, Examples) {
  EXPECT_EQ(ten_power_less(2.0f, 0.0), 100.0f);
  EXPECT_EQ(bits(ten_power_less(0.5f, 1.0)), bits(reference(0.5f, 1.0)));
  EXPECT_EQ(ten_power_less(0.0f, 1.0), 0.0f);  // 10^0 less an increment of 1: exactly zero
}

// Logarithms of flows as the conversion meets them, with increments from none to ones that
// nearly cancel the power, and the extremes of the 4-byte range.
TEST(TenPowerLess, SameBitsAsThePowerFunction) {
  std::mt19937_64 gen(20261222);
  std::uniform_real_distribution<float> usual(-3.0f, 8.0f), wide(-320.0f, 320.0f);
  std::uniform_real_distribution<double> inc(0.0, 1000.0);
  for (int i = 0; i < 2000000; ++i) {
    const float y = i % 8 == 7 ? wide(gen) : usual(gen);
    double c = 0.0;
    switch (i % 4) {
      case 1: c = inc(gen); break;
      case 2: c = std::pow(10.0, static_cast<double>(y)) * (1.0 - 1e-7 * (i % 13)); break;
      case 3: c = static_cast<float>(inc(gen)); break;
      default: break;
    }
    ASSERT_EQ(bits(ten_power_less(y, c)), bits(reference(y, c))) << "y " << y << " c " << c;
  }
}

TEST(TenPowerLess, BatchedLikeSingle) {
  float y[100], out[100];
  for (int i = 0; i < 100; ++i) y[i] = -2.0f + 0.0731f * static_cast<float>(i);
  y[50] = std::numeric_limits<float>::quiet_NaN();
  y[51] = 400.0f;  // beyond the range of a double's power: infinity, as maths::pow gives
  ten_power_less_n(y, 3.5, out, 100);
  for (int i = 0; i < 100; ++i) {
    const float want = reference(y[i], 3.5);
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(out[i])) << i;
    else
      EXPECT_EQ(bits(out[i]), bits(want)) << i;
  }
}

}  // namespace
}  // namespace flowsynth
