#include "correl/correlation.h"

#include <cmath>

namespace flowsynth {

bool correlation_from_sums(const Job& J, int m, int s, int j, Real* r) {
  const double n = static_cast<float>(J.NPAIR(m, s, j));
  const double sx = J.SUMX(m, s, j), sy = J.SUMY(m, s, j);
  const Real D = (J.SUMYY(m, s, j) - sy * sy / n) * (J.SUMXX(m, s, j) - sx * sx / n);
  if (D <= 0.0) return false;
  const Real P = J.SUMXY(m, s, j) - sx * sy / n;
  const double sign = P < 0.0 ? -1.0 : 1.0;
  const Real r2 = P * P / D;
  *r = sign * std::sqrt(static_cast<double>(r2));
  return true;
}

// Not built yet: hands on as the stage table says.
void compute_correlations(Job&) {}
void correlation_report(Job&, Units&) {}
void fill_undefined_correlations(Job&) {}

}  // namespace flowsynth
