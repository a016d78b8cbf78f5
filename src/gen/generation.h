// The lag-one multi-station generation model: regression set-up, starting states, generation of
// a period, the conversion of generated deviates to flows and the combination flows.
//
// The deviate of slot s in month column m is a regression on the deviates of the stations before
// s in the same month and of s itself and the stations after it in the preceding month, plus a
// normal random component scaled to the unexplained variance.
#pragma once

#include "gen/model.h"
#include "job/job.h"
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
void projection_start(Job& J);

// Deviates Q(t, KFIRST..NSTA) of the tables T for the years IYBEG..NYPER of the period and
// t > ITLAST, one normal deviate per station and month from the sequence of T's ISEED and IYRAN,
// which the period leaves after its last draw; the regressions start from T's ZVAL and leave
// there the last deviate of every slot; GMEAN and GSD become the sums of each month column.
// Slots 1..NSTAPV hold deviates of an earlier pass; they feed the regressions and their sums.
void generate_period(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T);

// YRSG, the years of the period as a 4-byte real, and the period statistics of every slot
// 1..NSTA from its sums: GMEAN(1..12, s) and GSD(1..12, s) become the mean and the standard
// deviation (divisor YRSG) of the slot's deviates in each month column.
void period_statistics(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T);

// The conversion of the generated deviates of slot s to flows in place: rescaling over periods
// of more than 19 years, Pearson type III with its bound, damping above 2.0, 10^y - INCRMT, the
// tandem limit and the limit at zero. The slot's statistics, period statistics (set before the
// conversion is made) and tandem limit are read once.
class SlotConversion {
 public:
  SlotConversion(const GenerationModel& M, const PeriodTables& T, int s);
  // Converts Q(t, s) for the months t_first..t_last (1 <= t_first, t_last <= MAXMOS).
  void convert_months(Table2<Real, MAXMOS, MAXSTA>& Q, int t_first, int t_last) const;

 private:
  struct Column {
    Real g, gmean, gsd, stddev, xmean, incrmt, qmin;  // SKEW, GMEAN, GSD, ... of the column
    Real bound;  // L = -2.0 / g, the bound of the Pearson type III deviate when g is not 0.0
  };
  template <bool kSkewed, bool kRescale, bool kDamped>
  static Real logarithm(const Column& c, Real q);
  template <bool kSkewed, bool kRescale, bool kDamped>
  static void logarithms(const Column& c, const Real* q, int n, float* y);
  void column_logarithms(const Column& c, const Real* q, int n, float* y) const;
  void limits(const Table2<Real, MAXMOS, MAXSTA>& Q, const Column& c, int first, int n,
              float* flow) const;
  // convert_months, compiled for each processor family the program has code for. A function
  // of several versions is called here only: Clang 14 emits no symbol of such a member that
  // another file could call.
  void convert_columns(Table2<Real, MAXMOS, MAXSTA>& Q, int t_first, int t_last) const;

  int s_;
  bool rescale_;  // YRSG > 19.0
  int nup_ = 0;   // upstream slots of the tandem limit, none when it is not applied
  int up_[MAXSTA] = {};
  Column col_[12];
};

// The period statistics, then the flows of every slot 1..NSTA in slot order (a tandem limit reads
// the lower slots of the same month): the months after ITLAST of the years numbered above 0
// (year iy of the period is number IYRB + iy - IYBEG + 1).
void convert_generated_period(const GenerationModel& M, const PeriodPlace& at,
                              const PeriodTables& T);

// convert_generated_period in two parts, for a chain of threads that shares it out: the period
// statistics and the flows of slots 1..last, then the flows of slots last+1..NSTA. One after
// the other they are convert_generated_period.
void convert_first_slots(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T,
                         int last);
void convert_slots_after(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T,
                         int last);

// The flows of the combination slots NSTA+1..NSTA+NCOMB for every month of the period.
void combination_flows(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T);

}  // namespace flowsynth
