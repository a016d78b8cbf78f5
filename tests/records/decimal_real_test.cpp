#include "records/decimal_real.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>

namespace flowsynth {
namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(DecimalReal, NearestFourByteRealTiesToEven) {
  struct {
    const char* digits;
    long scale;
    bool negative;
    DecimalReal result;
    std::uint32_t bits;  // of *v
  } cases[] = {
      {"125", -1, false, DecimalReal::kValue, bits(12.5f)},
      {"000125", -1, true, DecimalReal::kValue, bits(-12.5f)},
      {"0000", 5, true, DecimalReal::kValue, bits(-0.0f)},
      // 2^24 + 1 and 2^24 + 3 lie halfway between neighbours: the even significand is taken.
      {"16777217", 0, false, DecimalReal::kValue, 0x4b800000u},
      {"16777219", 0, false, DecimalReal::kValue, 0x4b800002u},
      // Just above the halfway point: a digit far down decides.
      {"1677721700000000000000000000001", -23, false, DecimalReal::kValue, 0x4b800001u},
      {"1", -1, false, DecimalReal::kValue, 0x3dcccccdu},  // 0.1
      {"3", -1, false, DecimalReal::kValue, 0x3e99999au},  // 0.3
      // The largest finite real, and the halfway point above it, which overflows.
      {"340282346638528859811704183484516925440", 0, false, DecimalReal::kValue, 0x7f7fffffu},
      {"340282356779733661637539395458142568448", 0, false, DecimalReal::kOverflow, 0},
      {"1", 39, false, DecimalReal::kOverflow, 0},
      // The least normal real and the least of all (2^-126, 2^-149), the halfway point below it
      // (to zero, the even), and just above that halfway point (up to the least).
      {"11754943508222875079687365372222456778186655567720875215087517062784172594547271728515625",
       -126, false, DecimalReal::kValue, 0x00800000u},
      {"1401298464324817", -60, false, DecimalReal::kValue, 0x00000001u},
      {"700649232162408535461864791644958065640130970938257885878534141944895541342930300743"
       "319094181060791015625", -150, false, DecimalReal::kUnderflow, 0},
      {"700649232162408535461864791644958065640130970938257885878534141944895541342930300743"
       "3190941810607910156251", -151, true, DecimalReal::kValue, 0x80000001u},
      {"1", -47, false, DecimalReal::kUnderflow, 0},
      // A value just below a power of two rounds up to it (the significand carries).
      {"16777215999", -3, false, DecimalReal::kValue, 0x4b800000u},
  };
  for (const auto& c : cases) {
    float v = 7.0f;
    EXPECT_EQ(decimal_to_real(c.digits, c.scale, c.negative, &v), c.result) << c.digits;
    if (c.result != DecimalReal::kOverflow) {
      EXPECT_EQ(bits(v), c.bits) << c.digits << "e" << c.scale;
    }
  }
}

#if defined(__cpp_lib_to_chars)
// Where the C++ library converts decimal text to floating point (GCC's does, libc++ 14 does
// not), both must give the same bits on fields as cards hold them and on random digit strings
// of every length and exponent, below the normal reals and near the largest included.
TEST(DecimalReal, SameAsTheLibrarysConversion) {
  std::mt19937_64 random(20270104);
  for (int i = 0; i < 200000; ++i) {
    const int n = 1 + static_cast<int>(random() % (i % 4 == 0 ? 40 : 12));
    std::string digits;
    for (int k = 0; k < n; ++k) digits += static_cast<char>('0' + random() % 10);
    const long scale = static_cast<long>(random() % 100) - 70;
    const std::string text = digits + "e" + std::to_string(scale);
    float expected = 0.0f;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(ptr, text.data() + text.size());
    float v = 0.0f;
    const DecimalReal r = decimal_to_real(digits, scale, false, &v);
    if (ec == std::errc::result_out_of_range) {
      EXPECT_NE(r, DecimalReal::kValue) << text;
    } else {
      EXPECT_EQ(r, DecimalReal::kValue) << text;
      EXPECT_EQ(bits(v), bits(expected)) << text;
    }
  }
}
#endif

}  // namespace
}  // namespace flowsynth
