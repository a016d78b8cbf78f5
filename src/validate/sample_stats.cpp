/*
 * Two-pass moments, interpolated quantiles, pairwise correlation and a skew-corrected normal
 * deviate. Moments made from one sample feed the deviate of single values, while the quantile
 * needs its input already sorted.
 */
#include "validate/sample_stats.h"

#include <algorithm>

namespace flowsynth::validate {

Moments moments(std::span<const double> x, double skew_floor) {
  Moments m;
  double s1 = 0.0;
  for (double v : x) {
    if (!defined(v)) continue;
    ++m.n;
    s1 += v;
  }
  if (m.n == 0) return m;
  m.mean = s1 / m.n;
  if (m.n < 2) return m;
  double s2 = 0.0, s3 = 0.0;
  for (double v : x) {
    if (!defined(v)) continue;
    const double d = v - m.mean;
    s2 += d * d;
    s3 += d * d * d;
  }
  const double n = m.n;
  m.std_dev = std::sqrt(s2 / (n - 1.0));
  if (m.n < 3) return m;
  // The equality test is needed because the default floor of 0 never catches a deviation of 0,
  // which would make the skew 0 / 0, a NaN.
  if (m.std_dev == 0.0 || m.std_dev < skew_floor)
    m.skew = 0.0;
  else
    m.skew = n * s3 / ((n - 1.0) * (n - 2.0) * m.std_dev * m.std_dev * m.std_dev);
  return m;
}

double quantile(std::span<const double> sorted, double q) {
  if (sorted.empty()) return kUndefined;
  const double h = (static_cast<double>(sorted.size()) - 1.0) * q;
  const auto lo = static_cast<std::size_t>(std::floor(h));
  // With q 1, or a sample of one value, there is no next element to interpolate towards.
  if (lo + 1 >= sorted.size()) return sorted.back();
  return sorted[lo] + (h - static_cast<double>(lo)) * (sorted[lo + 1] - sorted[lo]);
}

double correlation(std::span<const double> x, std::span<const double> y) {
  return correlation_of(
      std::min(x.size(), y.size()), [&](std::size_t i) { return x[i]; },
      [&](std::size_t i) { return y[i]; });
}

double normal_deviate(double x, const Moments& m) {
  if (!defined(x)) return kUndefined;
  if (m.std_dev == 0.0) return 0.0;
  const double u = (x - m.mean) / m.std_dev;
  const double g = m.skew;
  // The formula below divides by the skew.
  if (g == 0.0) return u;
  return 6.0 * (std::cbrt(0.5 * g * u + 1.0) - 1.0) / g + g / 6.0;
}

}  // namespace flowsynth::validate
