#include "gen/generation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "correl/linsol.h"
#include "correl/uniran.h"
#include "gen/consistency.h"
#include "gen/ten_power.h"
#include "job/messages.h"
#include "maths/elementary.h"
#include "records/errors.h"
#include "records/record.h"

namespace flowsynth {
namespace {

const Layout kInadmissible(
    "(' INCONSTSTENT CORREL MATRIX FOR I=',I3,'  K=',I2,'  DTRMC=',F6.3)");
const Layout kNegativeDtrmc("(1X,I3,I4,12F6.3)");

constexpr double kLog10e = 0.4342945f;  // log10(e) as a 4-byte value
constexpr double kThird = 0.3333333f;   // one third as a 4-byte value

// The regressions of every month column and slot. Returns false, after the report line, at the
// first regression that explains more than all of the variance.
bool solve_regressions(Job& J, Units& io) {
  const int n = J.NSTA, tc = n + 1;
  J.SOLV.NIND = n;
  for (int m = 1; m <= 12; ++m) {
    const int p = prev_month(m);
    for (int s = 1; s <= n; ++s) {
      // Predictor j is station j in month m when j < s, in the preceding month when j >= s.
      for (int j = 1; j <= n; ++j) {
        if (j < s) {
          J.CMAT(j, tc) = J.CORR(m, s, j);
          for (int k = j; k <= n; ++k) {
            J.CMAT(j, k) = k < s ? J.CORR(m, j, k) : J.CORR(m, j, n + k);
            J.CMAT(k, j) = J.CMAT(j, k);
          }
        } else {
          J.CMAT(j, tc) = J.CORR(m, s, n + j);
          for (int k = j; k <= n; ++k) {
            J.CMAT(j, k) = J.CORR(p, j, k);
            J.CMAT(k, j) = J.CMAT(j, k);
          }
        }
      }
      LINSOL(J);
      for (int j = 1; j <= n; ++j) J.COEF(m, s, j) = J.SOLV.BCOEF[j - 1];
      if (J.SOLV.DTRMC > 1.0) {
        write(*io.report, kInadmissible, m, s, J.SOLV.DTRMC);
        return false;
      }
      if (J.SOLV.DTRMC < 0.0) {
        write(*io.report, kNegativeDtrmc, m, s, J.SOLV.DTRMC);
        J.SOLV.DTRMC = 0.0;
      }
      J.RESID(m, s) = std::sqrt(1.0 - J.SOLV.DTRMC);
    }
  }
  return true;
}

}  // namespace

void regression_setup(Job& J, Units& io) {
  for (;;) {
    if (J.NYRG <= 0 && J.NPROJ <= 0) throw JobEnd{};  // nothing to generate
    if (solve_regressions(J, io)) return;
    // The matrices are repaired and every regression is set up afresh from the repaired CORR.
    J.ISTAGE = 2;
    consistency_adjustment(J, io);
  }
}

void random_start(Job& J) {
  for (int s = 1; s <= MAXSTA; ++s) J.ZVAL(s) = 0.0;
}

void projection_start(Job& J) {
  // IYRA and IMNTH hold the year and month before the analysis period.
  J.IYBEG = J.IYRPJ - J.IYRA;
  J.NYPER = J.LYRPJ - J.IYRA;
  int mc = J.MTHPJ - J.IMNTH;
  if (mc <= 0) mc += 12;
  // The last month kept is the month before MTHPJ: column mL of year IYBEG, or column 12 of the
  // year before when the projection starts in the first month of the analysis year.
  int mL = 0;
  if (mc > 1) {
    mL = mc - 1;
    J.ITLAST = 12 * (J.IYBEG - 1) + mL + 1;
  } else if (mc == 1) {
    mL = 12;
    J.ITLAST = 12 * (J.IYBEG - 1) + 1;
  }
  // A first year before the analysis period or a month that is no month would read outside the
  // flow and statistics tables; a start after the recorded years has no recorded month to start
  // from (the month before it holds the missing mark).
  if (J.IYBEG < 1 || mL < 1 || mL > 12 || J.ITLAST < 1 || J.ITLAST > MAXMOS ||
      (J.ITLAST > 1 && J.ITLAST > 12 * J.NYRS + 1))
    dimension_exceeded(J, "the projections start in month " + std::to_string(J.MTHPJ) + " of " +
                           std::to_string(J.IYRPJ) + ", outside the recorded years (" +
                           std::to_string(J.IYRA + 1) + "-" + std::to_string(J.IYRA + J.NYRS) +
                           ")",
                       control_card(J, 2));

  for (int s = 1; s <= J.NSTA; ++s) {
    if (J.ITLAST == 1 || J.STDDEV(mL, s) == 0.0) {
      J.ZVAL(s) = 0.0;
      continue;
    }
    // The conversion of the frequency statistics, applied to the one recorded month.
    const Real y = maths::log(J.Q(J.ITLAST, s) + J.INCRMT(mL, s)) * kLog10e;
    J.ZVAL(s) = (y - J.XMEAN(mL, s)) / J.STDDEV(mL, s);
    const double g = J.SKEW(mL, s);
    if (g != 0.0) {
      double x = r4(g * 0.5 * J.ZVAL(s) + 1.0);
      double sign = 1.0;
      if (x < 0.0) {
        x = -x;
        sign = -1.0;
      }
      J.ZVAL(s) = (maths::pow(x, kThird) * sign - 1.0) * 6.0 / g + g / 6.0;
    }
  }
  J.IYEAR = J.IYRPJ - 1;
}

namespace {

// The count of normal deviates that generate_period draws for year iy of the period.
int deviates_of_year(const GenerationModel& M, const PeriodPlace& at, int iy) {
  int months = 0;
  for (int m = 1; m <= 12; ++m)
    if (month_index(iy, m) > at.ITLAST) ++months;
  return M.KFIRST <= M.NSTA ? months * (M.NSTA - M.KFIRST + 1) : 0;
}

// The model and the sums of a period while it is generated: 4-byte reals as in the job's
// tables, so the arithmetic is theirs.
struct PeriodModel {
  Real coef[13][MAXSTA + 1][MAXSTA + 1], resid[13][MAXSTA + 1];
  Real gmean[13][MAXSTA + 1], gsd[13][MAXSTA + 1];
};

// One year of the regressions of a pass of N stations, all new to it, none of whose months is a
// recorded month kept by a projection: the same steps as the general loop below, with the
// number of stations fixed, so that the deviates of the month before stay in registers. The
// series is a chain of dependent roundings, month after month, and its speed is that of the
// chain.
// The deviate of slot s in month m from its normal deviate e and the latest deviates z of the n
// stations: the random part, then each station's term in order, every sum rounded to a 4-byte
// real; and its sums for the period statistics.
[[gnu::always_inline]] inline Real regressed(PeriodModel& model, int m, int s, double e,
                                             const Real* z, int n) {
  Real x = e * model.resid[m][s];
#pragma GCC unroll 5
  for (int j = 1; j <= n; ++j) x = model.coef[m][s][j] * z[j] + x;
  model.gmean[m][s] = x + model.gmean[m][s];
  model.gsd[m][s] = x * x + model.gsd[m][s];
  return x;
}

// Returns the normal deviate after the year's.
template <int N>
const float* regress_year(Table2<Real, MAXMOS, MAXSTA>& series, int iy, const float* e,
                          PeriodModel& model, Real* zval) {
  Real z[N + 1];
  for (int s = 1; s <= N; ++s) z[s] = zval[s];
  Real* Q[N + 1];
  for (int s = 1; s <= N; ++s) Q[s] = series.column(s);
  const int t0 = month_index(iy, 1);
  check_index(t0, MAXMOS);
  check_index(t0 + 11, MAXMOS);
  for (int m = 1; m <= 12; ++m) {
#pragma GCC unroll 5
    for (int s = 1; s <= N; ++s) {
      const Real x = regressed(model, m, s, *e++, z, N);
      Q[s][t0 + m - 2] = x;  // Q(t, s), t = t0 + m - 1
      z[s] = x;  // the stations after s in this month see its new deviate
    }
  }
  for (int s = 1; s <= N; ++s) zval[s] = z[s];
  return e;
}

}  // namespace

void generate_period(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T) {
  const int n = M.NSTA, first = M.KFIRST, kept = M.NSTAPV;
  if (n > 0) check_index(n, MAXSTA);
  if (kept > 0) check_index(kept, MAXSTA);
  if (first <= n) check_index(first, MAXSTA);
  const int last = n > kept ? n : kept;  // the slots whose sums the period touches

  // The model and the state of the period, held here while it is generated and stored back at
  // its end.
  PeriodModel model;
  auto& coef = model.coef;
  auto& resid = model.resid;
  auto& gmean = model.gmean;
  auto& gsd = model.gsd;
  Real zval[MAXSTA + 1];
  for (int m = 1; m <= 12; ++m) {
    for (int s = first; s <= n; ++s) {
      resid[m][s] = M.RESID(m, s);
      for (int j = 1; j <= n; ++j) coef[m][s][j] = M.COEF(m, s, j);
    }
    for (int s = 1; s <= last; ++s) {
      gmean[m][s] = s <= n ? 0.0 : double(T.GMEAN(m, s));
      gsd[m][s] = s <= n ? 0.0 : double(T.GSD(m, s));
    }
  }
  for (int s = 1; s <= MAXSTA; ++s) zval[s] = T.ZVAL(s);

  Table2<Real, MAXMOS, MAXSTA>& Q = T.Q;
  // The normal deviates of the period, drawn at once in the order the years take them.
  float e[12 * MAXSTA * MAXYRS];
  if (at.IYBEG <= at.NYPER) {  // years 1..100 at most, so that the deviates fit
    check_index(at.IYBEG, MAXYRS);
    check_index(at.NYPER, MAXYRS);
  }
  int drawn = 0;
  for (int iy = at.IYBEG; iy <= at.NYPER; ++iy) drawn += deviates_of_year(M, at, iy);
  draw_normal_deviates(T.ISEED, T.IYRAN, e, drawn);
  const float* next = e;
  for (int iy = at.IYBEG; iy <= at.NYPER; ++iy) {
    // A pass of new stations, in a year after the months a projection keeps.
    if (kept == 0 && first == 1 && month_index(iy, 1) > at.ITLAST) {
      switch (n) {
        case 1: next = regress_year<1>(Q, iy, next, model, zval); continue;
        case 2: next = regress_year<2>(Q, iy, next, model, zval); continue;
        case 3: next = regress_year<3>(Q, iy, next, model, zval); continue;
        case 4: next = regress_year<4>(Q, iy, next, model, zval); continue;
        case 5: next = regress_year<5>(Q, iy, next, model, zval); continue;
        default: break;
      }
    }
    for (int m = 1; m <= 12; ++m) {
      const int t = month_index(iy, m);
      for (int s = 1; s <= kept; ++s) zval[s] = Q(t, s);
      if (t <= at.ITLAST) continue;  // a recorded month kept by a projection
      // A slot kept from an earlier pass has its sums from its read-back deviates, so that its
      // conversion reproduces the flows that pass generated for it.
      for (int s = 1; s <= kept; ++s) {
        const double x = Q(t, s);
        gmean[m][s] = x + gmean[m][s];
        gsd[m][s] = x * x + gsd[m][s];
      }
      for (int s = first; s <= n; ++s) {
        const Real x = regressed(model, m, s, *next++, zval, n);
        Q(t, s) = x;
        zval[s] = x;  // the stations after s in this month see its new deviate
      }
    }
  }

  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= last; ++s) {
      T.GMEAN(m, s) = gmean[m][s];
      T.GSD(m, s) = gsd[m][s];
    }
  for (int s = 1; s <= MAXSTA; ++s) T.ZVAL(s) = zval[s];
}

void period_statistics(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T) {
  T.YRSG = at.NYPER - at.IYBEG + 1;
  for (int s = 1; s <= M.NSTA; ++s) {
    for (int m = 1; m <= 12; ++m) {
      T.GMEAN(m, s) = T.GMEAN(m, s) / T.YRSG;
      // GSD on the right is still the sum of squares.
      T.GSD(m, s) =
          std::sqrt((T.GSD(m, s) - T.GMEAN(m, s) * T.GMEAN(m, s) * T.YRSG) / T.YRSG);
    }
  }
}

SlotConversion::SlotConversion(const GenerationModel& M, const PeriodTables& T, int s)
    : s_(s), rescale_(T.YRSG > 19.0), nup_(M.NUPST(s)) {
  for (int m = 1; m <= 12; ++m) {
    Column& c = col_[m - 1];
    c.g = M.SKEW(m, s);
    c.gmean = T.GMEAN(m, s);
    c.gsd = T.GSD(m, s);
    c.stddev = M.STDDEV(m, s);
    c.xmean = M.XMEAN(m, s);
    c.incrmt = M.INCRMT(m, s);
    c.qmin = M.QMIN(m, s);
    if (c.g != 0.0) c.bound = -2.0 / c.g;
  }
  for (int k = 1; k <= nup_; ++k) up_[k - 1] = M.KUSTA(s, k);
}
// a when `which`, else b: a choice of bits rather than a branch, so that the compiler keeps
// both values and a loop of them can run several months at a time.
[[gnu::always_inline]] inline Real choose(int which, Real a, Real b) {
  const std::uint32_t m = 0u - static_cast<std::uint32_t>(which);
  return std::bit_cast<float>((std::bit_cast<std::uint32_t>(a.f()) & m) |
                              (std::bit_cast<std::uint32_t>(b.f()) & ~m));
}

// Steps 1 to 5 of the conversion: the logarithm y of the flow of deviate q in column c, whose
// skew is not 0.0 when kSkewed, rescaled when kRescale, and whose STDDEV is above 0.3 when
// kDamped (a column whose STDDEV is 0.3 or less damps no deviate). The limits are chosen rather
// than branched to (the damped value is computed in any case), so that a loop over the months of
// a column runs several at a time.
template <bool kSkewed, bool kRescale, bool kDamped>
[[gnu::always_inline]] inline Real SlotConversion::logarithm(const Column& c, Real q) {
  Real K = q;
  if constexpr (kSkewed) {
    const double g = c.g;
    // Deviates of a period of twenty years or more are rescaled to mean 0 and standard
    // deviation 1 over the period.
    if constexpr (kRescale) q = (q - c.gmean) / c.gsd;
    // Wilson-Hilferty: the normal deviate to a Pearson type III deviate, kept on the bounded
    // side of the skewed distribution.
    const double a = q - g / 6.0;
    const double b = a * g / 6.0 + 1.0;
    K = (b * b * b - 1.0) * 2.0 / g;
    const Real L = c.bound;  // -2.0 / g
    K = choose((int(g < 0.0) & int(K > L)) | (int(g > 0.0) & int(K < L)), L, K);
  }
  // The part of a high deviate above 2.0 is shrunk in the ratio 0.3 : STDDEV.
  if constexpr (kDamped) {
    const Real damped = (K - 2.0) * 0.3 / c.stddev + 2.0;
    K = choose(int(K > 2.0), damped, K);
  }
  return K * c.stddev + c.xmean;
}

// The logarithms of the deviates q[0], q[12], ... q[12 (n - 1)] of column c, in y[0..n-1].
template <bool kSkewed, bool kRescale, bool kDamped>
[[gnu::always_inline]] inline void SlotConversion::logarithms(const Column& c, const Real* q,
                                                             int n, float* y) {
  float d[MAXYRS + 2];  // the deviates side by side, for a loop that takes several at a time
  for (int i = 0; i < n; ++i) d[i] = q[12 * i].f();
  for (int i = 0; i < n; ++i) y[i] = logarithm<kSkewed, kRescale, kDamped>(c, d[i]).f();
}

// The logarithms of column c, by the variant of its skew, rescaling and damping.
[[gnu::always_inline]] inline void SlotConversion::column_logarithms(const Column& c,
                                                                    const Real* q, int n,
                                                                    float* y) const {
  const bool damped = c.stddev > 0.3;
  if (c.g == 0.0) {
    if (damped) logarithms<false, false, true>(c, q, n, y);
    else logarithms<false, false, false>(c, q, n, y);
  } else if (rescale_) {
    if (damped) logarithms<true, true, true>(c, q, n, y);
    else logarithms<true, true, false>(c, q, n, y);
  } else {
    if (damped) logarithms<true, false, true>(c, q, n, y);
    else logarithms<true, false, false>(c, q, n, y);
  }
}

// Steps 6 and 7: the tandem limit and the limit at zero of the flows flow[0..n-1] of the months
// first, first + 12, ... of column c.
[[gnu::always_inline]] inline void SlotConversion::limits(const Table2<Real, MAXMOS, MAXSTA>& Q,
                                                         const Column& c, int first, int n,
                                                         float* flow) const {
  // A downstream station carries at least the sum of its upstream stations' flows, as they
  // stand at this point of the listing: only a group whose upstream stations were converted
  // before it compares flows with flows, as in the listing of the recorded flows.
  if (nup_ > 0) {
    if (n > 0) check_index(first + 12 * (n - 1), MAXMOS);
    // The sums station by station over all the months of the column, each month's terms in the
    // order of the group, and the limit as a choice rather than a branch: the months run
    // several at a time, and a flow at the limit is as common as one above it.
    double S[MAXYRS + 2];
    for (int i = 0; i < n; ++i) S[i] = 0.0;
    for (int k = 0; k < nup_; ++k) {
      const Real* const up = Q.column(up_[k]) + first - 1;
      for (int i = 0; i < n; ++i) S[i] = S[i] + up[12 * i];
    }
    for (int i = 0; i < n; ++i)
      flow[i] = choose(int(static_cast<double>(flow[i]) < S[i]), Real(S[i]), Real(flow[i])).f();
  }
  // A column whose recorded flows were never negative gets no negative generated flow.
  if (c.qmin >= 0.0)
    for (int i = 0; i < n; ++i) flow[i] = flow[i] < 0.0f ? 0.0f : flow[i];
}

FLOWSYNTH_VECTOR_CLONES void SlotConversion::convert_columns(Table2<Real, MAXMOS, MAXSTA>& series,
                                                             int t_first, int t_last) const {
  if (t_first > t_last) return;
  check_index(t_first, MAXMOS);
  check_index(t_last, MAXMOS);
  Real* const Q = series.column(s_);  // Q[t - 1] is Q(t, s), t_first <= t <= t_last
  // Column by column, so that a loop over the years holds the column's statistics throughout:
  // the months of a slot are independent of one another until the tandem limit, which reads the
  // other slots only.
  float y[MAXYRS + 2], flow[MAXYRS + 2];
  for (int m = 1; m <= 12; ++m) {
    const Column c = col_[m - 1];  // a copy, which the stores of the loops cannot touch
    const int first = t_first + (m - month_of(t_first) + 12) % 12;
    const int n = first <= t_last ? (t_last - first) / 12 + 1 : 0;
    column_logarithms(c, Q + first - 1, n, y);
    ten_power_less_n(y, c.incrmt, flow, n);  // maths::pow(10.0, y) - INCRMT, stored
    limits(series, c, first, n, flow);
    for (int i = 0; i < n; ++i) Q[first - 1 + 12 * i] = flow[i];
  }
}

void SlotConversion::convert_months(Table2<Real, MAXMOS, MAXSTA>& series, int t_first,
                                    int t_last) const {
  convert_columns(series, t_first, t_last);
}

namespace {

// The flows of slots first..last of the period, in slot order.
void convert_slots(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T,
                   int first, int last) {
  // The years listed are those numbered above 0; their months after ITLAST are converted, all
  // together: the conversion of a month reads no other month of the slot, and of other slots
  // only the lower ones of its tandem group, converted before it.
  const long long listed =
      std::max<long long>(at.IYBEG, static_cast<long long>(at.IYBEG) - at.IYRB);
  if (listed > at.NYPER) return;
  const int t_first = std::max(month_index(static_cast<int>(listed), 1), at.ITLAST + 1);
  const int t_last = month_index(at.NYPER, 12);
  if (t_first > t_last) return;
  for (int s = first; s <= last; ++s) SlotConversion(M, T, s).convert_months(T.Q, t_first, t_last);
}

}  // namespace

void convert_generated_period(const GenerationModel& M, const PeriodPlace& at,
                              const PeriodTables& T) {
  convert_first_slots(M, at, T, M.NSTA);
}

void convert_first_slots(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T,
                         int last) {
  // A slot's period statistics are read by its own conversion only.
  period_statistics(M, at, T);
  convert_slots(M, at, T, 1, std::min(last, M.NSTA));
}

void convert_slots_after(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T,
                         int last) {
  convert_slots(M, at, T, std::max(last, 0) + 1, M.NSTA);
}

void combination_flows(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T) {
  for (int iy = at.IYBEG; iy <= at.NYPER; ++iy) {
    for (int m = 1; m <= 12; ++m) {
      const int t = month_index(iy, m);
      for (int j = 1; j <= M.NCOMB; ++j) {
        const int u = M.NSTA + j;
        T.Q(t, u) = 0.0;
        for (int k = 1; k <= M.NSTCMB(j); ++k)
          T.Q(t, u) = T.Q(t, M.KCOMB(j, k)) * M.RATIO(j, k) + T.Q(t, u);
      }
    }
  }
}

}  // namespace flowsynth
