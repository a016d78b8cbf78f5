// The statistics of one sample of values, as the validation report uses them: moments (mean,
// standard deviation and skew in the program's own formulas), quantiles, the product-moment
// correlation of paired values and the normal standard deviate of a logarithm.
//
// Every computation is in double precision. A missing value is a NaN and is left out; a
// statistic that the values cannot give (too few of them) is a NaN.
#pragma once

#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace flowsynth::validate {

inline constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

inline bool defined(double v) { return !std::isnan(v); }

// The moments of a sample of n values x:
//   mean     = S1 / n
//   std_dev  = sqrt(sum (x - mean)^2 / (n - 1))
//   skew     = n * sum (x - mean)^3 / ((n - 1) (n - 2) std_dev^3)
// which is the program's (n^2 S3 - 3 n S1 S2 + 2 S1^3) / (n (n-1) (n-2) std_dev^3) written with
// the deviations from the mean (the same value, without the cancellation of the raw sums).
// Example: 1, 2, 6 gives mean 3, std_dev sqrt(7) = 2.6458, skew 1.4579.
struct Moments {
  int n = 0;                    // values present
  double mean = kUndefined;     // n >= 1
  double std_dev = kUndefined;  // n >= 2; 0 when all values are equal
  double skew = kUndefined;     // n >= 3; 0 when std_dev is below the floor given
};

// The moments of the values present in `x`. The skew is 0 when the standard deviation is below
// `skew_floor` (the program takes 0.0005 for logarithms).
Moments moments(std::span<const double> x, double skew_floor = 0.0);

// The quantile q (0-1) of `sorted` (ascending, no NaN), interpolated linearly between order
// statistics: with h = (n - 1) q, the value x[floor h] + (h - floor h)(x[floor h + 1] -
// x[floor h]), counting from 0. Example: q 0.25 of 1, 2, 4, 8 is 1.75; q 0 is the smallest, q 1
// the largest. NaN for an empty sample.
double quantile(std::span<const double> sorted, double q);

// The product-moment correlation of the pairs (x[i], y[i]) where both are present:
//   r = sum (x - mx)(y - my) / sqrt(sum (x - mx)^2 sum (y - my)^2)
// over those pairs, with their own means mx and my. NaN with fewer than 3 pairs (the program
// computes no coefficient then); 0 when either series is constant over the pairs.
// Example: x 1, 2, 3, 4 and y 2, 1, 4, 3 give r = 0.6.
double correlation(std::span<const double> x, std::span<const double> y);

// The same for the n pairs (x(i), y(i)), i = 0 .. n - 1, given by two functions of i (a NaN
// from either leaves the pair out).
template <class X, class Y>
double correlation_of(std::size_t n, X x, Y y) {
  int pairs = 0;
  double sx = 0.0, sy = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = x(i), b = y(i);
    if (!defined(a) || !defined(b)) continue;
    ++pairs;
    sx += a;
    sy += b;
  }
  if (pairs < 3) return kUndefined;
  const double mx = sx / pairs, my = sy / pairs;
  double sxx = 0.0, syy = 0.0, sxy = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = x(i), b = y(i);
    if (!defined(a) || !defined(b)) continue;
    sxx += (a - mx) * (a - mx);
    syy += (b - my) * (b - my);
    sxy += (a - mx) * (b - my);
  }
  const double d = sxx * syy;
  if (d <= 0.0) return 0.0;
  const double r = sxy / std::sqrt(d);
  return r < -1.0 ? -1.0 : r > 1.0 ? 1.0 : r;
}

// The normal standard deviate of the logarithm `x` of a month with the moments `m` of that
// month's logarithms: u = (x - mean) / std_dev, then, when the skew g is not 0, the
// Wilson-Hilferty transformation 6 (sign(v) |v|^(1/3) - 1) / g + g / 6 with v = g u / 2 + 1,
// as the program converts its logarithms. 0 when std_dev is 0; NaN for a missing x.
// Example: x 1.5 with mean 1, std_dev 0.5 and skew 0.6 gives 1.0139.
double normal_deviate(double x, const Moments& m);

}  // namespace flowsynth::validate
