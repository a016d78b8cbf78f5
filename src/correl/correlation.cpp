#include "correl/correlation.h"

#include <cmath>

#include "records/heading.h"
#include "records/record.h"
#include "stats/extension.h"

namespace flowsynth {
namespace {

const Layout kRawTitle("(/,/,' RAW CORRELATION COEFFICIENTS FOR MONTH',I3)");
const Layout kConsistentTitle("(/,/,' CONSISTENT CORRELATION MATRIX FOR MONTH',I3)");
const Layout kStationHeader("(/,3X,'STA',18I7)");
const Layout kCurrentMonth("(20X,' WITH CURRENT MONTH')");
const Layout kPrecedingMonth("(20X,' WITH PRECEDING MONTH AT ABOVE STATION')");
const Layout kCorrelationRow("(I6,18F7.3)");

constexpr double kUndefined = -4.0;
// A column whose logarithms vary less than this carries no usable correlation.
constexpr double kFlatStdDev = 1.0E-4;

// True when slot s in column m, or companion j (a preceding-month companion in the preceding
// column), has a standard deviation too small for a correlation.
bool flat_column(const Job& J, int m, int s, int j) {
  if (J.STDDEV(m, s) < kFlatStdDev) return true;
  if (j <= J.NSTA) return J.STDDEV(m, j) < kFlatStdDev;
  return J.STDDEV(prev_month(m), j - J.NSTA) < kFlatStdDev;
}

// CORR(m,s,j) from the sums when at least three pairs entered them; -4.0 otherwise.
void coefficient(Job& J, int m, int s, int j) {
  if (J.NPAIR(m, s, j) > 2) {
    Real r;
    if (!correlation_from_sums(J, m, s, j, &r)) r = 0.0;
    if (flat_column(J, m, s, j)) r = 0.0;
    J.CORR(m, s, j) = r;
  }
  if (j <= J.NSTA) J.CORR(m, j, s) = J.CORR(m, s, j);
}

// The coefficient between companion j and companion k of slot s in column m (neither is s):
// both seen from month m, or both in the preceding month and so taken from column m-.
double companion_correlation(const Job& J, int m, int j, int k) {
  if (j <= J.NSTA) return J.CORR(m, j, k);
  if (k <= J.NSTA) return J.CORR(m, k, j);
  return J.CORR(prev_month(m), j - J.NSTA, k - J.NSTA);
}

// The midpoint of the narrowest interval within which CORR(m,s,j) keeps every 3 x 3 matrix of
// s, j and a defined companion k positive semi-definite; 0.0 when no k is usable.
double bounded_midpoint(const Job& J, int m, int s, int j) {
  double hi = 1.0, lo = -1.0;
  for (int k = 1; k <= 2 * J.NSTA; ++k) {
    if (k == s || k == j) continue;
    const double a = J.CORR(m, s, k);
    const double b = companion_correlation(J, m, j, k);
    if (a + b < -2.0) continue;  // one of them is undefined
    double w = r4((1.0 - a * a) * (1.0 - b * b));
    if (w < 0.0) w = 0.0;
    w = r4(std::sqrt(w));
    double u = r4(a * b + w);
    if (u < hi) hi = u;
    u = r4(u - w - w);
    if (u > lo) lo = u;
  }
  return (lo + hi) * 0.5;
}

}  // namespace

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

void compute_correlations(Job& J) {
  const int nsta = J.NSTA, ncomp = 2 * J.NSTA;
  for (int s = 1; s <= nsta; ++s)
    for (int m = 1; m <= 12; ++m) {
      for (int j = 1; j <= ncomp; ++j) {
        J.CORR(m, s, j) = kUndefined;
        J.SUMX(m, s, j) = J.SUMY(m, s, j) = J.SUMXX(m, s, j) = J.SUMYY(m, s, j) =
            J.SUMXY(m, s, j) = 0.0;
        J.NPAIR(m, s, j) = 0;
      }
      J.CORR(m, s, s) = 1.0;
    }

  // Station by station through the period in calendar order; pairs with the stations before s
  // come from the mirror copies made when those stations were visited.
  pair_sums(J);

  for (int s = 1; s <= nsta; ++s)
    for (int m = 1; m <= 12; ++m)
      for (int j = s + 1; j <= ncomp; ++j) coefficient(J, m, s, j);
}

void correlation_report(Job& J, Units& io) {
  OutUnit& out = *io.report;
  const int nsta = J.NSTA;
  const Layout& title = J.ISTAGE > 0 ? kConsistentTitle : kRawTitle;
  page_heading(out, J.STAMP);
  for (int m = 1; m <= 12; ++m) {
    write(out, title, J.MONTH(m));
    write(out, kStationHeader, each(1, nsta, [&](int s) { return J.ISTA(s); }));
    write(out, kCurrentMonth);
    for (int s = 1; s <= nsta; ++s)
      write(out, kCorrelationRow, J.ISTA(s), each(1, nsta, [&](int j) { return J.CORR(m, s, j); }));
    write(out, kPrecedingMonth);
    for (int s = 1; s <= nsta; ++s)
      write(out, kCorrelationRow, J.ISTA(s),
            each(nsta + 1, 2 * nsta, [&](int j) { return J.CORR(m, s, j); }));
  }
}

void fill_undefined_correlations(Job& J) {
  // In place and in order: a coefficient filled here bounds the ones filled after it.
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= J.NSTA; ++s)
      for (int j = s + 1; j <= 2 * J.NSTA; ++j) {
        if (J.CORR(m, s, j) >= -1.0) continue;
        J.CORR(m, s, j) = bounded_midpoint(J, m, s, j);
        if (j <= J.NSTA) J.CORR(m, j, s) = J.CORR(m, s, j);
      }
}

}  // namespace flowsynth
