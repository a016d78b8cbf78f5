/*
 * Checks the fixed-width conversions both ways: numbers and text written into a field of given
 * width, and field text read back as integers and reals. The writing tests compare whole fields,
 * so padding, sign and overflow asterisks count as much as the digits. The reading tests also
 * cover refused input, where the result is false. The last test covers the rounding of flows to
 * integers, whose marker for values without an integer is the same one the integer field prints as
 * asterisks.
 */
#include "records/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace flowsynth {
namespace {

// The field starts as question marks, so a position that the conversion leaves unwritten shows up
// in the comparison.
std::string I(int w, int m, std::int64_t v) { std::string s(w, '?'); put_int(s.data(), w, m, v); return s; }
std::string F(int w, int d, double v) { std::string s(w, '?'); put_fixed(s.data(), w, d, v); return s; }

// The sign takes a place of the width: -1000000000 has ten digits and needs a field of 11. The
// second number is the least count of digits, so 5 with 2 gives 05.
TEST(IntegerField, Examples) {
  struct { int w, m; std::int64_t v; const char* out; } cases[] = {
      {5, 0, -42, "  -42"}, {3, 0, 1000, "***"}, {3, 0, 999, "999"}, {2, 2, 5, "05"},
      {2, 2, 0, "00"}, {6, 0, 0, "     0"}, {4, 0, -999, "-999"}, {4, 0, -1000, "****"},
      {10, 0, -1000000000, "**********"}, {11, 0, -1000000000, "-1000000000"},
      {8, 0, kNoInteger, "********"}, {19, 0, INT64_MIN + 1, "*******************"},
  };
  for (const auto& c : cases) EXPECT_EQ(I(c.w, c.m, c.v), c.out) << "I" << c.w << " of " << c.v;
}

// The zero before the point is given up when the width is short: -0.25 in F5.3 is -.250. A
// negative value that rounds to zero keeps its sign, but -0.0 itself prints without one. Overflow
// is judged after rounding: 9999.95 becomes 10000.0, seven characters, too long for F6.1.
TEST(FixedField, ExamplesAndRounding) {
  struct { int w, d; double v; const char* out; } cases[] = {
      {6, 3, 12.5, "12.500"},     {6, 3, 123.5, "******"},   {8, 3, -0.25, "  -0.250"},
      {5, 3, 0.25, "0.250"},      {5, 3, -0.25, "-.250"},    {4, 3, 0.25, ".250"},
      {7, 3, 0.0625, "  0.063"},  {7, 3, -0.0625, " -0.063"}, {8, 1, 2.25, "     2.3"},
      {6, 3, -0.0001, "-0.000"},  {6, 3, 0.0, " 0.000"},     {6, 3, -0.0, " 0.000"},
      {7, 3, -4.0, " -4.000"},    {7, 3, 1.0, "  1.000"},    {6, 1, 10000.0, "******"},
      {6, 1, 9999.94, "9999.9"},  {6, 1, 9999.95, "******"}, {11, 1, 123456.78f, "   123456.8"},
      {6, 3, 99.9996, "******"}, {6, 3, 99.9995, "99.999"},  {6, 3, -9.9994, "-9.999"},  {8, 3, 1e-300, "   0.000"},
      {12, 3, 1.5, "       1.500"}, {5, 3, 1.0 / 3.0, "0.333"},
  };
  for (const auto& c : cases) EXPECT_EQ(F(c.w, c.d, c.v), c.out) << "F" << c.w << "." << c.d << " of " << c.v;
}

TEST(FixedField, ExactBinaryValueOfAFourByteReal) {
  // 0.0005 as a 4-byte real is 0.000500000024..., so F7.3 rounds it up; 2.675 is a little
  // below 2.675 both as a double and as a 4-byte real, so F5.2 rounds it down.
  EXPECT_EQ(F(7, 3, 0.0005f), "  0.001");
  EXPECT_EQ(F(5, 2, 2.675), " 2.67");
  EXPECT_EQ(F(5, 2, 2.675f), " 2.67");  // 2.67499995 as a 4-byte real
  EXPECT_EQ(F(5, 2, 0.125f), " 0.13");  // an exact tie rounds away from zero
}

// Multiples of 1/1024 (exact in a 4-byte real, with exact halves among their products by 10^d)
// against the rounding half away from zero of the exact fraction, n / 1024 * 10^d, in integers.
TEST(FixedField, FractionsOf1024RoundHalfAwayFromZero) {
  for (int d : {1, 2, 3, 4}) {
    std::int64_t pow10 = 1;
    for (int k = 0; k < d; ++k) pow10 *= 10;
    for (std::int64_t n = -40000; n <= 40000; n += 7) {
      const std::int64_t a = n < 0 ? -n : n;
      // Half is added before the integer division, all over 2048 to stay exact. For n = 768 and d
      // = 1: (2 * 768 * 10 + 1024) / 2048 = 8, so 0.75 gives 0.8.
      const std::int64_t scaled = (2 * a * pow10 + 1024) / 2048;
      std::string digits = std::to_string(scaled / pow10) + "." +
                           std::to_string(pow10 + scaled % pow10).substr(1);
      // The sign follows n, not the rounded value, so -2/1024 with one decimal is expected as
      // -0.0.
      if (n < 0) digits = "-" + digits;
      const std::string want = std::string(12 - digits.size(), ' ') + digits;
      ASSERT_EQ(F(12, d, static_cast<float>(n) / 1024.0f), want) << n << "/1024, F12." << d;
    }
  }
}

TEST(FixedField, NotFiniteIsAsterisks) {
  EXPECT_EQ(F(6, 3, std::numeric_limits<double>::quiet_NaN()), "******");
  EXPECT_EQ(F(6, 3, std::numeric_limits<double>::infinity()), "******");
  EXPECT_EQ(F(6, 3, -std::numeric_limits<double>::infinity()), "******");
}

// Text longer than the field keeps its leftmost characters; shorter text is set to the right
// behind blanks.
TEST(TextField, WidthAgainstItemLength) {
  std::string s(3, '?');
  put_text(s.data(), 3, "ABCD");
  EXPECT_EQ(s, "ABC");
  s.assign(6, '?');
  put_text(s.data(), 6, "ABCD");
  EXPECT_EQ(s, "  ABCD");
}

// Blanks are skipped even between digits, and a blank or empty field reads as zero, but a sign
// alone is an error. The limits of the 4-byte integer are accepted and one above the upper limit
// is refused.
TEST(IntegerInput, BlanksSignsAndErrors) {
  struct { const char* in; bool ok; std::int32_t v; } cases[] = {
      {"   12", true, 12}, {"1 2", true, 12}, {"     ", true, 0}, {"", true, 0},
      {"  -42", true, -42}, {" +7", true, 7}, {"-", false, 0}, {"1-2", false, 0},
      {"12a", false, 0}, {"1.0", false, 0}, {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0},
  };
  for (const auto& c : cases) {
    // No case expects -99, so an accepted field that stored nothing would fail.
    std::int32_t v = -99;
    const char* why = nullptr;
    EXPECT_EQ(read_int(c.in, &v, &why), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.in;
    } else {
      EXPECT_NE(why, nullptr);
    }
  }
}

// The implied decimals count only when the field has no point: 250 with 3 is 0.25, while 0.5 stays
// 0.5. They combine with an exponent: 15E1 with 1 is 1.5 times 10. The exponent may also be a bare
// sign and digits, as in 1.5+2.
TEST(RealInput, ImpliedPointExponentsAndErrors) {
  struct { const char* in; int d; bool ok; float v; } cases[] = {
      {"   12.", 0, true, 12.0f},  {"    12", 0, true, 12.0f},   {"   250", 3, true, 0.25f},
      {"  1250", 3, true, 1.25f},  {"   0.5", 3, true, 0.5f},    {"      ", 3, true, 0.0f},
      {"    -1", 0, true, -1.0f},  {"  -1.0", 0, true, -1.0f},   {"  -0.9", 0, true, -0.9f},
      {"1.5E2", 0, true, 150.0f},  {"1.5e-1", 3, true, 0.15f},   {"15E1", 1, true, 15.0f},
      {"1.5D2", 0, true, 150.0f},  {"1.5+2", 0, true, 150.0f},   {"1 2.5", 1, true, 12.5f},
      {"12,5", 1, false, 0.0f},    {"1.2.3", 1, false, 0.0f},    {"abc", 1, false, 0.0f},
      {"-", 1, false, 0.0f},       {".", 1, false, 0.0f},        {"1E", 1, false, 0.0f},
      {"1E99", 0, false, 0.0f},    {" -.25", 3, true, -0.25f},
  };
  for (const auto& c : cases) {
    float v = -99.0f;
    const char* why = nullptr;
    EXPECT_EQ(read_real(c.in, c.d, &v, &why), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.in;
    }
  }
}

// Adding half before truncating is not symmetric: -2.3 becomes -1.8 and then -1.
TEST(RoundFlow, AddsHalfAndTruncatesTowardZero) {
  EXPECT_EQ(round_flow(12.5), 13);
  EXPECT_EQ(round_flow(12.49), 12);
  EXPECT_EQ(round_flow(-0.7), 0);
  EXPECT_EQ(round_flow(-1.7), -1);
  EXPECT_EQ(round_flow(-2.3), -1);
  EXPECT_EQ(round_flow(std::nan("")), kNoInteger);
  EXPECT_EQ(round_flow(1e300), kNoInteger);
}

}  // namespace
}  // namespace flowsynth
