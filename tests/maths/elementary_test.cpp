// The logarithm and the power must be the doubles nearest the exact values, whatever the
// platform: the values below were worked out in 80-digit decimal arithmetic, several of them
// where C libraries (GNU's, MinGW-w64's) round to the other neighbour.
#include "maths/elementary.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace flowsynth {
namespace {

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

TEST(Elementary, LogIsTheNearestDouble) {
  struct { double x, log; } cases[] = {
      {0x1.1351dcab62508p+0, 0x1.2a01f9aa95449p-4},
      {0x1.76001d7a96624p-3, -0x1.b34aec5167f0bp+0},
      {0x1.045cbac2ea058p-1, -0x1.5a3d8b3273cf8p-1},
      {0x1.5c9a60b85f868p-1, -0x1.899dbc523e31cp-2},
      {0x1.1c3eb74cp+0, 0x1.acaef5e967444p-4},
      {0x1.4p+3, 0x1.26bb1bbb55516p+1},
      {0x1.6a09e667f3bcdp+0, 0x1.62e42fefa39f0p-2},
      {0x1p-1070, -0x1.72d57016e7789p+9},
      {0x1.fffffffffffffp+1023, 0x1.62e42fefa39efp+9},
      {0x1.0000000000001p+0, 0x1.fffffffffffffp-53},
  };
  for (const auto& c : cases) EXPECT_EQ(bits(maths::log(c.x)), bits(c.log)) << std::hexfloat << c.x;
}

TEST(Elementary, PowerIsTheNearestDouble) {
  // Powers of ten as the listing and the generation take them (up to the largest doubles and
  // below the normal ones), and cube roots as the Wilson-Hilferty transform takes them.
  struct { double x, y, power; } cases[] = {
      {0x1.4p+3, -0x1.ea6a4cp+2, 0x1.757e1b4b69453p-26},
      {0x1.4p+3, -0x1.21779ap+2, 0x1.f743537de9334p-16},
      {0x1.4p+3, -0x1.b59954p+4, 0x1.1b29a282079c3p-91},
      {0x1.4p+3, 0x1.34p+8, 0x1.1ccf385ebc8a0p+1023},
      {0x1.4p+3, -0x1.3cp+8, 0x0.000000134d761p-1022},
      {0x1.4p+3, 0x1.8p+1, 0x1.f400000000000p+9},
      {0x1.de517513d90ccp+8, 1.0 / 3.0, 0x1.f484623e12c97p+2},
      {0x1.582c99f056a4ap+0, 1.0 / 3.0, 0x1.1a8b43a6e021bp+0},
      {0x1.b72244865556cp-4, 1.0 / 3.0, 0x1.e67552f41fd99p-2},
      {0x1.bp+4, 1.0 / 3.0, 0x1.8000000000000p+1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bits(maths::pow(c.x, c.y)), bits(c.power)) << std::hexfloat << c.x << " ^ " << c.y;
}

// The fast evaluations are taken only where their error bound shows that they round as the slow
// ones do: a bound too small shows here as a different double. Flows and their logarithms as
// the program meets them, values near 1 (the logarithm's own path there), any positive double,
// and powers from the smallest normal results to the largest.
TEST(Elementary, FastEvaluationsRoundAsTheSlowOnes) {
  std::mt19937_64 random(20270104);
  std::uniform_real_distribution<double> logarithm(-3.0, 8.0), deviate(-4.0, 4.0), unit(0.0, 1.0);
  for (int i = 0; i < 100000; ++i) {
    double x = maths::pow(10.0, logarithm(random));
    if (i % 5 == 1) x = 1.0 + (unit(random) - 0.5) * 0.02;
    if (i % 5 == 2) x = std::bit_cast<double>(random() >> 1);  // any positive double
    if (i % 5 == 3) x = static_cast<double>(static_cast<float>(x)) + 0.001 * (i % 11);
    if (!(x > 0.0) || std::isinf(x)) continue;
    ASSERT_EQ(bits(maths::log(x)), bits(maths::detail::slow_log(x))) << std::hexfloat << x;
    const double y = static_cast<float>(deviate(random) * (i % 2 == 0 ? 10.0 : 77.0));
    ASSERT_EQ(bits(maths::pow(10.0, y)), bits(maths::detail::slow_pow(10.0, y)))
        << std::hexfloat << y;
    if (x < 1e300) {
      ASSERT_EQ(bits(maths::pow(x, 1.0 / 3.0)), bits(maths::detail::slow_pow(x, 1.0 / 3.0)))
          << std::hexfloat << x;
      const double z = deviate(random) * 3.0;
      ASSERT_EQ(bits(maths::pow(x, z)), bits(maths::detail::slow_pow(x, z)))
          << std::hexfloat << x << " ^ " << z;
    }
  }
}

TEST(Elementary, SpecialValues) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(maths::log(1.0), 0.0);
  EXPECT_EQ(maths::log(0.0), -inf);
  EXPECT_EQ(maths::log(inf), inf);
  EXPECT_TRUE(std::isnan(maths::log(-1.0)));
  EXPECT_TRUE(std::isnan(maths::log(nan)));
  EXPECT_EQ(maths::pow(10.0, 0.0), 1.0);
  EXPECT_EQ(maths::pow(nan, 0.0), 1.0);
  EXPECT_EQ(maths::pow(1.0, nan), 1.0);
  EXPECT_EQ(maths::pow(0.0, 1.0 / 3.0), 0.0);
  EXPECT_EQ(maths::pow(10.0, 400.0), inf);
  EXPECT_EQ(maths::pow(10.0, -400.0), 0.0);
  EXPECT_EQ(maths::pow(10.0, inf), inf);
  EXPECT_EQ(maths::pow(10.0, -inf), 0.0);
  EXPECT_TRUE(std::isnan(maths::pow(10.0, nan)));
  EXPECT_TRUE(std::isnan(maths::pow(-8.0, 1.0 / 3.0)));
}

}  // namespace
}  // namespace flowsynth
