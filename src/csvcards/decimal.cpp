/*
 * Does the scaling of flows in exact decimal arithmetic, so that no binary fraction disturbs a
 * rounding. parse_decimal turns text into a whole mantissa and a power of ten, scaled_whole
 * multiplies two such numbers and rounds to a whole one, and unscaled divides a whole number by a
 * scale and writes the digits. The limits on digits and exponents keep the intermediate values
 * within 128 bits.
 */
#include "csvcards/decimal.h"

#include <algorithm>
#include <string>

namespace flowsynth::csvcards {
namespace {

using u128 = unsigned __int128;

constexpr u128 kLimit = 1000000000000000ULL;  // 10^15
// A mantissa of 18 digits fits a signed 64-bit integer, and the product of two stays below 10^36.
constexpr int kMaxDigits = 18;
constexpr int kMaxExponent = 9999;

// Exact up to k = 38, the largest power of ten that 128 bits hold; scaled_whole asks for no more.
u128 pow10(int k) {
  u128 p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

}  // namespace

bool parse_decimal(std::string_view s, Decimal* value, const char** why) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  std::string digits;
  int shift = 0;  // the power of ten by which the point moves the digits
  bool point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
      if (point) --shift;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits.empty()) {
    *why = "is not a number";
    return false;
  }
  long exp = 0;
  if (i < s.size()) {
    if (s[i] != 'e' && s[i] != 'E') {
      *why = "is not a number";
      return false;
    }
    ++i;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    if (i == s.size()) {
      *why = "is not a number";
      return false;
    }
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') {
        *why = "is not a number";
        return false;
      }
      exp = exp * 10 + (s[i] - '0');
      // Tested after each digit, so a long exponent is refused before exp can overflow.
      if (exp > kMaxExponent) {
        *why = "has an exponent too large";
        return false;
      }
    }
    if (eneg) exp = -exp;
  }
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    *value = Decimal{0, 0};
    return true;
  }
  // Zeros at both ends are dropped before the digits are counted. For 0.0250 the digits are 00250
  // and shift is -4; one trailing zero makes the exponent -3 and leaves the mantissa 25.
  std::size_t last = digits.find_last_not_of('0');
  exp += shift + static_cast<long>(digits.size() - 1 - last);  // trailing zeros into the exponent
  std::string_view sig(digits.data() + first, last - first + 1);
  if (sig.size() > static_cast<std::size_t>(kMaxDigits)) {
    *why = "has more than 18 significant digits";
    return false;
  }
  std::int64_t m = 0;
  for (char c : sig) m = m * 10 + (c - '0');
  *value = Decimal{neg ? -m : m, static_cast<int>(exp)};
  return true;
}

std::optional<std::int64_t> scaled_whole(const Decimal& value, const Decimal& scale) {
  if (value.mant == 0 || scale.mant == 0) return 0;
  bool neg = (value.mant < 0) != (scale.mant < 0);
  u128 a = static_cast<u128>(value.mant < 0 ? -value.mant : value.mant);
  u128 b = static_cast<u128>(scale.mant < 0 ? -scale.mant : scale.mant);
  u128 u = a * b;  // below 10^36
  int e = value.exp + scale.exp;
  if (e >= 0) {
    for (int k = 0; k < e; ++k) {
      // Tested before each multiplication, so u cannot overflow, and a large exponent ends the
      // loop after a few rounds because u is not zero.
      if (u > kLimit) return std::nullopt;
      u *= 10;
    }
  } else {
    int k = -e;
    if (k > 38) return 0;  // the product is below 10^36 / 10^39: it rounds to zero
    u128 p = pow10(k);
    u128 q = u / p, r = u % p;
    // Works on the magnitude, the sign being put back at the end: 2.5 gives q = 2 and r = 5 with p
    // = 10, hence 3, and -2.5 gives -3.
    if (2 * r >= p) ++q;  // a half rounds away from zero
    u = q;
  }
  if (u > kLimit) return std::nullopt;
  auto n = static_cast<std::int64_t>(u);
  return neg ? -n : n;
}

// Needs a scale with a positive mantissa, which parse_scale ensures for --scale. As an example, 5
// at scale 0.03 has mantissa 3 and exponent -2: the whole quotient 1 gives point = 1 + 2 = 3, the
// division goes on with 666..., and rounding to 7 digits gives 166.6667.
std::string unscaled(std::int64_t whole, const Decimal& scale) {
  constexpr int kExactDecimals = 18;
  constexpr int kSignificant = 7;
  if (whole == 0) return "0";
  if (scale.mant == 1 && scale.exp <= 0)  // 1, 0.1, 0.001, ...: the whole flow and zeros
    return std::to_string(whole) + std::string(static_cast<std::size_t>(-scale.exp), '0');
  const bool neg = whole < 0;
  const u128 m = static_cast<u128>(scale.mant);
  // Widened before the sign is changed, since the smallest 64-bit value has no positive
  // counterpart in 64 bits.
  const u128 n = static_cast<u128>(neg ? -static_cast<__int128>(whole) : whole);
  // The digits of n / m by long division: those of the whole quotient, then decimals; the
  // value is 0.ds x 10^point, then shifted by the scale's exponent.
  std::string ds;
  for (u128 q = n / m; q > 0; q /= 10) ds.insert(ds.begin(), static_cast<char>('0' + q % 10));
  int point = static_cast<int>(ds.size()) - scale.exp;
  u128 r = n % m;
  std::size_t first = ds.empty() ? std::string::npos : 0;  // the first digit that is not 0
  // Enough decimals to know whether the quotient ends within kExactDecimals after the shift,
  // and to round it to kSignificant digits and one more.
  for (;;) {
    const int decimals = static_cast<int>(ds.size()) - point;
    const bool enough_exact = decimals >= kExactDecimals;
    const bool enough_rounding =
        first != std::string::npos &&
        static_cast<int>(ds.size()) >= std::max(static_cast<int>(first) + kSignificant + 1,
                                                point + 1);
    // Stops when the division comes out even, or when there are digits enough both to rule out an
    // exact result and to round.
    if (r == 0 || (enough_exact && enough_rounding)) break;
    r *= 10;
    ds.push_back(static_cast<char>('0' + r / m));
    r %= m;
    if (first == std::string::npos && ds.back() != '0') first = ds.size() - 1;
  }
  while (!ds.empty() && static_cast<int>(ds.size()) > point && ds.back() == '0') ds.pop_back();
  if (r != 0 || static_cast<int>(ds.size()) - point > kExactDecimals) {
    // Rounded: kSignificant digits, or every digit of the whole part.
    const std::size_t keep = static_cast<std::size_t>(
        std::max(static_cast<int>(first) + kSignificant, std::max(point, 0)));
    if (ds.size() > keep) {
      const bool up = ds[keep] >= '5';
      ds.resize(keep);
      // Carries leftwards: each 9 becomes 0, and if all were 9 a 1 goes in front and the point
      // moves by one.
      for (std::size_t k = keep; up; --k) {
        if (k == 0) {
          ds.insert(ds.begin(), '1');
          ++point;
          break;
        }
        if (ds[k - 1] != '9') {
          ++ds[k - 1];
          break;
        }
        ds[k - 1] = '0';
      }
      while (static_cast<int>(ds.size()) > point && !ds.empty() && ds.back() == '0') ds.pop_back();
    }
  }
  std::string out = neg ? "-" : "";
  // The value is below 1, and -point zeros follow the point: digits 25 with point -1 give 0.025.
  if (point <= 0) {
    out += "0." + std::string(static_cast<std::size_t>(-point), '0') + ds;
  } else if (static_cast<int>(ds.size()) <= point) {
    out += ds + std::string(static_cast<std::size_t>(point) - ds.size(), '0');
  } else {
    out += ds.substr(0, static_cast<std::size_t>(point)) + "." +
           ds.substr(static_cast<std::size_t>(point));
  }
  return out;
}

bool is_zero(const Decimal& d) { return d.mant == 0; }
// False for "-0" as well, which parse_decimal stores with mantissa 0.
bool is_negative(const Decimal& d) { return d.mant < 0; }

}  // namespace flowsynth::csvcards
