// The generation model of a pass, as a value of its own: everything the generation, the
// conversion, the listing and the volume scan of its periods read and never change; and the
// tables a period is generated in, which are the job's own or those of a period generated ahead.
#pragma once

#include <cstdint>

#include "job/job.h"

namespace flowsynth {

// Copied from the job once, as the generation of a pass starts (a job of several passes copies
// it again for every pass of every period, whose statistics and coefficients it reads back from
// scratch file A). Whoever generates from the model reads nothing else of the job.
struct GenerationModel {
  // The slots of the pass: 1..NSTA, of which KFIRST..NSTA are generated and 1..NSTAPV were kept
  // from earlier passes; their station numbers, the calendar month of each month column, and
  // the flow punch switch.
  int NSTA = 0, KFIRST = 1, NSTAPV = 0, IPCHQ = 0;
  Table1<int, MAXSTA> ISTA;
  Table1<int, 12> MONTH;
  // The regressions of every month column and slot.
  Table3<Real, 12, MAXSTA, MAXSTA> COEF;
  Table2<Real, 12, MAXSTA> RESID;
  // The statistics of the logarithms, the increments and the smallest recorded flows.
  Table2<Real, 12, MAXSTA> XMEAN, STDDEV, SKEW, INCRMT, QMIN;
  // The tandem limits the conversion applies: slot s is limited by the sum of its NUPST(s)
  // upstream slots KUSTA(s, 1..NUPST(s)); NUPST(s) is 0 for a slot whose group is not tested
  // (an upstream station in a later slot or outside the pass, tandem_testable).
  Table1<int, MAXSTA> NUPST;
  Table2<int, MAXSTA, 5> KUSTA;
  // The combinations, in slots NSTA + 1 .. NSTA + NCOMB.
  int NCOMB = 0;
  Table1<int, 2> NSTCMB;
  Table2<int, 2, 5> KCOMB;
  Table2<Real, 2, 5> RATIO;
  // The schedule of a job of one pass: the years to generate and the years of a period.
  int NYRG = 0, NYMXG = 0;
  // The random numbers as the job left them: generation goes on with the job's one sequence.
  int ISEED = 0;
  std::int32_t IYRAN = 0;
};

GenerationModel generation_model(const Job& J);

// Where a period lies in the schedule: its number (0 for the warm-up), the year indices
// IYBEG..NYPER it generates, the month index ITLAST up to which the months keep their recorded
// values, and IYRB, the year number before its first year.
struct PeriodPlace {
  int IPER = 0, IYBEG = 1, NYPER = 0, ITLAST = 0, IYRB = 0;
  bool operator==(const PeriodPlace&) const = default;
};

// The place of the job's current period.
PeriodPlace period_place(const Job& J);

// The tables a period is generated in, under the job's names: the series of every slot (deviates,
// then flows) and of the combinations, the sums and period statistics of the deviates, the years
// of the period, the latest deviate of every slot and the random numbers (the state one period
// hands to the next), and the rounded flows of the year listed last. They are the job's own
// tables, or those of a period on its way through the threads that generate ahead.
struct PeriodTables {
  Table2<Real, MAXMOS, MAXSTA>& Q;
  Table2<Real, 12, MAXSTA>& GMEAN;
  Table2<Real, 12, MAXSTA>& GSD;
  Real& YRSG;
  Table1<Real, MAXSTA>& ZVAL;
  int& ISEED;
  std::int32_t& IYRAN;
  Table1<std::int64_t, 13>& IVAL;
};

PeriodTables job_tables(Job& J);

}  // namespace flowsynth
