// Reconstitution of missing months: each missing deviate is estimated by a regression on the
// values present in the same month (other stations) and in the month before (any station,
// itself included), plus a normal random component scaled to the unexplained variance. Months
// are filled in time order and station order, and every filled value joins the correlation
// sums at once, so later estimates see correlations that include the earlier ones.
#include "correl/reconstitute.h"

#include <cmath>

#include "correl/correlation.h"
#include "correl/linsol.h"
#include "correl/uniran.h"

namespace flowsynth {
namespace {

constexpr double kFlatStdDev = 1.0E-4;

// Where a predictor's value comes from: the station's value in the month being filled, or its
// value in the month before.
enum class Source { Current, Preceding };

struct Predictor {
  int station;  // slot j
  Source source;
};

// The correlation between predictors from stations j < k, by where their values come from.
double predictor_correlation(const Job& J, int m, const Predictor& a, const Predictor& b) {
  const int j = a.station, k = b.station, nsta = J.NSTA;
  const bool jc = a.source == Source::Current, kc = b.source == Source::Current;
  if (jc && kc) return J.CORR(m, j, k);
  if (jc) return J.CORR(m, j, nsta + k);
  if (kc) return J.CORR(m, k, nsta + j);
  return J.CORR(prev_month(m), j, k);
}

// Step 1: PRED, CMAT and NIND for filling slot s at month t (column m).
void assemble_predictors(Job& J, int t, int m, int s) {
  const int nsta = J.NSTA;
  Predictor p[MAXSTA];
  double target[MAXSTA];
  int n = 0;
  for (int j = 1; j <= nsta; ++j) {
    if (J.Q(t, j) != BIG) {
      p[n] = {j, Source::Current};
      J.PRED(n + 1) = J.Q(t, j);
      target[n] = J.CORR(m, s, j);
    } else if (J.Q(t - 1, j) != BIG) {
      p[n] = {j, Source::Preceding};
      J.PRED(n + 1) = J.Q(t - 1, j);
      target[n] = J.CORR(m, s, nsta + j);
    } else {
      continue;
    }
    ++n;
  }
  if (n == 0) {
    // Nothing to regress on: a dummy predictor of value 0.0 carrying the station's own lag-one
    // correlation r, so that the estimate is the random component sqrt(1 - r^2) * e.
    J.PRED(1) = 0.0;
    J.CMAT(1, 1) = 1.0;
    J.CMAT(1, 2) = J.CORR(m, s, nsta + s);
    J.SOLV.NIND = 1;
    return;
  }
  for (int i = 1; i <= n; ++i) {
    J.CMAT(i, i) = 1.0;
    for (int i2 = i + 1; i2 <= n; ++i2)
      J.CMAT(i, i2) = J.CMAT(i2, i) = predictor_correlation(J, m, p[i - 1], p[i2 - 1]);
    J.CMAT(i, n + 1) = target[i - 1];
  }
  J.SOLV.NIND = n;
}

bool accepted(const Job& J) {
  const int n = J.SOLV.NIND;
  for (int i = 1; i <= n; ++i)
    if (!plausible_coefficient(J.CMAT(i, n + 1), J.SOLV.BCOEF[i - 1])) return false;
  const double d = J.SOLV.DTRMC;
  return 0.0 <= d && d <= 1.0;
}

// The predictor with the smallest |target correlation| (4-byte magnitudes), searched from a
// bound of 1.0, the later one of equal magnitudes. When no magnitude is within 1.0 (undefined
// marks), the smallest of them is taken all the same, so that some predictor always goes.
int weakest_predictor(const Job& J) {
  const int n = J.SOLV.NIND;
  double bound = 1.0;
  int w = 0;
  for (int i = 1; i <= n; ++i) {
    const double a = r4(std::fabs(J.CMAT(i, n + 1)));
    if (a <= bound) {
      bound = a;
      w = i;
    }
  }
  if (w != 0) return w;
  w = n;
  bound = r4(std::fabs(J.CMAT(n, n + 1)));
  for (int i = n - 1; i >= 1; --i) {
    const double a = r4(std::fabs(J.CMAT(i, n + 1)));
    if (a < bound) {
      bound = a;
      w = i;
    }
  }
  return w;
}

// Removes predictor w: rows below it move up, then the columns to its right move left, so the
// target column comes to NIND.
void remove_predictor(Job& J, int w) {
  const int n = J.SOLV.NIND;
  for (int i = w; i < n; ++i) {
    for (int j = 1; j <= n + 1; ++j) J.CMAT(i, j) = J.CMAT(i + 1, j);
    J.PRED(i) = J.PRED(i + 1);
  }
  for (int i = 1; i < n; ++i)
    for (int j = w; j <= n; ++j) J.CMAT(i, j) = J.CMAT(i, j + 1);
  J.SOLV.NIND = n - 1;
}

// The one predictor left cannot be accepted: its target correlation lies outside [-1, 1].
// A value below -1.0 is the mark of a coefficient that was never computed, so the predictor
// carries no information and the estimate is the random component alone; a value above 1.0 is
// a perfect correlation pushed over by rounding and counts as 1.0.
void settle_single_predictor(Job& J) {
  const double r = J.CMAT(1, 2);
  const double b = r > 1.0 ? 1.0 : 0.0;
  J.SOLV.BCOEF[0] = b;
  J.SOLV.DTRMC = b * b;
}

// Step 2: solve, and drop the weakest predictor until the regression is plausible.
void regress(Job& J) {
  for (;;) {
    LINSOL(J);
    if (accepted(J)) return;
    if (J.SOLV.NIND == 1) {
      settle_single_predictor(J);
      return;
    }
    remove_predictor(J, weakest_predictor(J));
  }
}

// Adds the pair (x of slot s, y of companion j) in column m to the running sums, mirrored into
// (m,j,s) for a same-month companion.
void add_pair(Job& J, int m, int s, int j, double x, double y) {
  J.NPAIR(m, s, j) += 1;
  J.SUMX(m, s, j) += x;
  J.SUMY(m, s, j) += y;
  J.SUMXX(m, s, j) += x * x;
  J.SUMYY(m, s, j) += y * y;
  J.SUMXY(m, s, j) += y * x;
  if (j <= J.NSTA) {
    J.NPAIR(m, j, s) = J.NPAIR(m, s, j);
    J.SUMXY(m, j, s) = J.SUMXY(m, s, j);
    J.SUMX(m, j, s) = J.SUMY(m, s, j);
    J.SUMY(m, j, s) = J.SUMX(m, s, j);
    J.SUMXX(m, j, s) = J.SUMYY(m, s, j);
    J.SUMYY(m, j, s) = J.SUMXX(m, s, j);
  }
}

// Step 5: the filled value v of slot s at month t joins the sums of its own month column.
void update_own_month(Job& J, int t, int m, int s, double v) {
  const int nsta = J.NSTA;
  for (int j = 1; j <= 2 * nsta; ++j) {
    if (j == s) continue;
    const double y = j <= nsta ? J.Q(t, j) : J.Q(t - 1, j - nsta);
    if (y == BIG) continue;
    add_pair(J, m, s, j, v, y);
    if (J.NPAIR(m, s, j) <= 2) continue;
    Real r;
    if (!correlation_from_sums(J, m, s, j, &r)) continue;
    const double sd_companion = j <= nsta ? J.STDDEV(m, j) : J.STDDEV(prev_month(m), j - nsta);
    if (J.STDDEV(m, s) < kFlatStdDev || sd_companion < kFlatStdDev) r = 0.0;
    J.CORR(m, s, j) = r;
    if (j <= nsta) J.CORR(m, j, s) = r;
  }
}

// Step 6: the filled value is the preceding month of every station present in month t + 1.
void update_next_month(Job& J, int t, int m, int s, double v) {
  const int nsta = J.NSTA, mn = m == 12 ? 1 : m + 1;
  for (int j = 1; j <= nsta; ++j) {
    const double x = J.Q(t + 1, j);
    if (x == BIG) continue;
    add_pair(J, mn, j, nsta + s, x, v);  // a preceding-month companion: no mirror
    if (J.NPAIR(mn, j, nsta + s) <= 2) continue;
    Real r;
    if (!correlation_from_sums(J, mn, j, nsta + s, &r)) continue;
    if (J.STDDEV(m, s) < kFlatStdDev || J.STDDEV(mn, j) < kFlatStdDev) r = 0.0;
    J.CORR(mn, j, nsta + s) = r;
  }
}

// Steps 1 to 6 for the missing month t (column m) of slot s.
void fill_month(Job& J, int t, int m, int s) {
  assemble_predictors(J, t, m, s);
  regress(J);
  J.SEFAC = std::sqrt(1.0 - J.SOLV.DTRMC);
  // The random component, drawn only once the regression stands: twelve uniform numbers.
  Real v = J.SEFAC * static_cast<double>(normal_deviate(J));
  for (int i = 1; i <= J.SOLV.NIND; ++i) v = J.PRED(i) * J.SOLV.BCOEF[i - 1] + v;
  J.Q(t, s) = v;
  J.QFLAG(t, s) = 'E';
  update_own_month(J, t, m, s, v);
  if (t < 12 * J.NYRS + 1) update_next_month(J, t, m, s, v);
}

}  // namespace

bool plausible_coefficient(double r, double b) {
  return (r <= 0.0 && -1.5 < b && b < 0.5) || (r >= 0.0 && -0.5 < b && b < 1.5);
}

void reconstitute(Job& J) {
  for (int iy = 1; iy <= J.NYRS; ++iy)
    for (int m = 1; m <= 12; ++m) {
      const int t = month_index(iy, m);
      // A station filled earlier in the month is present for the ones after it.
      for (int s = 1; s <= J.NSTA; ++s)
        if (J.Q(t, s) == BIG) fill_month(J, t, m, s);
    }
}

}  // namespace flowsynth
