// Repair of the monthly correlation matrices before generation.
//
// First every triple of series is brought within the bounds that keep its 3 x 3 matrix positive
// semi-definite, with a safety factor FACT that tightens by the 4-byte 0.2 after each failed
// regression: 1.0, 0.8, 0.6, 0.4, 0.2, then about 3.0E-8. When even that does not make every
// regression admissible, the offending system is shrunk toward its average correlation, the
// shrunk values go back into CORR, and the whole repair starts again with the full bounds.
#include "gen/consistency.h"

#include <cmath>

#include "correl/linsol.h"
#include "job/messages.h"
#include "records/errors.h"
#include "records/record.h"

namespace flowsynth {
namespace {

const Layout kAdjusted("(/,' INCONSISTENT CORREL MATRIX ADJUSTED',3I4,F12.3)");
const Layout kNegativeDtrmc("(1X,I3,I4,12F6.3)");

// The step of the safety factor is the 4-byte value of 0.2, so that five steps from 1.0 leave
// 2.98e-8 rather than zero.
constexpr double kFactStep = 0.2f;

// A coefficient as CORR holds it: CORR(m, a, b), and also CORR(m, b, a) when the pair is held
// twice (two series of the same month). A pair of a current and a preceding-month series has
// one place.
struct Place {
  int m = 1, a = 1, b = 1;
  bool twice = false;
};

double get(const Job& J, const Place& p) { return J.CORR(p.m, p.a, p.b); }

void put(Job& J, const Place& p, double v) {
  J.CORR(p.m, p.a, p.b) = v;
  if (p.twice) J.CORR(p.m, p.b, p.a) = v;
}

// One sweep over every triple: station s in month m with companions j < k. Returns true when a
// coefficient was raised to its lower bound.
bool triangle_sweep(Job& J) {
  const int n = J.NSTA;
  bool changed = false;
  for (int m = 1; m <= 12; ++m) {
    const int p = prev_month(m);
    for (int s = 1; s <= n; ++s) {
      for (int j = s + 1; j <= 2 * n - 1; ++j) {
        for (int k = j + 1; k <= 2 * n; ++k) {
          const Place p12{m, s, j, j <= n};
          const Place p13{m, s, k, k <= n};
          // Two preceding-month series are a same-month pair of month p.
          const Place p23 = j <= n ? Place{m, j, k, k <= n} : Place{p, j - n, k - n, true};
          const double r12 = get(J, p12), r13 = get(J, p13), r23 = get(J, p23);
          const double s12 = r4(std::sqrt(1.0 - r12 * r12));
          const double s13 = r4(std::sqrt(1.0 - r13 * r13));
          const double s23 = r4(std::sqrt(1.0 - r23 * r23));

          // The smallest of the three; on ties r13 before r23, or r12 before r23.
          const Place* tested;
          double r, bound;
          if (r12 > r13) {
            if (r13 > r23) {
              tested = &p23, r = r23, bound = r13 * r12 - s13 * s12 * J.FACT;
            } else {
              tested = &p13, r = r13, bound = r23 * r12 - s23 * s12 * J.FACT;
            }
          } else if (r12 > r23) {
            tested = &p23, r = r23, bound = r13 * r12 - s13 * s12 * J.FACT;
          } else {
            tested = &p12, r = r12, bound = r23 * r13 - s23 * s13 * J.FACT;
          }
          double L = r4(bound);
          if (L < -1.0) L = -1.0;
          if (r < L) {
            put(J, *tested, L);
            changed = true;
          }
        }
      }
    }
  }
  return changed;
}

// Sweeps until a sweep changes nothing; too many sweeps give up on the job.
void sweep_until_unchanged(Job& J) {
  for (;;) {
    const bool changed = triangle_sweep(J);
    J.NSWP += 1;
    if (J.NSWP > 12 * J.NSTA) correlation_matrix_inconsistent();
    if (!changed) return;
  }
}

using Places = Table2<Place, MAXSTA, MAXSTA + 1>;

// The regression system of station s in month m (NIND = NSTA predictors, target column
// NSTA + 1) in CMAT, and the place of CORR each element came from. With IPHASE = 0 the
// predictors are those of the generation model: the stations before s in month m, s itself and
// the stations after it in the preceding month. With IPHASE = 1 they are every other station in
// month m and s itself in the preceding month.
void build_system(Job& J, int m, int s, Places& from) {
  const int n = J.NSTA, p = prev_month(m);
  auto current = [&](int j) { return j < s || (j > s && J.IPHASE == 1); };
  for (int j = 1; j <= n; ++j) {
    for (int k = j; k <= n; ++k) {
      Place pl;
      if (current(j) && current(k)) pl = {m, j, k, true};
      else if (current(j)) pl = {m, j, n + k, false};
      else if (current(k)) pl = {m, k, n + j, false};
      else pl = {p, j, k, true};
      J.CMAT(j, k) = J.CMAT(k, j) = get(J, pl);
      from(j, k) = from(k, j) = pl;
    }
    from(j, n + 1) = current(j) ? Place{m, s, j, true} : Place{m, s, n + j, false};
    J.CMAT(j, n + 1) = get(J, from(j, n + 1));
  }
}

// One shrink of the system in CMAT toward its average off-diagonal correlation, with the weight
// DTRMC - 1.0 (at most 0.1) on the average; the shrunk values replace the correlations they came
// from.
void shrink_system(Job& J, const Places& from) {
  const int n = J.SOLV.NIND;
  Real total = 0.0;  // a 4-byte sum of 4-byte terms
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n + 1; ++j)
      if (j != i) total += r4(J.CMAT(i, j));
  const Real RAVG = total / static_cast<double>(static_cast<float>(n * n));

  double w = J.SOLV.DTRMC - 1.0;
  if (w > 0.1) w = 0.1;
  const double v = 1.0 - w;
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n + 1; ++j) {
      J.CMAT(i, j) = v * r4(J.CMAT(i, j)) + w * RAVG;
      if (j <= n) J.CMAT(j, i) = J.CMAT(i, j);
      put(J, from(i, j), J.CMAT(i, j));
    }
  }
}

enum class Verdict {
  kAdmissible,  // every regression explains at most all of the variance
  kTighter,     // FACT was lowered: sweep again and test everything again
  kRestart,     // a system was shrunk: start again with the full bounds
};

// The regression tests, IPHASE = 0 then 1, over every month and station.
Verdict regression_tests(Job& J, Units& io) {
  const int n = J.NSTA;
  Places from;
  for (int phase = 0; phase <= 1; ++phase) {
    J.IPHASE = phase;
    J.SOLV.NIND = n;
    for (int m = 1; m <= 12; ++m) {
      for (int s = 1; s <= n; ++s) {
        build_system(J, m, s, from);
        J.ITRY = 0;
        J.NSWP = 0;
        for (;;) {
          LINSOL(J);
          if (!(J.SOLV.DTRMC > 1.0)) break;
          write(*io.report, kAdjusted, J.ITRY, m, s, J.SOLV.DTRMC);
          J.FACT = J.FACT - kFactStep;
          if (J.FACT > -0.1) return Verdict::kTighter;
          J.IRED = 1;
          J.ITRY += 1;
          if (J.ITRY > 10) {
            // The report says no more than the adjustments above; standard error says why the
            // job stops here.
            job_cut_short("the correlation matrix of " + nth_month(J, m) +
                          " could not be made consistent: the regression of station " +
                          std::to_string(J.ISTA(s)) + " stayed inadmissible (DTRMC above 1.0) "
                          "after ten reductions; no flows generated");
          }
          shrink_system(J, from);
        }
        if (J.SOLV.DTRMC < 0.0) {
          write(*io.report, kNegativeDtrmc, m, s, J.SOLV.DTRMC);
          J.SOLV.DTRMC = 0.0;
        }
        if (J.IRED == 1) return Verdict::kRestart;
      }
    }
  }
  return Verdict::kAdmissible;
}

}  // namespace

void consistency_adjustment(Job& J, Units& io) {
  J.NRST = 0;
  for (;;) {
    // A restart, with the full bounds.
    J.FACT = 1.0;
    J.NRST += 1;
    if (J.NRST >= 12 * J.NSTA) correlation_matrix_inconsistent();
    Verdict verdict;
    do {
      J.IRED = 0;
      J.NSWP = 0;
      sweep_until_unchanged(J);
      verdict = regression_tests(J, io);
    } while (verdict == Verdict::kTighter);
    if (verdict == Verdict::kAdmissible) return;
  }
}

}  // namespace flowsynth
