// Record extension: where a station has few recorded values in a month column, its mean and
// standard deviation are moved toward what a longer, correlated record at another station
// implies. The pair statistics are those of the logarithms over the concurrent months; they go
// into the same running-sum tables as the correlations of the deviates, which are rebuilt from
// scratch after this stage.
#include "stats/extension.h"

#include <algorithm>
#include <cmath>

#include "records/record.h"
#include "stats/freq_stats.h"

namespace flowsynth {
namespace {

const Layout kAfterAdjustments("(/,' FREQUENCY STATISTICS AFTER ADJUSTMENTS')");

// Every pair sum, count and coefficient of slots 1..NSTA starts afresh; -4.0 marks a pair whose
// correlation has not been computed.
void clear_pairs(Job& J) {
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= J.NSTA; ++s)
      for (int j = 1; j <= 2 * J.NSTA; ++j) {
        J.NPAIR(m, s, j) = 0;
        J.SUMX(m, s, j) = 0.0;
        J.SUMY(m, s, j) = 0.0;
        J.SUMXX(m, s, j) = 0.0;
        J.SUMYY(m, s, j) = 0.0;
        J.SUMXY(m, s, j) = 0.0;
        J.CORR(m, s, j) = -4.0;
      }
}

// The correlation of each pair with more than two concurrent months, adjusted for degrees of
// freedom. SUMXX and SUMYY of the pair become the standard deviations (divisor n) of the two
// series over the concurrent months, which the adjustment needs.
void pair_correlations(Job& J) {
  const int nsta = J.NSTA;
  for (int s = 1; s <= nsta; ++s) {
    for (int m = 1; m <= 12; ++m) {
      J.CORR(m, s, s) = 1.0;
      for (int j = s + 1; j <= 2 * nsta; ++j) {
        if (J.NPAIR(m, s, j) <= 2) continue;
        const double n = static_cast<float>(J.NPAIR(m, s, j));
        const double sx = J.SUMX(m, s, j), sy = J.SUMY(m, s, j);
        const double ax = J.SUMXX(m, s, j) - sx * sx / n;
        const double ay = J.SUMYY(m, s, j) - sy * sy / n;
        J.SUMXX(m, s, j) = std::sqrt(std::max(0.0, ax / n));
        J.SUMYY(m, s, j) = std::sqrt(std::max(0.0, ay / n));
        // A series that is constant over the concurrent months has no correlation. Its sum of
        // squared deviations is then rounding noise of either sign; two negative ones would pass
        // a test on their product and give a correlation with a standard-deviation ratio 0/0.
        if (ax <= 0.0 || ay <= 0.0) {
          J.CORR(m, s, j) = 0.0;
        } else {
          const double d = J.SUMXY(m, s, j) - sy * sx / n;
          const double r2 = d * d / (ax * ay);
          double a = 1.0 - (1.0 - r2) * (n - 1.0) / (n - 2.0);
          a = std::max(a, 0.0);
          J.CORR(m, s, j) = d >= 0.0 ? std::sqrt(a) : -std::sqrt(a);
        }
        if (j <= nsta) {
          J.SUMXX(m, j, s) = J.SUMYY(m, s, j);
          J.SUMYY(m, j, s) = J.SUMXX(m, s, j);
          J.CORR(m, j, s) = J.CORR(m, s, j);
        }
      }
    }
  }
}

// Moves XMEAN(m,s) and STDDEV(m,s) toward the long record of station k, through the regression
// of s on k over their concurrent months.
void adjust(Job& J, int m, int s, int k) {
  const double nc = J.NPAIR(m, s, k);
  const double sx = J.SUMXX(m, s, k), sy = J.SUMYY(m, s, k);
  const double mx = J.SUMX(m, s, k) / nc, my = J.SUMY(m, s, k) / nc;
  const double r = J.CORR(m, s, k);
  J.XMEAN(m, s) = (J.XMEAN(m, k) - my) * r * (sx / sy) + mx;
  J.STDDEV(m, s) = (J.STDDEV(m, k) - sy) * r * r * (sx / sy) + sx;
}

// For each station and month the other station, with more recorded values, that gives the
// largest effective record length; ties keep the earlier station. A station adjusted earlier in
// the loop lends its adjusted statistics to the stations after it.
void extend_records(Job& J) {
  const int nsta = J.NSTA;
  for (int s = 1; s <= nsta; ++s) {
    for (int m = 1; m <= 12; ++m) {
      double best = static_cast<float>(J.NYEARS(m, s));
      int chosen = 0;
      for (int k = 1; k <= nsta; ++k) {
        if (k == s || J.CORR(m, s, k) <= -4.0) continue;
        if (!(J.NYEARS(m, k) > J.NYEARS(m, s))) continue;
        const double e = effective_record_length(J.NPAIR(m, s, k), J.NYEARS(m, k), J.CORR(m, s, k));
        if (e > best) {
          chosen = k;
          best = e;
        }
      }
      if (chosen != 0) {
        J.IADJ = 1;
        adjust(J, m, s, chosen);
        J.KEXTND(m, s) = chosen;
        J.NCONC(m, s) = J.NPAIR(m, s, chosen);
      }
    }
  }
}

}  // namespace

void pair_sums(Job& J) {
  const int nsta = J.NSTA;
  const int last = 12 * J.NYRS + 1;
  for (int s = 1; s <= nsta; ++s)
    for (int j = s + 1; j <= 2 * nsta; ++j) {
      // The twelve month columns of the pair, summed in place of the tables: the same terms in
      // the same order, month t after month t - 1.
      int n[13];
      Real sx[13], sy[13], sxx[13], syy[13], sxy[13];
      for (int m = 1; m <= 12; ++m) {
        n[m] = J.NPAIR(m, s, j);
        sx[m] = J.SUMX(m, s, j);
        sy[m] = J.SUMY(m, s, j);
        sxx[m] = J.SUMXX(m, s, j);
        syy[m] = J.SUMYY(m, s, j);
        sxy[m] = J.SUMXY(m, s, j);
      }
      check_index(last, MAXMOS);
      const Real* const xs = J.Q.column(s);  // xs[t - 1] is Q(t, s)
      const int lag = j <= nsta ? 0 : 1;     // ys[t - 1 - lag] is Q(t, j) or Q(t - 1, j - NSTA)
      const Real* const ys = J.Q.column(j - lag * nsta);
      for (int t = 2; t <= last; ++t) {
        const double x = xs[t - 1];
        if (x == BIG) continue;
        const double y = ys[t - 1 - lag];
        if (y == BIG) continue;
        const int m = month_of(t);
        n[m] += 1;
        sx[m] += x;
        sy[m] += y;
        sxx[m] += x * x;
        syy[m] += y * y;
        sxy[m] += y * x;
      }
      // The sums of (m,a,b), a's series given first.
      const auto store = [&](int a, int b, const Real* xa, const Real* xb, const Real* xxa,
                             const Real* xxb) {
        for (int m = 1; m <= 12; ++m) {
          J.NPAIR(m, a, b) = n[m];
          J.SUMX(m, a, b) = xa[m];
          J.SUMY(m, a, b) = xb[m];
          J.SUMXX(m, a, b) = xxa[m];
          J.SUMYY(m, a, b) = xxb[m];
          J.SUMXY(m, a, b) = sxy[m];
        }
      };
      store(s, j, sx, sy, sxx, syy);
      if (j <= nsta) store(j, s, sy, sx, syy, sxx);  // the mirror, roles exchanged
    }
}

double effective_record_length(int nc, int nk, double r) {
  return nc / (1.0 - r * r * (nk - nc) / nk);
}

void record_extension(Job& J, Units& io) {
  clear_pairs(J);
  pair_sums(J);
  J.IADJ = 0;
  pair_correlations(J);
  extend_records(J);
  if (J.NCSTY > 0) consistency_limits(J);
  if (J.IADJ == 1 || J.NCSTY > 0) {
    write(*io.report, kAfterAdjustments);
    statistics_header(J, io);
    for (int s = 1; s <= J.NSTA; ++s)
      statistics_rows(J, io, s, "FREQUENCY STATISTICS AFTER ADJUSTMENTS");
  }
}

void consistency_limits(Job& J) {
  for (int i = 1; i <= J.NCSTY; ++i) {
    const int a = J.INDEP(i), b = J.IDEP(i);
    // A test slot beyond NSTA lost its station to a deletion for insufficient data: the
    // statistics there are not those of a station of the pass.
    if (a < 1 || a > J.NSTA || b < 1 || b > J.NSTA) continue;
    for (int m = 1; m <= 12; ++m) {
      const double h = std::fabs(J.XMEAN(m, a) - J.XMEAN(m, b)) / 3.0;
      const double upper = J.STDDEV(m, a) + h;
      const double lower = J.STDDEV(m, a) - h;
      if (J.STDDEV(m, b) > upper)
        J.STDDEV(m, b) = upper;
      else if (J.STDDEV(m, b) < lower)
        J.STDDEV(m, b) = lower;
    }
  }
}

}  // namespace flowsynth
