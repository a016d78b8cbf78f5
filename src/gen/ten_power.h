// 10^y less an increment, rounded to a 4-byte real: the last step of the conversion of a
// generated deviate to a flow, Q = 10^y - INCRMT.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace flowsynth {

namespace ten_power_detail {

extern const double kTwoPow[256];  // 2^(j/256), j = 0..255, each the double nearest the value

// log2(10) = kLog2TenHi + kLog2TenLo. kLog2TenHi has 29 significant bits, so that its product
// with a 4-byte real (24 bits) is exact in a double, and so is that product times 256.
inline constexpr double kLog2TenHi256 = 0x1.a934f09p+1 * 256.0;
inline constexpr double kLog2TenLo = 0x1.e68dc57f24960p-29;
inline constexpr double kLn2 = 0x1.62e42fefa39efp-1;
inline constexpr double kRoundToInteger = 0x1.8p52;  // x + this - this rounds x to an integer

// 10^y for |y| <= 300, to within 2^-50 of its value, as 2^(k/256) * 2^r with k an integer and
// |r| <= 1/512: 2^(k/256) from the table and a power of two, 2^r = e^(r ln 2) by its Taylor
// series to the fourth power (whose remainder is below 2^-54), summed in two halves.
// The error: the table entry, the sum 1 + q and the product 2^-53 each, the remainder 2^-54.5,
// the reduction and the rest of the series below 2^-60 (y * kLog2TenHi256 is exact, so is
// x - k).
inline double approx(float y) {
  const double x = static_cast<double>(y) * kLog2TenHi256;
  // k, the integer nearest x, is in the low bits of x + kRoundToInteger (|x| < 2^51).
  const double xr = x + kRoundToInteger;
  const double kd = xr - kRoundToInteger;
  const std::uint64_t k =
      std::bit_cast<std::uint64_t>(xr) - std::bit_cast<std::uint64_t>(kRoundToInteger);
  const double r = (x - kd) * (1.0 / 256.0) + static_cast<double>(y) * kLog2TenLo;
  const double t = r * kLn2;
  constexpr double c2 = 1.0 / 2.0, c3 = 1.0 / 6.0, c4 = 1.0 / 24.0;
  const double t2 = t * t;
  const double q = (t + t2 * (c2 + t * c3)) + (t2 * t2) * c4;
  // 2^(floor(k / 256)): k + 1023 * 256 is positive for |y| <= 300.
  const double scale = std::bit_cast<double>(((k + 1023 * 256) >> 8) << 52);
  return kTwoPow[k & 255] * (1.0 + q) * scale;
}

// The 4-byte rounding of 10^y - c from approx(y), and in *ok whether it is certainly that of
// maths::pow(10.0, y) - c; without a branch, so that a loop of them can run several at once.
inline float fast_value(float y, double c, bool* ok) {
  const int in_range = int(y >= -300.0f) & int(y <= 300.0f);
  const double p = approx(y);  // of no use, but harmless, beyond the range
  const double v = p - c;
  const double a = std::fabs(v);
  // maths::pow is within half a unit of the last place (2^-53 of its value), the
  // approximation within 2^-50; the two subtractions of c add half a unit of v's last place
  // each. 2^-48 of p and 2^-51 of v bound them all.
  const double err = 0x1p-48 * p + 0x1p-51 * a;
  // Within the 4-byte range, the rounding of v drops the low 29 bits of its 52: it rounds up
  // above the midpoint `mid` (those bits 2^28 units of its last place, `half`) and down below,
  // so the rounding boundaries nearest v lie |a - mid| away (or, just above a power of two,
  // 2^27 units below it at the least).
  const auto bits = std::bit_cast<std::uint64_t>(a);
  const double half = std::bit_cast<double>((bits & 0x7ff0000000000000ULL) - (24ULL << 52));
  const double mid = std::bit_cast<double>(bits & ~0x1fffffffULL) + half;
  *ok = (in_range & int(a >= 0x1p-100) & int(a <= 0x1p100) & int(err < 0.25 * half) &
         int(std::fabs(a - mid) > err)) != 0;
  return static_cast<float>(v);
}

// maths::pow(10.0, y) - c stored in a 4-byte real, by maths::pow itself.
float by_pow(float y, double c);

}  // namespace ten_power_detail

// out[i] = the 4-byte real that maths::pow(10.0, y[i]) - c gives when it is stored, for
// i = 0..n-1: the same bits, for every 4-byte y and every c, mostly without calling maths::pow,
// and several values at a time. For y = 2.0 and c = 0.0 it is 100.0; for 0.5 and 1.0, 2.1622777.
//
// Most values come from a short evaluation of 10^y, accurate to 2^-50 relative, whose 4-byte
// rounding is taken when the value lies clear of the two rounding boundaries around it by more
// than that error and maths::pow's own together. The rest come from maths::pow itself: about
// one value in ten million when c is small beside 10^y, more where 10^y and c nearly cancel,
// and every y beyond +-300.
void ten_power_less_n(const float* y, double c, float* out, int n);

}  // namespace flowsynth
