/*
 * Works out ln x and x^y in two stages: a quick double-double evaluation from tables that also
 * returns a bound of its error, and a slower one by series for arguments where that bound leaves
 * the rounding open. log and pow first settle NaNs, zeros, negatives and infinities, then call
 * fast_log; pow multiplies the result by y and goes on to fast_exp. rounds_alike stands between
 * the stages and sends undecided arguments to log_of_positive and exp_parts. Both stages rest on
 * the same helpers, whose error terms vanish if floating-point sums are reordered, so strict IEEE
 * evaluation is a precondition.
 */
#include "maths/elementary.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace flowsynth::maths {

namespace {

// A double-double: hi + lo, |lo| at most half a unit of hi's last place. Every step below uses
// additions and products of doubles alone (no fused multiply-add), so that the same operations
// give the same bits everywhere. The smallest steps are always inlined: a call costs as much.
struct DD {
  double hi, lo;
};

// Gives the rounded sum and its exact rounding error, whichever operand is larger: bb is the part
// of b that reached s, and the two differences collect what a and b lost. With a = 1 and b =
// 2^-60, s is 1, bb is 0 and lo comes out as 2^-60.
[[gnu::always_inline]] inline DD two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}
[[gnu::always_inline]] inline DD quick_two_sum(double a, double b) {  // |a| >= |b|
  // Half the work of two_sum, at the price of the precondition. With a = 1 and b = 2^60 the sum
  // rounds to 2^60, s - a rounds to 2^60 as well, and the 1 is lost from both parts.
  const double s = a + b;
  return {s, b - (s - a)};
}
// a = hi + lo with hi of 26 bits (Dekker's split), for |a| < 2^995.
[[gnu::always_inline]] inline void split(double a, double* hi, double* lo) {
  // Subtracting c - a from c rounds a to its upper bits and leaves the rest for *lo. Both halves
  // are then short enough for their products to fit a double exactly, which two_product depends
  // on. Beyond the stated range c overflows and the halves are no longer numbers.
  const double c = 134217729.0 * a;  // 2^27 + 1
  *hi = c - (c - a);
  *lo = a - *hi;
}
[[gnu::always_inline]] inline DD two_product(double a, double b) {
  // The error of p is rebuilt from the four partial products of the halves. They have to be taken
  // from the largest down: ah * bh - p cancels the leading digits first, so that each later sum
  // stays exact.
  const double p = a * b;
  double ah, al, bh, bl;
  split(a, &ah, &al);
  split(b, &bh, &bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}
// High parts and low parts are summed separately, each with its own error, and normalised twice.
// This keeps the low digits right even when the high parts cancel, as they do in divide, where
// nearly all of a is subtracted away.
DD add(DD a, DD b) {
  DD s = two_sum(a.hi, b.hi);
  const DD t = two_sum(a.lo, b.lo);
  s.lo += t.hi;
  s = quick_two_sum(s.hi, s.lo);
  s.lo += t.lo;
  return quick_two_sum(s.hi, s.lo);
}
DD negate(DD a) { return {-a.hi, -a.lo}; }
[[gnu::always_inline]] inline DD multiply(DD a, DD b) {
  DD p = two_product(a.hi, b.hi);
  // The product of the two low parts is left out: each is at most 2^-53 of its high part, so it
  // would add no more than 2^-106 of the result.
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return quick_two_sum(p.hi, p.lo);
}
[[gnu::always_inline]] inline DD multiply(DD a, double b) {
  DD p = two_product(a.hi, b);
  p.lo += a.lo * b;
  return quick_two_sum(p.hi, p.lo);
}
// Long division with three quotient digits, each a double taken from the remainder that the
// previous ones leave. For 1/3, q1 falls short by 2^-54/3, so the remainder 1 - 3 q1 is 2^-54 and
// q2 is the double nearest 2^-54/3; q3 mends the rounding of q2.
DD divide(DD a, DD b) {
  const double q1 = a.hi / b.hi;
  DD r = add(a, negate(multiply(b, q1)));
  const double q2 = r.hi / b.hi;
  r = add(r, negate(multiply(b, q2)));
  const double q3 = r.hi / b.hi;
  return add(quick_two_sum(q1, q2), DD{q3, 0.0});
}

// The multiple of ln 2 that both logarithms add for the exponent of x. The reduction in exp_parts
// needs exact products instead and takes the three parts below.
constexpr DD kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
// ln 2 in three parts, the first two of 42 bits, so that k times each is exact for |k| < 2^11.
constexpr double kLn2Part1 = 0x1.62e42fefa3800p-1;
// The 42 bits of a part and the 11 bits of k together fill the 53 bits of a double, which is what
// makes the products exact. The third part has full length, since the rounding of its product
// falls far below the digits that count.
constexpr double kLn2Part2 = 0x1.ef35793c76800p-45;
constexpr double kLn2Part3 = -0x1.9ff0342542fc3p-90;
// Only picks the integer k in exp_parts. A rounding error here can at worst choose the
// neighbouring k near a tie and make r a trifle larger; it does not enter the result.
constexpr double kInverseLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
// The sum falls between 2^52 and 2^53, where doubles are 1 apart, so the addition itself rounds;
// the extra half of 2^52 keeps negative x in that range too. 3.7 gives 4 and -3.7 gives -4. It
// holds for |x| < 2^51, and the two operations must not be folded into one.
constexpr double kRoundToInteger = 0x1.8p52;  // x + this - this rounds x to an integer

// 2^k for a normal exponent k (-1022..1023).
double two_to(int k) { return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52); }

// The coefficients of the two series, 1/(2n+1) and 1/n!, as double-doubles.
struct Coefficients {
  static constexpr int kLogTerms = 21;  // t^20 / 41 < 2^-107 for t <= 0.0295
  static constexpr int kExpTerms = 10;  // r^9 / 9! < 2^-110 r for |r| <= 3.4e-4
  // odd[n] holds 1/(2n+1) and factorial[n] holds 1/n!, so the last entries are 1/41 and 1/9!.
  // Changing either count also changes the truncation error stated beside it.
  DD odd[kLogTerms];
  DD factorial[kExpTerms];
  Coefficients() {
    // The quotients are formed by divide because a plain 1.0 / 3.0 is right to 53 bits only and
    // would limit the whole series to that.
    for (int n = 0; n < kLogTerms; ++n) odd[n] = divide({1.0, 0.0}, {2.0 * n + 1.0, 0.0});
    double f = 1.0;
    for (int n = 0; n < kExpTerms; ++n) {
      if (n > 0) f *= n;  // exact up to 22!
      factorial[n] = divide({1.0, 0.0}, {f, 0.0});
    }
  }
};
// The table is built on the first call that needs the slow stage, and the language makes that
// first call safe among threads. It also means that a logarithm taken while other static objects
// are being constructed finds the table ready.
const Coefficients& coefficients() {
  static const Coefficients c;
  return c;
}

// ln x for a finite x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)), ln m = 2 atanh(s) with
// s = (m - 1)/(m + 1), |s| < 0.172, by its series in t = s^2 to t^20.
DD log_of_positive(double x) {
  int e = 0;
  // A subnormal has exponent bits 0 and no implied leading 1, so the bit fields read below would
  // be wrong for it. The scaling is exact: 2^-1074 becomes 2^-1020, whose exponent field is 3, and
  // e = -54 + 3 - 1023 = -1074.
  if (x < 0x1p-1022) {  // below the normal doubles: scaled up first
    x *= 0x1p54;
    e = -54;
  }
  const auto bits = std::bit_cast<std::uint64_t>(x);
  e += static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  // Putting the exponent bits of 1.0 over those of x leaves m in [1, 2). For x = 10 the field is
  // 1026, so e = 3 and m = 1.25.
  double m = std::bit_cast<double>((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
  // Centres m on 1, which keeps s small and prevents a cancellation: x = 0.999 is read as e = -1,
  // m = 1.998, and -ln 2 + ln 1.998 would lose leading digits. After the halving it is e = 0, m =
  // 0.999. Likewise 3 becomes 0.75 times 2^2.
  if (m > kSqrt2) {
    m *= 0.5;
    e += 1;
  }
  // m + 1 can need one bit more than a double has, so the divisor is kept as a pair.
  const DD s = divide({m - 1.0, 0.0}, two_sum(m, 1.0));  // m - 1 is exact
  const DD t = multiply(s, s);
  const Coefficients& c = coefficients();
  DD p = c.odd[Coefficients::kLogTerms - 1];
  // Horner's rule from the smallest term up to odd[0] = 1, giving p = 1 + t/3 + t^2/5 + ..., so
  // that 2 s p is ln m.
  for (int n = Coefficients::kLogTerms - 2; n >= 0; --n) p = add(c.odd[n], multiply(p, t));
  const DD ln_m = multiply(multiply(s, p), 2.0);
  if (e == 0) return ln_m;
  // With e not 0 the first term is at least 0.69 in size and ln m at most 0.35, so the sum cannot
  // cancel to nothing and keeps its relative accuracy.
  return add(multiply(kLn2, static_cast<double>(e)), ln_m);
}

// e^a = v 2^k for |a.hi| < 746: a = k ln 2 + r with |r| <= ln 2 / 2; e^r - 1 from its series at
// r/2^10, squared back ten times as (1 + u)^2 - 1 = 2u + u^2, which keeps its relative accuracy.
DD exp_parts(DD a, int* k) {
  // Rounds a / ln 2 to the nearest integer. For a = 10 this is 14.43, so k = 14 and r = 10 - 14 ln
  // 2 = 0.2959.
  const double kd = (a.hi * kInverseLn2 + kRoundToInteger) - kRoundToInteger;
  // The parts are taken off from the largest down. The first product is exact and cancels the
  // leading digits of a, so what remains is not spoilt by a rounding error that was small beside a
  // but large beside r.
  DD r = add(a, {-kd * kLn2Part1, 0.0});
  r = add(r, {-kd * kLn2Part2, 0.0});
  r = add(r, {-kd * kLn2Part3, 0.0});
  // A power of two changes only the exponents, so this division by 1024 adds no error. It has to
  // match the ten squarings below, since 2^10 = 1024.
  r = {r.hi * 0x1p-10, r.lo * 0x1p-10};
  const Coefficients& c = coefficients();
  // Sums r/1! + r^2/2! + ... without the leading 1. With r below 3.4e-4, adding the 1 here would
  // push the low digits of u out of the pair, and the squarings would then magnify the loss.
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
  // k can reach 1024 or -1075, which two_to cannot express, so the power is applied in two halves:
  // -1075 becomes -537 and -538. The first product stays a normal double, and only the second can
  // overflow, or round into the subnormals.
  const int k1 = k / 2;
  return v.hi * two_to(k1) * two_to(k - k1);
}

// The fast evaluations below carry about 70 bits. Their result is taken when the double
// nearest it is certainly the double nearest the exact value: when the whole interval of the
// error bound rounds to one double (nearly every call); else the slow evaluation above,
// of about 100 bits, decides.
bool rounds_alike(DD v, double bound, double* out) {
  // The bound is joined to the low part first, where it is not swallowed by the high one. With
  // v.hi = 1, v.lo = 2^-53 and a bound of 2^-66, up is 1 + 2^-52 and down is 1, so the answer is
  // false. *out is written in either case and means something only when the answer is true.
  const double up = v.hi + (v.lo + bound);
  const double down = v.hi + (v.lo - bound);
  *out = up;
  return up == down;
}

// The tables of the fast evaluations, worked out in 100-digit decimal arithmetic.
// c_j, the double nearest 1 / (1 + (j + 1/2)/128), for m in [1 + j/128, 1 + (j+1)/128).
constexpr double kC[128] = {
    0x1.fe01fe01fe020p-1, 0x1.fa11caa01fa12p-1, 0x1.f6310aca0dbb5p-1,
    0x1.f25f644230ab5p-1, 0x1.ee9c7f8458e02p-1, 0x1.eae807aba01ebp-1,
    0x1.e741aa59750e4p-1, 0x1.e3a9179dc1a73p-1, 0x1.e01e01e01e01ep-1,
    0x1.dca01dca01dcap-1, 0x1.d92f2231e7f8ap-1, 0x1.d5cac807572b2p-1,
    0x1.d272ca3fc5b1ap-1, 0x1.cf26e5c44bfc6p-1, 0x1.cbe6d9601cbe7p-1,
    0x1.c8b265afb8a42p-1, 0x1.c5894d10d4986p-1, 0x1.c26b5392ea01cp-1,
    0x1.bf583ee868d8bp-1, 0x1.bc4fd65883e7bp-1, 0x1.b951e2b18ff23p-1,
    0x1.b65e2e3beee05p-1, 0x1.b37484ad806cep-1, 0x1.b094b31d922a4p-1,
    0x1.adbe87f94905ep-1, 0x1.aaf1d2f87ebfdp-1, 0x1.a82e65130e159p-1,
    0x1.a574107688a4ap-1, 0x1.a2c2a87c51ca0p-1, 0x1.a01a01a01a01ap-1,
    0x1.9d79f176b682dp-1, 0x1.9ae24ea5510dap-1, 0x1.9852f0d8ec0ffp-1,
    0x1.95cbb0be377aep-1, 0x1.934c67f9b2ce6p-1, 0x1.90d4f120190d5p-1,
    0x1.8e6527af1373fp-1, 0x1.8bfce8062ff3ap-1, 0x1.899c0f601899cp-1,
    0x1.87427bcc092b9p-1, 0x1.84f00c2780614p-1, 0x1.82a4a0182a4a0p-1,
    0x1.8060180601806p-1, 0x1.7e225515a4f1dp-1, 0x1.7beb3922e017cp-1,
    0x1.79baa6bb6398bp-1, 0x1.77908119ac60dp-1, 0x1.756cac201756dp-1,
    0x1.734f0c541fe8dp-1, 0x1.713786d9c7c09p-1, 0x1.6f26016f26017p-1,
    0x1.6d1a62681c861p-1, 0x1.6b1490aa31a3dp-1, 0x1.691473a88d0c0p-1,
    0x1.6719f3601671ap-1, 0x1.6524f853b4aa3p-1, 0x1.63356b88ac0dep-1,
    0x1.614b36831ae94p-1, 0x1.5f66434292dfcp-1, 0x1.5d867c3ece2a5p-1,
    0x1.5babcc647fa91p-1, 0x1.59d61f123ccaap-1, 0x1.5805601580560p-1,
    0x1.56397ba7c52e2p-1, 0x1.54725e6bb82fep-1, 0x1.52aff56a8054bp-1,
    0x1.50f22e111c4c5p-1, 0x1.4f38f62dd4c9bp-1, 0x1.4d843bedc2c4cp-1,
    0x1.4bd3edda68fe1p-1, 0x1.4a27fad76014ap-1, 0x1.4880522014880p-1,
    0x1.46dce34596066p-1, 0x1.453d9e2c776cap-1, 0x1.43a2730abee4dp-1,
    0x1.420b5265e5951p-1, 0x1.40782d10e6566p-1, 0x1.3ee8f42a5af07p-1,
    0x1.3d5d991aa75c6p-1, 0x1.3bd60d9232955p-1, 0x1.3a524387ac822p-1,
    0x1.38d22d366088ep-1, 0x1.3755bd1c945eep-1, 0x1.35dce5f9f2af8p-1,
    0x1.34679ace01346p-1, 0x1.32f5ced6a1dfap-1, 0x1.3187758e9ebb6p-1,
    0x1.301c82ac40260p-1, 0x1.2eb4ea1fed14bp-1, 0x1.2d50a012d50a0p-1,
    0x1.2bef98e5a3711p-1, 0x1.2a91c92f3c105p-1, 0x1.293725bb804a5p-1,
    0x1.27dfa38a1ce4dp-1, 0x1.268b37cd60127p-1, 0x1.2539d7e9177b2p-1,
    0x1.23eb79717605bp-1, 0x1.22a0122a0122ap-1, 0x1.21579804855e6p-1,
    0x1.2012012012012p-1, 0x1.1ecf43c7fb84cp-1, 0x1.1d8f5672e4abdp-1,
    0x1.1c522fc1ce059p-1, 0x1.1b17c67f2bae3p-1, 0x1.19e0119e0119ep-1,
    0x1.18ab083902bdbp-1, 0x1.1778a191bd684p-1, 0x1.1648d50fc3201p-1,
    0x1.151b9a3fdd5c9p-1, 0x1.13f0e8d344724p-1, 0x1.12c8b89edc0acp-1,
    0x1.11a3019a74826p-1, 0x1.107fbbe011080p-1, 0x1.0f5edfab325a2p-1,
    0x1.0e40655826011p-1, 0x1.0d24456359e3ap-1, 0x1.0c0a7868b4171p-1,
    0x1.0af2f722eecb5p-1, 0x1.09ddba6af8360p-1, 0x1.08cabb37565e2p-1,
    0x1.07b9f29b8eae2p-1, 0x1.06ab59c7912fbp-1, 0x1.059eea0727586p-1,
    0x1.04949cc1664c5p-1, 0x1.038c6b78247fcp-1, 0x1.02864fc7729e9p-1,
    0x1.0182436517a37p-1, 0x1.0080402010080p-1,
};
// -ln c_j and 2^(j/128), each the double-double nearest the exact value.
constexpr DD kMinusLogC[128] = {
    {0x1.ff00aa2b10ba0p-9, 0x1.2821ad5a6d357p-63}, {0x1.7dc475f810a69p-7, 0x1.74944bc161072p-61},
    {0x1.3cea44346a584p-6, -0x1.865ad48159d00p-61}, {0x1.b9fc027af919ap-6, -0x1.90ae69229dc86p-60},
    {0x1.1b0d98923d97fp-5, -0x1.74d7444dd6241p-59}, {0x1.58a5bafc8e4d3p-5, -0x1.cab8569c56e40p-64},
    {0x1.95c830ec8e3f2p-5, 0x1.eb41d00a417e9p-60}, {0x1.d276b8adb0b56p-5, 0x1.078f14c95ff53p-59},
    {0x1.075983598e471p-4, 0x1.006d2999e22dcp-58}, {0x1.253f62f0a1417p-4, 0x1.1f6d34e01d981p-61},
    {0x1.42edcbea646eep-4, -0x1.511583653349bp-58}, {0x1.60658a93750c4p-4, -0x1.f108b1d8436d3p-59},
    {0x1.7da766d7b12d0p-4, 0x1.a2240644d7da2p-59}, {0x1.9ab42462033aep-4, -0x1.a099e1c184e8ep-59},
    {0x1.b78c82bb0eda0p-4, -0x1.3ef0e61f9b03cp-58}, {0x1.d4313d66cb35dp-4, 0x1.b90dd951d90fap-58},
    {0x1.f0a30c01162a4p-4, 0x1.8be64b8b7759bp-59}, {0x1.0671512ca596fp-3, -0x1.2f39b81479b67p-58},
    {0x1.14785846742acp-3, 0x1.94409f1d3f83ap-60}, {0x1.2266f190a5acdp-3, -0x1.dab840e7f6177p-57},
    {0x1.303d718e47fd5p-3, -0x1.b5ae71f658247p-57}, {0x1.3dfc2b0ecc62ap-3, 0x1.ba62b8c13f7f4p-57},
    {0x1.4ba36f39a55e5p-3, -0x1.f767e433c98aap-57}, {0x1.59338d9982085p-3, 0x1.8d16eaaba9419p-57},
    {0x1.66acd4272ad51p-3, -0x1.9201c9c3d5165p-59}, {0x1.740f8f54037a3p-3, 0x1.6d9bf9d57b326p-58},
    {0x1.815c0a14357e9p-3, 0x1.141b7f8c5fa9ep-58}, {0x1.8e928de886d41p-3, 0x1.2589eb96a6240p-59},
    {0x1.9bb362e7dfb85p-3, -0x1.51439c1ff83e7p-58}, {0x1.a8becfc882f19p-3, -0x1.a8c37918c39ebp-58},
    {0x1.b5b519e8fb5a6p-3, -0x1.d5d8023e61e5fp-57}, {0x1.c2968558c18c2p-3, 0x1.6108e3ae024acp-60},
    {0x1.cf6354e09c5ddp-3, 0x1.339a07d55b696p-57}, {0x1.dc1bca0abec7bp-3, 0x1.c698a33316dfbp-58},
    {0x1.e8c0252aa5a60p-3, -0x1.dc074737f9135p-60}, {0x1.f550a564b7b37p-3, -0x1.13a09202fe73dp-57},
    {0x1.00e6c45ad501dp-2, -0x1.3b9568ff6feadp-57}, {0x1.071b85fcd590dp-2, 0x1.08b83fcbdef40p-57},
    {0x1.0d46b579ab74bp-2, 0x1.21f640e1e5ec9p-56}, {0x1.136870293a8b0p-2, 0x1.86cc531dba494p-57},
    {0x1.1980d2dd4236fp-2, -0x1.02c2e4f1b2eb9p-56}, {0x1.1f8ff9e48a2f3p-2, -0x1.93fbf3418960dp-57},
    {0x1.2596010df763ap-2, -0x1.9eed8ae0ebd3cp-59}, {0x1.2b9303ab89d25p-2, -0x1.85ad7f614ab51p-58},
    {0x1.31871c9544185p-2, -0x1.ea3598981366fp-57}, {0x1.3772662bfd85cp-2, 0x1.02a7589fba088p-57},
    {0x1.3d54fa5c1f710p-2, 0x1.53668e578d9cdp-58}, {0x1.432ef2a04e813p-2, -0x1.83262e2b59206p-57},
    {0x1.49006804009d0p-2, -0x1.bff0d07c5df6dp-59}, {0x1.4ec9732600269p-2, -0x1.1aa87d977dc5ep-56},
    {0x1.548a2c3add263p-2, -0x1.58ce7bf1846eep-56}, {0x1.5a42ab0f4cfe2p-2, -0x1.c6bcb7dee9a3dp-56},
    {0x1.5ff3070a793d4p-2, -0x1.063077d7e37b7p-56}, {0x1.659b57303e1f2p-2, 0x1.db0af8efb83c7p-62},
    {0x1.6b3bb2235943dp-2, 0x1.957a93326784dp-56}, {0x1.70d42e2789236p-2, 0x1.ee99bf7143954p-56},
    {0x1.7664e1239dbcfp-2, -0x1.d6d5d64f5daf8p-57}, {0x1.7bede0a37afbfp-2, -0x1.6783cb9801a5bp-56},
    {0x1.816f41da0d495p-2, 0x1.76dc35fb48fe4p-56}, {0x1.86e919a330ba1p-2, -0x1.700c9d2029045p-56},
    {0x1.8c5b7c858b48bp-2, 0x1.d754b0205fa6cp-56}, {0x1.91c67eb45a83ep-2, 0x1.5e3ea3b96a3dfp-57},
    {0x1.972a341135159p-2, -0x1.5a3f62db48f27p-56}, {0x1.9c86b02dc0862p-2, 0x1.7e81149622bdfp-56},
    {0x1.a1dc064d5b995p-2, 0x1.a0128698ba0b8p-56}, {0x1.a72a4966bd9e9p-2, 0x1.529dac69f61f1p-56},
    {0x1.ac718c258b0e5p-2, 0x1.682c7ade8dee3p-56}, {0x1.b1b1e0ebdfc5ap-2, -0x1.0ee1a7dd74ea6p-58},
    {0x1.b6eb59d3cf35cp-2, 0x1.1524332cd95c4p-56}, {0x1.bc1e08b0dad0ap-2, -0x1.385e3e3ea99a8p-58},
    {0x1.c149ff115f027p-2, 0x1.46868de7f39f6p-57}, {0x1.c66f4e3ff6ff9p-2, -0x1.82947258b6889p-58},
    {0x1.cb8e0744d7acap-2, 0x1.c5bbc32ef5aebp-56}, {0x1.d0a63ae721e64p-2, 0x1.4acce112c40f2p-57},
    {0x1.d5b7f9ae2c684p-2, 0x1.4841807b53f96p-57}, {0x1.dac353e2c5955p-2, -0x1.abc65a3f2f204p-56},
    {0x1.dfc859906d5b5p-2, 0x1.51e1399f96398p-56}, {0x1.e4c71a8687704p-2, -0x1.34c36e0f052b9p-56},
    {0x1.e9bfa659861f5p-2, -0x1.de45038241ecfp-56}, {0x1.eeb20c640ddf3p-2, -0x1.81e47141b8404p-56},
    {0x1.f39e5bc811e5dp-2, 0x1.200e221139873p-59}, {0x1.f884a36fe9ec1p-2, 0x1.618ae4f008400p-56},
    {0x1.fd64f20f61571p-2, -0x1.b615859d5a349p-62}, {0x1.011fab125ff8ap-1, 0x1.4043750211778p-55},
    {0x1.0389eefce633cp-1, 0x1.8aae29a41ba4ap-59}, {0x1.05f14bd26459cp-1, 0x1.935b8ee4f9efep-58},
    {0x1.0855c884b450ep-1, 0x1.785826e49f318p-55}, {0x1.0ab76bece14d2p-1, 0x1.02936cabac09ap-56},
    {0x1.0d163ccb9d6b8p-1, 0x1.6119595d0f3c3p-59}, {0x1.0f7241c9b497dp-1, 0x1.ba8443b9db19dp-55},
    {0x1.11cb81787ccf8p-1, 0x1.dc70f563f9920p-56}, {0x1.1422025243d45p-1, 0x1.7e5e3b6a496ecp-55},
    {0x1.1675cababa60ep-1, -0x1.cb19c15477c8ep-56}, {0x1.18c6e0ff5cf07p-1, -0x1.9a6baf4f4e637p-56},
    {0x1.1b154b57da29ep-1, 0x1.2770a5c124ab5p-56}, {0x1.1d610fe677003p-1, 0x1.d27563647963dp-56},
    {0x1.1faa34b87094cp-1, 0x1.c42f71ef43276p-55}, {0x1.21f0bfc65beecp-1, -0x1.c24f0c9187c92p-57},
    {0x1.2434b6f483934p-1, -0x1.bebb8cf0f6d11p-57}, {0x1.26762013430e0p-1, -0x1.86a95781c6727p-56},
    {0x1.28b500df60783p-1, 0x1.813f3f4aaa9a3p-60}, {0x1.2af15f02640acp-1, 0x1.ed8322925675ap-56},
    {0x1.2d2b4012edc9dp-1, 0x1.9ae9d3664e355p-55}, {0x1.2f62a99509546p-1, -0x1.7dcbcc6300133p-55},
    {0x1.3197a0fa7fe6ap-1, 0x1.f6348fb97128fp-57}, {0x1.33ca2ba328994p-1, 0x1.1c6ba66fd0910p-55},
    {0x1.35fa4edd36ea0p-1, 0x1.727d468096436p-56}, {0x1.38280fe58797fp-1, -0x1.756f4d8a9b974p-57},
    {0x1.3a5373e7ebdf9p-1, 0x1.5ce11148e1124p-56}, {0x1.3c7c7fff73206p-1, -0x1.e80db7025bed1p-60},
    {0x1.3ea33936b2f5bp-1, 0x1.f66e975ec9f52p-59}, {0x1.40c7a4880dceap-1, 0x1.13c8b79ff2789p-58},
    {0x1.42e9c6ddf80bfp-1, -0x1.4d411c2cd7cf1p-55}, {0x1.4509a5133bb0ap-1, -0x1.5701d7ad284a5p-55},
    {0x1.472743f33aaadp-1, -0x1.a930fed5d6b7ep-60}, {0x1.4942a83a2fc07p-1, 0x1.2a18a88ca56b5p-56},
    {0x1.4b5bd6956e273p-1, -0x1.2c7a06beea772p-55}, {0x1.4d72d3a39fd01p-1, 0x1.01a9a829c011bp-56},
    {0x1.4f87a3f5026e9p-1, -0x1.68ca8b1bcea9dp-55}, {0x1.519a4c0ba3446p-1, 0x1.a332128e4a77fp-55},
    {0x1.53aad05b99b7cp-1, -0x1.7722c14b894e2p-57}, {0x1.55b9354b40bcep-1, -0x1.1f342e541a63dp-59},
    {0x1.57c57f336f191p-1, 0x1.1eac5c4377e6ep-55}, {0x1.59cfb25fae87fp-1, -0x1.bb94822ace357p-57},
    {0x1.5bd7d30e71c73p-1, -0x1.c9649352e8e44p-67}, {0x1.5ddde57149923p-1, 0x1.0fa37d75ef285p-59},
    {0x1.5fe1edad18919p-1, 0x1.92e93de3ce483p-56}, {0x1.61e3efda46467p-1, 0x1.7923604841473p-57},
};
// Entry j is 2^(j/128) for j from 0 to 127, picked in fast_exp by the low seven bits of n. Entry
// 64 is the square root of 2, with the same high part as kSqrt2.
constexpr DD kTwoPower[128] = {
    {0x1.0000000000000p+0, 0.0}, {0x1.0163da9fb3335p+0, 0x1.b61299ab8cdb7p-54},
    {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56}, {0x1.04315e86e7f85p+0, -0x1.0a31c1977c96ep-54},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55}, {0x1.0706b29ddf6dep+0, -0x1.c91dfe2b13c27p-55},
    {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57}, {0x1.09e3ecac6f383p+0, 0x1.1487818316136p-54},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54}, {0x1.0cc922b7247f7p+0, 0x1.01edc16e24f71p-54},
    {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59}, {0x1.0fb66affed31bp+0, -0x1.b9bedc44ebd7bp-57},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54}, {0x1.12abdc06c31ccp+0, -0x1.1b514b36ca5c7p-58},
    {0x1.1429aaea92de0p+0, -0x1.32fbf9af1369ep-54}, {0x1.15a98c8a58e51p+0, 0x1.2406ab9eeab0ap-55},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55}, {0x1.18af9388c8deap+0, -0x1.11023d1970f6cp-54},
    {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55}, {0x1.1bbe084045cd4p+0, -0x1.95386352ef607p-54},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54}, {0x1.1ed5022fcd91dp+0, -0x1.1df98027bb78cp-54},
    {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55}, {0x1.21f49917ddc96p+0, 0x1.2a97e9494a5eep-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54}, {0x1.251ce4fb2a63fp+0, 0x1.ac155bef4f4a4p-55},
    {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55}, {0x1.284dfe1f56381p+0, -0x1.a4c3a8c3f0d7ep-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55}, {0x1.2b87fd0dad990p+0, -0x1.10adcd6381aa4p-59},
    {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54}, {0x1.2ecafa93e2f56p+0, 0x1.1ca0f45d52383p-56},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55}, {0x1.32170fc4cd831p+0, 0x1.a9ce78e18047cp-55},
    {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54}, {0x1.356c55f929ff1p+0, -0x1.b5cee5c4e4628p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54}, {0x1.38cae6d05d866p+0, -0x1.e958d3c9904bdp-54},
    {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56}, {0x1.3c32dc313a8e5p+0, -0x1.efff8375d29c3p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55}, {0x1.3fa4504ac801cp+0, -0x1.7d023f956f9f3p-54},
    {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58}, {0x1.431f5d950a897p+0, -0x1.1c7dde35f7999p-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59}, {0x1.46a41ed1d0057p+0, 0x1.c944bd1648a76p-54},
    {0x1.486a2b5c13cd0p+0, 0x1.3c1a3b69062f0p-56}, {0x1.4a32af0d7d3dep+0, 0x1.9cb62f3d1be56p-54},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56}, {0x1.4dcb299fddd0dp+0, 0x1.8ecdbbc6a7833p-54},
    {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54}, {0x1.516daa2cf6642p+0, -0x1.f768569bd93efp-55},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55}, {0x1.551a4ca5d920fp+0, -0x1.d689cefede59bp-55},
    {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54}, {0x1.58d12d497c7fdp+0, 0x1.295e15b9a1de8p-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54}, {0x1.5c9268a5946b7p+0, 0x1.c4b1b816986a2p-60},
    {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54}, {0x1.605e1b976dc09p+0, -0x1.3e2429b56de47p-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54}, {0x1.6434634ccc320p+0, -0x1.c483c759d8933p-55},
    {0x1.6623882552225p+0, -0x1.bb60987591c34p-54}, {0x1.68155d44ca973p+0, 0x1.038ae44f73e65p-57},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54}, {0x1.6c012750bdabfp+0, -0x1.2895667ff0b0dp-56},
    {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57}, {0x1.6ff7df9519484p+0, -0x1.83c0f25860ef6p-55},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55}, {0x1.73f9a48a58174p+0, -0x1.0a8d96c65d53cp-54},
    {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54}, {0x1.780694fde5d3fp+0, 0x1.866b80a02162dp-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55}, {0x1.7c1ed0130c132p+0, 0x1.f124cd1164dd6p-54},
    {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56}, {0x1.80427543e1a12p+0, -0x1.27c86626d972bp-54},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54}, {0x1.8471a4623c7adp+0, -0x1.8d684a341cdfbp-55},
    {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54}, {0x1.88ac7d98a6699p+0, 0x1.994c2f37cb53ap-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54}, {0x1.8cf3216b5448cp+0, -0x1.0d55e32e9e3aap-56},
    {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55}, {0x1.9145b0b91ffc6p+0, -0x1.dd6792e582524p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57}, {0x1.95a44cbc8520fp+0, -0x1.64b7c96a5f039p-56},
    {0x1.97d829fde4e50p+0, -0x1.d185b7c1b85d1p-54}, {0x1.9a0f170ca07bap+0, -0x1.173bd91cee632p-54},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56}, {0x1.9e86319e32323p+0, 0x1.824ca78e64c6ep-56},
    {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54}, {0x1.a309bec4a2d33p+0, 0x1.6305c7ddc36abp-54},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54}, {0x1.a799e1330b358p+0, 0x1.bcb7ecac563c7p-54},
    {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54}, {0x1.ac36bbfd3f37ap+0, -0x1.f9234cae76cd0p-55},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54}, {0x1.b0e07298db666p+0, -0x1.bdef54c80e425p-54},
    {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57}, {0x1.b59728de5593ap+0, -0x1.c71dfbbba6de3p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56}, {0x1.ba5b030a1064ap+0, -0x1.efcd30e54292ep-54},
    {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55}, {0x1.bf2c25bd71e09p+0, -0x1.efdca3f6b9c73p-54},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55}, {0x1.c40ab5fffd07ap+0, 0x1.b4537e083c60ap-54},
    {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54}, {0x1.c8f6d9406e7b5p+0, 0x1.1acbc48805c44p-56},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56}, {0x1.cdf0b555dc3fap+0, -0x1.dd83b53829d72p-55},
    {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54}, {0x1.d2f87080d89f2p+0, -0x1.d487b719d8578p-54},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55}, {0x1.d80e316c98398p+0, -0x1.11ec18beddfe8p-54},
    {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54}, {0x1.dd321f301b460p+0, 0x1.2da5778f018c3p-54},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54}, {0x1.e264614f5a129p+0, -0x1.7b627817a1496p-54},
    {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55}, {0x1.e7a51fbc74c83p+0, 0x1.2d522ca0c8de2p-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54}, {0x1.ecf482d8e67f1p+0, -0x1.c93f3b411ad8cp-54},
    {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6b0p-54}, {0x1.f252b376bba97p+0, 0x1.3a1a5bf0d8e43p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54}, {0x1.f7bfdad9cbe14p+0, -0x1.dbb12d006350ap-54},
    {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55}, {0x1.fd3c22b8f71f1p+0, 0x1.2eb74966579e7p-57},
};

// ln x for a finite x > 0, to about 2^-70 of its value, with *bound the bound of its error.
DD fast_log(double x, double* bound) {
  // The table method fails here in relative terms: an x just below 1 has e = -1 and m near 2, so
  // ln 2 would be cancelled almost wholly by ln m. The limits are 255/256 and 257/256.
  if (x > 0.99609375 && x < 1.00390625) {
    // Near 1: ln(1 + z) = z - z^2/2 + z^3/3 - ..., z = x - 1 exact, |z| < 2^-8.
    const double z = x - 1.0;
    // The square is kept with its error because half of it is the second largest term; rounded to
    // a double it would already spoil the digits that the bound promises.
    const DD z2 = two_product(z, z);
    // The terms from z^3/3 to z^10/10 in plain doubles. Together they are below 2^-17 of z, so
    // their 53-bit rounding lands near 2^-70 of the result, well inside the bound set below.
    const double tail =
        z * z2.hi *
        (1.0 / 3 + z * (-1.0 / 4 + z * (1.0 / 5 + z * (-1.0 / 6 + z * (1.0 / 7 + z * (-1.0 / 8 +
         z * (1.0 / 9 + z * (-1.0 / 10))))))));
    DD v = add({z, 0.0}, {-0.5 * z2.hi, -0.5 * z2.lo});
    v = add(v, {tail, 0.0});
    *bound = 0x1p-60 * (v.hi < 0 ? -v.hi : v.hi);
    // For x = 1 all parts are 0 and so is the bound, so rounds_alike accepts the exact 0 without
    // the slow stage.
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
  // The top seven fraction bits of m are the index of its interval. For x = 10, m = 1.25 gives j =
  // 32 and c_32 = 0.7975, so z = -0.0031, and ln 10 is 3 ln 2 + 0.22626 - 0.00312 = 2.302585.
  const int j = static_cast<int>((bits >> 45) & 127);
  // z = m c_j - 1 exactly, |z| < 2^-8.
  const DD p = two_product(m, kC[j]);
  // p.hi lies so close to 1 that the subtraction is exact. If it is exactly 1 the first operand is
  // 0, smaller than the second, and the sum is exact all the same.
  const DD z = quick_two_sum(p.hi - 1.0, p.lo);
  const DD z2 = two_product(z.hi, z.hi);
  const double zh = z.hi;
  const double tail =
      zh * z2.hi *
          (1.0 / 3 + zh * (-1.0 / 4 + zh * (1.0 / 5 + zh * (-1.0 / 6 + zh * (1.0 / 7 +
           zh * (-1.0 / 8 + zh * (1.0 / 9 + zh * (-1.0 / 10)))))))) -
      zh * z.lo;  // -(2 zh zl)/2, the rest of -z^2/2
  // The leading parts summed exactly (two_sum), the small ones together: their rounding is
  // below 2^-100 of the largest part, e ln 2 (0.69 and more) against a result of 2^-8 and more.
  const DD& c = kMinusLogC[j];
  // Either operand may be the larger, hence two_sum and not the quick form. For x = 2, where m =
  // 1, -ln c_0 (0.003899) and z (-0.003891) leave only 7.6e-6, the size of the z^2/2 taken off
  // next.
  const DD a = two_sum(c.hi, z.hi);
  const DD b = two_sum(a.hi, -0.5 * z2.hi);
  double low = ((c.lo + z.lo) + (a.lo + b.lo)) + (tail - 0.5 * z2.lo);
  double high = b.hi;
  if (e != 0) {
    // The exact product with the high part of ln 2 leads, and its error joins the low sum with the
    // low part times e. high can be about as large as ln 2 itself, so the sum after it cannot
    // assume an order.
    const DD e_ln2 = two_product(kLn2.hi, static_cast<double>(e));
    const DD d = two_sum(e_ln2.hi, high);
    low += (e_ln2.lo + kLn2.lo * static_cast<double>(e)) + d.lo;
    high = d.hi;
  }
  const DD v = quick_two_sum(high, low);
  *bound = 0x1p-66 * (v.hi < 0 ? -v.hi : v.hi);
  return v;
}

// ln 2 / 128 in three parts, the first two of 36 bits, so that k times each is exact for
// |k| < 2^17.
constexpr double kLn2By128Part1 = 0x1.62e42fefa0000p-8;
// At |a| = 700 the multiple nd is about 129266, just inside the 2^17 = 131072 that these 36-bit
// parts allow. A wider range in pow would need shorter parts.
constexpr double kLn2By128Part2 = 0x1.cf79abc9e0000p-47;
constexpr double kLn2By128Part3 = 0x1.d9cc01f97b57ap-86;
constexpr double k128ByLn2 = 0x1.71547652b82fep+7;

// e^a for |a.hi| <= 700, to about 2^-62 of its value, with *bound the bound of its error
// (beside that of a itself): a = (128 k + j) ln 2 / 128 + r, |r| <= ln 2 / 256,
// e^a = 2^k 2^(j/128) (1 + r + r^2/2 + r^3/6 + ...).
DD fast_exp(DD a, double* bound) {
  // For a = 10 the quotient 1846.65 rounds to n = 1847 = 14 * 128 + 55, so k = 14, j = 55 and r is
  // about -0.0019.
  const double nd = (a.hi * k128ByLn2 + kRoundToInteger) - kRoundToInteger;
  // a.hi - nd times the first part is exact (the two are within a factor of 2 of each other,
  // or the product is 0); the rest is summed with the small parts.
  const DD h = two_sum(a.hi - nd * kLn2By128Part1, -nd * kLn2By128Part2);
  const DD r = quick_two_sum(h.hi, (a.lo - nd * kLn2By128Part3) + h.lo);
  const int n = static_cast<int>(nd);
  // The mask gives 0 to 127 for negative n as well, and n - j is then a multiple of 128, so the
  // division has no remainder to truncate. n = -1 gives j = 127 and k = -1: 2^-1 times 2^(127/128)
  // is 2^(-1/128).
  const int j = n & 127;
  const int k = (n - j) / 128;
  const DD r2 = two_product(r.hi, r.hi);
  const double rh = r.hi;
  // The terms from r^3/6 to r^6/720. The first one dropped, r^7/5040, is about 2e-22 at the
  // largest r.
  const double tail =
      rh * r2.hi * (1.0 / 6 + rh * (1.0 / 24 + rh * (1.0 / 120 + rh * (1.0 / 720)))) +
      rh * r.lo;  // (2 rh rl)/2, the rest of r^2/2
  const DD b = two_sum(1.0, r.hi);
  const DD d = two_sum(b.hi, 0.5 * r2.hi);
  // 1, r and r^2/2 were summed with their errors kept; those errors and the small terms are added
  // among themselves first, so that their digits survive beside the 1.
  const DD u = quick_two_sum(d.hi, ((b.lo + d.lo) + r.lo) + (0.5 * r2.lo + tail));
  DD v = multiply(kTwoPower[j], u);
  // With |a| at most 700, k stays between -1010 and 1009, so one normal power of two is enough and
  // the split made in scaled is not needed.
  v = {v.hi * two_to(k), v.lo * two_to(k)};
  *bound = 0x1p-66 * v.hi;
  return v;
}

// For a finite x this is 0/0, which gives a NaN and raises the invalid flag at run time; for minus
// infinity the differences are NaN already.
double invalid(double x) { return (x - x) / (x - x); }

// The slow evaluations alone, for a finite x > 0 (and a finite y).
double slow_log(double x) { return log_of_positive(x).hi; }

double slow_pow(double x, double y) {
  const DD a = multiply(log_of_positive(x), y);
  // The largest double is about e^709.78, so a result past 709.8 overflows. Half the smallest
  // subnormal, 2^-1075, is about e^-745.13, so one below -745.2 rounds to 0. Between these limits
  // k runs from -1075 to 1024, within what scaled can apply.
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
  // -0.0 is not less than 0.0, so it passes the test above and gives minus infinity here, as 0.0
  // does.
  if (x == 0.0) return -std::numeric_limits<double>::infinity();
  // Has to leave before the bits are read: the exponent field of infinity would pass for e = 1024
  // with m = 1 and give 709.78.
  if (x == std::numeric_limits<double>::infinity()) return x;
  double bound = 0.0, out = 0.0;
  const DD v = fast_log(x, &bound);
  if (rounds_alike(v, bound, &out)) return out;
  return slow_log(x);
}

double pow(double x, double y) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // Comes before the NaN test on purpose of order: a NaN to the power 0, and 1 to the power NaN,
  // both give 1, as the C standard's pow does.
  if (y == 0.0 || x == 1.0) return 1.0;
  if (x != x || y != y) return x + y;
  // Unlike the C library's pow, an integer y makes no exception: pow(-2.0, 2.0) is a NaN.
  if (x < 0.0) return invalid(x);
  if (x == 0.0) return y > 0.0 ? 0.0 : kInfinity;
  if (x == kInfinity) return y > 0.0 ? kInfinity : 0.0;
  // x = 1 was answered above, so x is either greater or less than 1 in this test and the next.
  if (y == kInfinity) return x > 1.0 ? kInfinity : 0.0;
  if (y == -kInfinity) return x > 1.0 ? 0.0 : kInfinity;
  double log_bound = 0.0;
  const DD l = fast_log(x, &log_bound);
  const DD a = multiply(l, y);
  const double abs_a = a.hi < 0 ? -a.hi : a.hi;
  // Past 700 fast_exp would leave the range in which its reduction is exact. Such arguments go to
  // slow_pow, which also settles overflow and underflow.
  if (abs_a <= 700.0) {
    // The error of a (that of ln x times |y|, and of the product) is an error of the same size
    // relative to e^a.
    double exp_bound = 0.0, out = 0.0;
    const DD v = fast_exp(a, &exp_bound);
    const double y_abs = y < 0 ? -y : y;
    const double a_error = log_bound * y_abs + 0x1p-100 * abs_a;
    // An error d in a multiplies e^a by e^d, and e^d - 1 is below 2d for a d this small; hence the
    // factor 2. The product with v.hi turns the relative error into an absolute one, which is what
    // rounds_alike expects.
    const double bound = exp_bound + (a_error * 2.0) * v.hi;
    if (rounds_alike(v, bound, &out)) return out;
  }
  return slow_pow(x, y);
}

namespace detail {
// The qualified name reaches the function in the unnamed namespace above; a bare slow_log would
// find this wrapper and call itself without end. The same holds for slow_pow.
double slow_log(double x) { return maths::slow_log(x); }
double slow_pow(double x, double y) { return maths::slow_pow(x, y); }
}  // namespace detail

}  // namespace flowsynth::maths
