#include "maths/elementary.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace flowsynth::maths {

namespace {

// A double-double: hi + lo, |lo| at most half a unit of hi's last place. Every step below uses
// additions and products of doubles alone (no fused multiply-add), so that the same operations
// give the same bits everywhere.
struct DD {
  double hi, lo;
};

DD two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}
DD quick_two_sum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}
// a = hi + lo with hi of 26 bits (Dekker's split), for |a| < 2^995.
void split(double a, double* hi, double* lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  *hi = c - (c - a);
  *lo = a - *hi;
}
DD two_product(double a, double b) {
  const double p = a * b;
  double ah, al, bh, bl;
  split(a, &ah, &al);
  split(b, &bh, &bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}
DD add(DD a, DD b) {
  DD s = two_sum(a.hi, b.hi);
  const DD t = two_sum(a.lo, b.lo);
  s.lo += t.hi;
  s = quick_two_sum(s.hi, s.lo);
  s.lo += t.lo;
  return quick_two_sum(s.hi, s.lo);
}
DD negate(DD a) { return {-a.hi, -a.lo}; }
DD multiply(DD a, DD b) {
  DD p = two_product(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return quick_two_sum(p.hi, p.lo);
}
DD multiply(DD a, double b) {
  DD p = two_product(a.hi, b);
  p.lo += a.lo * b;
  return quick_two_sum(p.hi, p.lo);
}
DD divide(DD a, DD b) {
  const double q1 = a.hi / b.hi;
  DD r = add(a, negate(multiply(b, q1)));
  const double q2 = r.hi / b.hi;
  r = add(r, negate(multiply(b, q2)));
  const double q3 = r.hi / b.hi;
  return add(quick_two_sum(q1, q2), DD{q3, 0.0});
}

constexpr DD kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
// ln 2 in three parts, the first two of 42 bits, so that k times each is exact for |k| < 2^11.
constexpr double kLn2Part1 = 0x1.62e42fefa3800p-1;
constexpr double kLn2Part2 = 0x1.ef35793c76800p-45;
constexpr double kLn2Part3 = -0x1.9ff0342542fc3p-90;
constexpr double kInverseLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
constexpr double kRoundToInteger = 0x1.8p52;  // x + this - this rounds x to an integer

// 2^k for a normal exponent k (-1022..1023).
double two_to(int k) { return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52); }

// The coefficients of the two series, 1/(2n+1) and 1/n!, as double-doubles.
struct Coefficients {
  static constexpr int kLogTerms = 21;  // t^20 / 41 < 2^-107 for t <= 0.0295
  static constexpr int kExpTerms = 10;  // r^9 / 9! < 2^-110 r for |r| <= 3.4e-4
  DD odd[kLogTerms];
  DD factorial[kExpTerms];
  Coefficients() {
    for (int n = 0; n < kLogTerms; ++n) odd[n] = divide({1.0, 0.0}, {2.0 * n + 1.0, 0.0});
    double f = 1.0;
    for (int n = 0; n < kExpTerms; ++n) {
      if (n > 0) f *= n;  // exact up to 22!
      factorial[n] = divide({1.0, 0.0}, {f, 0.0});
    }
  }
};
const Coefficients& coefficients() {
  static const Coefficients c;
  return c;
}

// ln x for a finite x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)), ln m = 2 atanh(s) with
// s = (m - 1)/(m + 1), |s| < 0.172, by its series in t = s^2 to t^20.
DD log_of_positive(double x) {
  int e = 0;
  if (x < 0x1p-1022) {  // below the normal doubles: scaled up first
    x *= 0x1p54;
    e = -54;
  }
  const auto bits = std::bit_cast<std::uint64_t>(x);
  e += static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  double m = std::bit_cast<double>((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
  if (m > kSqrt2) {
    m *= 0.5;
    e += 1;
  }
  const DD s = divide({m - 1.0, 0.0}, two_sum(m, 1.0));  // m - 1 is exact
  const DD t = multiply(s, s);
  const Coefficients& c = coefficients();
  DD p = c.odd[Coefficients::kLogTerms - 1];
  for (int n = Coefficients::kLogTerms - 2; n >= 0; --n) p = add(c.odd[n], multiply(p, t));
  const DD ln_m = multiply(multiply(s, p), 2.0);
  if (e == 0) return ln_m;
  return add(multiply(kLn2, static_cast<double>(e)), ln_m);
}

// e^a = v 2^k for |a.hi| < 746: a = k ln 2 + r with |r| <= ln 2 / 2; e^r - 1 from its series at
// r/2^10, squared back ten times as (1 + u)^2 - 1 = 2u + u^2, which keeps its relative accuracy.
DD exp_parts(DD a, int* k) {
  const double kd = (a.hi * kInverseLn2 + kRoundToInteger) - kRoundToInteger;
  DD r = add(a, {-kd * kLn2Part1, 0.0});
  r = add(r, {-kd * kLn2Part2, 0.0});
  r = add(r, {-kd * kLn2Part3, 0.0});
  r = {r.hi * 0x1p-10, r.lo * 0x1p-10};
  const Coefficients& c = coefficients();
  DD u = c.factorial[Coefficients::kExpTerms - 1];
  for (int n = Coefficients::kExpTerms - 2; n >= 1; --n) u = add(c.factorial[n], multiply(u, r));
  u = multiply(u, r);
  for (int i = 0; i < 10; ++i) u = add(multiply(u, 2.0), multiply(u, u));
  *k = static_cast<int>(kd);
  return add({1.0, 0.0}, u);
}

// v.hi 2^k: the double nearest v 2^k while that is a normal double (below them v.hi alone is
// rounded).
double scaled(DD v, int k) {
  const int k1 = k / 2;
  return v.hi * two_to(k1) * two_to(k - k1);
}

// The fast evaluations below carry about 70 bits. Their result is taken when the double
// nearest it is certainly the double nearest the exact value: when the whole interval of the
// error bound rounds to one double (about 99% of the calls); else the slow evaluation above,
// of about 100 bits, decides.
bool rounds_alike(DD v, double bound, double* out) {
  const double up = v.hi + (v.lo + bound);
  const double down = v.hi + (v.lo - bound);
  *out = up;
  return up == down;
}

// The tables of the fast evaluations: for the logarithm, c_j near 1/(1 + (j + 1/2)/128) and
// -ln c_j, for m in [1 + j/128, 1 + (j+1)/128); for the power, 2^(j/128); both double-doubles
// from the slow evaluations.
struct Tables {
  double c[128];
  DD minus_log_c[128];
  DD two_power[128];
  Tables() {
    for (int j = 0; j < 128; ++j) {
      c[j] = 1.0 / (1.0 + (j + 0.5) / 128.0);
      minus_log_c[j] = negate(log_of_positive(c[j]));
      int k = 0;
      const DD a = multiply(kLn2, j / 128.0);  // exact scaling by a power of two, then j
      const DD v = exp_parts(a, &k);
      two_power[j] = {v.hi * two_to(k), v.lo * two_to(k)};
    }
  }
};
const Tables& tables() {
  static const Tables t;
  return t;
}

// ln x for a finite x > 0, to about 2^-70 of its value, with *bound the bound of its error.
DD fast_log(double x, double* bound) {
  if (x > 0.99609375 && x < 1.00390625) {
    // Near 1: ln(1 + z) = z - z^2/2 + z^3/3 - ..., z = x - 1 exact, |z| < 2^-8.
    const double z = x - 1.0;
    const DD z2 = two_product(z, z);
    const double tail =
        z * z2.hi *
        (1.0 / 3 + z * (-1.0 / 4 + z * (1.0 / 5 + z * (-1.0 / 6 + z * (1.0 / 7 + z * (-1.0 / 8 +
         z * (1.0 / 9 + z * (-1.0 / 10))))))));
    DD v = add({z, 0.0}, {-0.5 * z2.hi, -0.5 * z2.lo});
    v = add(v, {tail, 0.0});
    *bound = 0x1p-60 * (v.hi < 0 ? -v.hi : v.hi);
    return v;
  }
  int e = 0;
  if (x < 0x1p-1022) {
    x *= 0x1p54;
    e = -54;
  }
  const auto bits = std::bit_cast<std::uint64_t>(x);
  e += static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  const double m = std::bit_cast<double>((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
  const int j = static_cast<int>((bits >> 45) & 127);
  const Tables& t = tables();
  // z = m c_j - 1 exactly, |z| < 2^-8.
  const DD p = two_product(m, t.c[j]);
  const DD z = quick_two_sum(p.hi - 1.0, p.lo);
  const DD z2 = two_product(z.hi, z.hi);
  const double zh = z.hi;
  const double tail =
      zh * z2.hi *
          (1.0 / 3 + zh * (-1.0 / 4 + zh * (1.0 / 5 + zh * (-1.0 / 6 + zh * (1.0 / 7 +
           zh * (-1.0 / 8 + zh * (1.0 / 9 + zh * (-1.0 / 10)))))))) -
      zh * z.lo;  // -(2 zh zl)/2, the rest of -z^2/2
  DD v = add(t.minus_log_c[j], z);
  v = add(v, {-0.5 * z2.hi, -0.5 * z2.lo});
  v = add(v, {tail, 0.0});
  if (e != 0) v = add(multiply(kLn2, static_cast<double>(e)), v);
  *bound = 0x1p-66 * (v.hi < 0 ? -v.hi : v.hi);
  return v;
}

// ln 2 / 128 in three parts, the first two of 36 bits, so that k times each is exact for
// |k| < 2^17.
constexpr double kLn2By128Part1 = 0x1.62e42fefa0000p-8;
constexpr double kLn2By128Part2 = 0x1.cf79abc9e0000p-47;
constexpr double kLn2By128Part3 = 0x1.d9cc01f97b57ap-86;
constexpr double k128ByLn2 = 0x1.71547652b82fep+7;

// e^a for |a.hi| <= 700, to about 2^-62 of its value, with *bound the bound of its error
// (beside that of a itself): a = (128 k + j) ln 2 / 128 + r, |r| <= ln 2 / 256,
// e^a = 2^k 2^(j/128) (1 + r + r^2/2 + r^3/6 + ...).
DD fast_exp(DD a, double* bound) {
  const double nd = (a.hi * k128ByLn2 + kRoundToInteger) - kRoundToInteger;
  DD r = add(a, {-nd * kLn2By128Part1, 0.0});
  r = add(r, {-nd * kLn2By128Part2, 0.0});
  r = add(r, {-nd * kLn2By128Part3, 0.0});
  const int n = static_cast<int>(nd);
  const int j = n & 127;
  const int k = (n - j) / 128;
  const DD r2 = two_product(r.hi, r.hi);
  const double rh = r.hi;
  const double tail =
      rh * r2.hi * (1.0 / 6 + rh * (1.0 / 24 + rh * (1.0 / 120 + rh * (1.0 / 720)))) +
      rh * r.lo;  // (2 rh rl)/2, the rest of r^2/2
  DD u = add({1.0, 0.0}, r);
  u = add(u, {0.5 * r2.hi, 0.5 * r2.lo});
  u = add(u, {tail, 0.0});
  DD v = multiply(tables().two_power[j], u);
  v = {v.hi * two_to(k), v.lo * two_to(k)};
  *bound = 0x1p-66 * v.hi;
  return v;
}

double invalid(double x) { return (x - x) / (x - x); }

// The slow evaluations alone, for a finite x > 0 (and a finite y).
double slow_log(double x) { return log_of_positive(x).hi; }

double slow_pow(double x, double y) {
  const DD a = multiply(log_of_positive(x), y);
  if (a.hi > 709.8) return std::numeric_limits<double>::infinity();
  if (a.hi < -745.2) return 0.0;
  int k = 0;
  const DD v = exp_parts(a, &k);
  return scaled(v, k);
}

}  // namespace

double log(double x) {
  if (x != x) return x + x;
  if (x < 0.0) return invalid(x);
  if (x == 0.0) return -std::numeric_limits<double>::infinity();
  if (x == std::numeric_limits<double>::infinity()) return x;
  double bound = 0.0, out = 0.0;
  const DD v = fast_log(x, &bound);
  if (rounds_alike(v, bound, &out)) return out;
  return slow_log(x);
}

double pow(double x, double y) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (y == 0.0 || x == 1.0) return 1.0;
  if (x != x || y != y) return x + y;
  if (x < 0.0) return invalid(x);
  if (x == 0.0) return y > 0.0 ? 0.0 : kInfinity;
  if (x == kInfinity) return y > 0.0 ? kInfinity : 0.0;
  if (y == kInfinity) return x > 1.0 ? kInfinity : 0.0;
  if (y == -kInfinity) return x > 1.0 ? 0.0 : kInfinity;
  double log_bound = 0.0;
  const DD l = fast_log(x, &log_bound);
  const DD a = multiply(l, y);
  const double abs_a = a.hi < 0 ? -a.hi : a.hi;
  if (abs_a <= 700.0) {
    // The error of a (that of ln x times |y|, and of the product) is an error of the same size
    // relative to e^a.
    double exp_bound = 0.0, out = 0.0;
    const DD v = fast_exp(a, &exp_bound);
    const double y_abs = y < 0 ? -y : y;
    const double a_error = log_bound * y_abs + 0x1p-100 * abs_a;
    const double bound = exp_bound + (a_error * 2.0) * v.hi;
    if (rounds_alike(v, bound, &out)) return out;
  }
  return slow_pow(x, y);
}

namespace detail {
double slow_log(double x) { return maths::slow_log(x); }
double slow_pow(double x, double y) { return maths::slow_pow(x, y); }
}  // namespace detail

}  // namespace flowsynth::maths
