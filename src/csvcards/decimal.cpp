#include "csvcards/decimal.h"

#include <string>

namespace flowsynth::csvcards {
namespace {

using u128 = unsigned __int128;

constexpr u128 kLimit = 1000000000000000ULL;  // 10^15
constexpr int kMaxDigits = 18;
constexpr int kMaxExponent = 9999;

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
      if (u > kLimit) return std::nullopt;
      u *= 10;
    }
  } else {
    int k = -e;
    if (k > 38) return 0;  // the product is below 10^36 / 10^39: it rounds to zero
    u128 p = pow10(k);
    u128 q = u / p, r = u % p;
    if (2 * r >= p) ++q;  // a half rounds away from zero
    u = q;
  }
  if (u > kLimit) return std::nullopt;
  auto n = static_cast<std::int64_t>(u);
  return neg ? -n : n;
}

bool is_zero(const Decimal& d) { return d.mant == 0; }
bool is_negative(const Decimal& d) { return d.mant < 0; }

}  // namespace flowsynth::csvcards
