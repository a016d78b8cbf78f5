// The lag-one multi-station generation model: regression set-up, starting states, generation of
// a period, and the conversion of generated deviates to flows.
//
// The deviate of slot s in month column m is a regression on the deviates of the stations before
// s in the same month and of s itself and the stations after it in the preceding month, plus a
// normal random component scaled to the unexplained variance.
#pragma once

#include "driver/job.h"
#include "records/units.h"

namespace flowsynth {

// COEF and RESID for every month and slot 1..NSTA; an inadmissible regression sets ISTAGE = 2,
// runs the consistency adjustment and starts again. Ends the job (JobEnd) when nothing is to be
// generated (NYRG <= 0 and NPROJ <= 0), or when the adjustment gives up.
void regression_setup(Job& J, Units& io);

// The state before a two-year warm-up: ZVAL(1..5) = 0.0.
void random_start(Job& J);

// The state before a projection: IYBEG, NYPER (year indices of IYRPJ and LYRPJ), ITLAST (the
// recorded month before MTHPJ, kept), ZVAL(1..NSTA) from the recorded flow of that month, and
// IYEAR = IYRPJ - 1. A projection that would start outside the flow table ends the job with
// DIMENSION EXCEEDED.
void projection_start(Job& J, Units& io);

// Deviates Q(t, KFIRST..NSTA) for the years IYBEG..NYPER and t > ITLAST, one normal deviate per
// station and month from the job's one sequence; the sums GMEAN and GSD of each month column.
// Slots 1..NSTAPV hold deviates of an earlier pass; they feed the regressions and their sums.
void generate_period(Job& J);

// YRSG, the years of the period as a 4-byte real.
void set_period_years(Job& J);

// GMEAN(1..12, s) and GSD(1..12, s) from the period's sums: the mean and the standard deviation
// (divisor YRSG) of the slot's deviates in each month column.
void period_statistics(Job& J, int s);

// The conversion of the generated deviates of slot s to flows in place: rescaling over periods
// of more than 19 years, Pearson type III with its bound, damping above 2.0, 10^y - INCRMT, the
// tandem limit and the limit at zero. The slot's statistics, period statistics (set before the
// conversion is made) and tandem group are read once.
class SlotConversion {
 public:
  SlotConversion(const Job& J, int s);
  // Converts Q(t, s) for the months t_first..t_last (1 <= t_first, t_last <= MAXMOS).
  void convert_months(Job& J, int t_first, int t_last) const;

 private:
  struct Column {
    Real g, gmean, gsd, stddev, xmean, incrmt, qmin;  // SKEW, GMEAN, GSD, ... of the column
    Real bound;  // L = -2.0 / g, the bound of the Pearson type III deviate when g is not 0.0
  };
  template <bool kSkewed, bool kRescale>
  static Real logarithm(const Column& c, Real q);
  template <bool kSkewed, bool kRescale>
  static void logarithms(const Column& c, const Real* q, int n, float* y);
  void limits(const Job& J, const Column& c, int t, Real& q) const;

  int s_;
  bool rescale_;  // YRSG > 19.0
  bool tandem_;   // the slot's tandem group is tested
  int nup_ = 0;
  int up_[MAXSTA] = {};
  Column col_[12];
};

// The flows of the combination slots NSTA+1..NSTA+NCOMB for every month of the period.
void combination_flows(Job& J);

}  // namespace flowsynth
