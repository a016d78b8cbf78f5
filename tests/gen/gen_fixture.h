// Jobs filled as the analysis leaves them at the regression set-up, for the stage-level tests of
// the consistency adjustment and the generation.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gen/gen_listing.h"
#include "gen/generation.h"
#include "gen/model.h"
#include "job/job.h"
#include "support.h"

namespace flowsynth::test {

// A one-pass job of `nsta` stations numbered 101, 102, ...; a year that opens in January;
// every month column with mean 2.0, standard deviation 0.2, skew 0.0 and increment 0.0 of the
// logarithms; recorded flows never negative. Every correlation between two series is `r` (the
// same-month pairs and the pairs with the preceding month alike), CORR(m,s,s) = 1.0.
inline std::unique_ptr<Job> generation_job(int nsta, double r = 0.3) {
  auto J = std::make_unique<Job>();
  std::memcpy(J->STAMP, kStamp, 23);
  J->NSTA = nsta;
  J->NSTA1 = nsta + 1;
  J->NSTA2 = 2 * nsta;
  J->IPASS = 1;
  J->NPASS = 1;
  J->KFIRST = 1;
  J->NSTAPV = 0;
  J->IYRA = 1949;  // as held: the year before the analysis period
  J->IMNTH = 0;
  J->NYRS = 30;
  J->NYRG = 1;
  for (int m = 1; m <= 12; ++m) J->MONTH(m) = m;
  for (int s = 1; s <= MAXSTA; ++s) {
    J->ISTA(s) = 100 + s;
    J->NUPST(s) = 0;
    for (int m = 1; m <= 12; ++m) {
      J->XMEAN(m, s) = 2.0;
      J->STDDEV(m, s) = 0.2;
      J->SKEW(m, s) = 0.0;
      J->INCRMT(m, s) = 0.0;
      J->QMIN(m, s) = 10.0;
    }
  }
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= nsta; ++s)
      for (int j = 1; j <= 2 * nsta; ++j) J->CORR(m, s, j) = j == s ? 1.0 : r;
  return J;
}

// The job's current period generated from the job's own model and tables, as the schedule
// generates it (the year numbers of pass 1 going on from IYEAR).
inline void generate(Job& J) {
  if (J.IPASS == 1) J.IYRB = J.IYEAR;
  generate_period(generation_model(J), period_place(J), job_tables(J));
}

// The job's current period converted, listed and punched on `io`, as the schedule lists it.
inline void list(Job& J, Io& io) {
  PeriodAsterisks seen;
  convert_and_list_period(generation_model(J), period_place(J), job_tables(J), io.report,
                          &io.cards, seen);
}

// Sets a same-month pair in both of its places.
inline void same_month(Job& J, int m, int a, int b, double r) {
  J.CORR(m, a, b) = r;
  J.CORR(m, b, a) = r;
}

}  // namespace flowsynth::test
