/*
 * Splits a job into copies of the model and the period's place, which later changes to the job
 * leave alone, and references to the tables that generation writes.
 */
#include "gen/model.h"

#include "correl/flow_listing.h"

namespace flowsynth {

GenerationModel generation_model(const Job& J) {
  GenerationModel M;
  M.NSTA = J.NSTA;
  M.KFIRST = J.KFIRST;
  M.NSTAPV = J.NSTAPV;
  M.IPCHQ = J.IPCHQ;
  M.ISTA = J.ISTA;
  M.MONTH = J.MONTH;
  M.COEF = J.COEF;
  M.RESID = J.RESID;
  M.XMEAN = J.XMEAN;
  M.STDDEV = J.STDDEV;
  M.SKEW = J.SKEW;
  M.INCRMT = J.INCRMT;
  M.QMIN = J.QMIN;
  M.KUSTA = J.KUSTA;
  // The test on NSTA comes first, so tandem_testable is asked only about slots of the pass; slots
  // beyond get 0.
  for (int s = 1; s <= MAXSTA; ++s)
    M.NUPST(s) = s <= J.NSTA && tandem_testable(J, s) ? J.NUPST(s) : 0;
  M.NCOMB = J.NCOMB;
  M.NSTCMB = J.NSTCMB;
  M.KCOMB = J.KCOMB;
  M.RATIO = J.RATIO;
  M.NYRG = J.NYRG;
  M.NYMXG = J.NYMXG;
  M.ISEED = J.ISEED;
  M.IYRAN = J.IYRAN;
  return M;
}

PeriodPlace period_place(const Job& J) {
  // All five are ints matched by position, so a swapped pair would still compile.
  return PeriodPlace{J.IPER, J.IYBEG, J.NYPER, J.ITLAST, J.IYRB};
}

PeriodTables job_tables(Job& J) {
  // Binds references, so J must outlive the result.
  return PeriodTables{J.Q, J.GMEAN, J.GSD, J.YRSG, J.ZVAL, J.ISEED, J.IYRAN, J.IVAL};
}

}  // namespace flowsynth
