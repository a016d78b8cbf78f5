#include "records/fields.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "records/decimal_real.h"

namespace flowsynth {
namespace {

void stars(char* out, int w) { std::memset(out, '*', static_cast<std::size_t>(w)); }

std::uint64_t without_value = 0;

// Writes the decimal digits of u, right-justified, ending at `end`; returns the count.
template <class U>
int digits_back(char* end, U u, int at_least) {
  int n = 0;
  do {
    *--end = static_cast<char>('0' + static_cast<int>(u % 10));
    u /= 10;
    ++n;
  } while (u != 0);
  while (n < at_least) { *--end = '0'; ++n; }
  return n;
}

// The decimal digits of an integer field are written two at a time from the pairs 00..99.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The number of decimal digits of u (1 for 0).
int decimal_length(std::uint64_t u) {
  if (u < 10000) return u < 10 ? 1 : u < 100 ? 2 : u < 1000 ? 3 : 4;
  int n = 4;
  do {
    u /= 10000;
    n += 4;
  } while (u >= 10000);
  return u < 10 ? n - 3 : u < 100 ? n - 2 : u < 1000 ? n - 1 : n;
}

// The decimal digits of u, ending at `end`.
void write_digits(char* end, std::uint64_t u) {
  while (u >= 100) {
    const unsigned r = static_cast<unsigned>(u % 100);
    u /= 100;
    end -= 2;
    std::memcpy(end, kPairs + 2 * r, 2);
  }
  if (u >= 10) {
    std::memcpy(end - 2, kPairs + 2 * u, 2);
  } else {
    end[-1] = static_cast<char>('0' + u);
  }
}

constexpr std::uint64_t kPow10[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL,
                                    1000000ULL, 10000000ULL, 100000000ULL, 1000000000ULL};

}  // namespace

namespace field_detail {

void put_int_slow(char* out, int w, int m, std::int64_t v) {
  if (v == kNoInteger) { stars(out, w); return; }
  const bool neg = v < 0;
  const std::uint64_t u = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  const int n = decimal_length(u);
  const int shown = n > m ? n : m;  // digits shown, leading zeros included
  if (shown + (neg ? 1 : 0) > w) { stars(out, w); return; }
  char* end = out + w;
  write_digits(end, u);
  char* p = end - n;
  while (p > end - shown) *--p = '0';
  if (neg) *--p = '-';
  blanks(out, static_cast<int>(p - out));
}

}  // namespace field_detail

void put_fixed(char* out, int w, int d, double v) {
  if (!std::isfinite(v)) { ++without_value; stars(out, w); return; }
  if (d < 0 || d > 9) { stars(out, w); return; }
  bool neg = v < 0.0;
  double ax = std::fabs(v);
  if (ax >= 1e18) { stars(out, w); return; }
  // scaled = ax * 10^d rounded half away from zero.
  unsigned __int128 scaled = 0;
  const double p = ax * static_cast<double>(kPow10[d]);
  if (static_cast<double>(static_cast<float>(ax)) == ax && p < 0x1p52) {
    // A 4-byte real, as nearly every value written is: its 24 significant bits times the at most
    // 21 of 5^d are exact in a double, and so is that product plus one half below 2^52, whose
    // truncation is then the rounding half away from zero.
    scaled = static_cast<std::uint64_t>(p + 0.5);
  } else if (ax != 0.0) {
    // ax = mant * 2^exp exactly.
    int e = 0;
    double fr = std::frexp(ax, &e);
    std::uint64_t mant = static_cast<std::uint64_t>(std::ldexp(fr, 53));
    int exp = e - 53;
    unsigned __int128 n = static_cast<unsigned __int128>(mant) * kPow10[d];
    if (exp >= 0) {
      scaled = n << exp;
    } else if (-exp < 100) {
      int sh = -exp;
      unsigned __int128 q = n >> sh;
      unsigned __int128 rem = n - (q << sh);
      unsigned __int128 half = static_cast<unsigned __int128>(1) << (sh - 1);
      scaled = q + (rem >= half ? 1 : 0);
    }
  }
  char tmp[64];
  char* end = tmp + sizeof tmp;
  int n = 0;
  bool whole = false;  // digits before the point
  const auto digits = [&](auto s) {  // in 64-bit arithmetic when the value fits
    const auto ip = s / kPow10[d], fp = s % kPow10[d];
    if (d > 0) n = digits_back(end, fp, d);
    *(end - n - 1) = '.';
    ++n;
    whole = ip != 0;
    if (whole) n += digits_back(end - n, ip, 1);
  };
  if (scaled >> 64 == 0)
    digits(static_cast<std::uint64_t>(scaled));
  else
    digits(scaled);
  const int sign = neg ? 1 : 0;
  if (!whole && sign + n + 1 <= w) {
    *(end - n - 1) = '0';  // the zero before the point, when there is room for it
    ++n;
  }
  if (neg) { *(end - n - 1) = '-'; ++n; }
  if (n > w) { stars(out, w); return; }
  std::memset(out, ' ', static_cast<std::size_t>(w - n));
  std::memcpy(out + (w - n), end - n, static_cast<std::size_t>(n));
}

void put_text(char* out, int w, std::string_view item) {
  int n = static_cast<int>(item.size());
  if (w >= n) {
    std::memset(out, ' ', static_cast<std::size_t>(w - n));
    if (n > 0) std::memcpy(out + (w - n), item.data(), item.size());
  } else {
    if (w > 0) std::memcpy(out, item.data(), static_cast<std::size_t>(w));
  }
}

bool read_int(std::string_view field, std::int32_t* v, const char** why) {
  std::int64_t acc = 0;
  bool neg = false, sign_seen = false, digit_seen = false;
  for (char c : field) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !sign_seen && !digit_seen) {
      sign_seen = true;
      neg = c == '-';
      continue;
    }
    if (c < '0' || c > '9') { *why = "is not a whole number"; return false; }
    digit_seen = true;
    acc = acc * 10 + (c - '0');
    if (acc > 2147483648LL) { *why = "is too large for a whole number"; return false; }
  }
  if (sign_seen && !digit_seen) { *why = "is not a whole number"; return false; }
  if (neg) acc = -acc;
  if (acc > 2147483647LL) { *why = "is too large for a whole number"; return false; }
  *v = static_cast<std::int32_t>(acc);
  return true;
}

bool read_real(std::string_view field, int d, float* v, const char** why) {
  // Normalise to "[-]digits[.digits]e<exp>" for a correctly rounded conversion.
  char mant[96];
  int nm = 0;
  bool neg = false, sign_seen = false, point = false, any_digit = false;
  int frac_digits = 0;
  std::size_t i = 0;
  const std::size_t n = field.size();
  for (; i < n; ++i) {
    char c = field[i];
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !sign_seen && !any_digit && !point) {
      sign_seen = true; neg = c == '-'; continue;
    }
    if (c >= '0' && c <= '9') {
      if (nm >= 90) { *why = "has too many digits"; return false; }
      mant[nm++] = c; any_digit = true;
      if (point) ++frac_digits;
      continue;
    }
    if (c == '.') {
      if (point) { *why = "has two decimal points"; return false; }
      point = true; continue;
    }
    break;  // the exponent part, or a character that cannot belong to a number
  }
  long exp = 0;
  if (i < n) {
    char c = field[i];
    bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    if (!letter && c != '+' && c != '-') { *why = "is not a number"; return false; }
    if (!any_digit) { *why = "is not a number"; return false; }
    if (letter) ++i;
    bool eneg = false, esign = false, edigit = false;
    for (; i < n; ++i) {
      char e = field[i];
      if (e == ' ') continue;
      if ((e == '+' || e == '-') && !esign && !edigit) { esign = true; eneg = e == '-'; continue; }
      if (e < '0' || e > '9') { *why = "is not a number"; return false; }
      edigit = true;
      exp = exp * 10 + (e - '0');
      if (exp > 100000) { *why = "is out of range"; return false; }
    }
    if (!edigit) { *why = "is not a number"; return false; }
    if (eneg) exp = -exp;
  }
  if (!any_digit) {
    if (sign_seen || point) { *why = "is not a number"; return false; }
    *v = 0.0f;  // an all-blank field
    return true;
  }
  const long scale = exp - (point ? frac_digits : d);
  float out = 0.0f;
  switch (decimal_to_real(std::string_view(mant, static_cast<std::size_t>(nm)), scale, neg, &out)) {
    case DecimalReal::kValue:
      *v = out;
      return true;
    case DecimalReal::kUnderflow:
    case DecimalReal::kOverflow:
      // A value beyond the 4-byte reals: read as zero when its exponent is negative, else an
      // error.
      if (scale < 0) { *v = neg ? -0.0f : 0.0f; return true; }
      *why = "is out of range";
      return false;
  }
  return false;
}

std::uint64_t fields_without_value() { return without_value; }

std::int64_t field_detail::round_flow_slow(double v) {
  if (!std::isfinite(v)) { ++without_value; return kNoInteger; }
  double r = v + 0.5;
  if (r >= 9.0e18 || r <= -9.0e18) return kNoInteger;
  return static_cast<std::int64_t>(r);  // truncation toward zero
}

}  // namespace flowsynth
