// Jobs filled as the flow cards of a pass leave them, for the stage-level tests of the volumes
// and frequency statistics.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "job/job.h"
#include "support.h"

namespace flowsynth::test {

// A pass of `nsta` new stations numbered `stations` and `nyrs` years of a year that opens in
// October, every month missing: the slot set-up of a pass followed by an end card.
inline std::unique_ptr<Job> empty_pass(const std::vector<int>& stations, int nyrs) {
  auto J = std::make_unique<Job>();
  std::memcpy(J->STAMP, kStamp, 23);
  J->IPASS = 1;
  J->KFIRST = 1;
  J->NSTAPV = 0;
  J->NYRS = nyrs;
  J->NSTA = static_cast<int>(stations.size());
  J->NSTA1 = J->NSTA + 1;
  J->NSTA2 = 2 * J->NSTA;
  for (int m = 1; m <= 12; ++m) J->MONTH(m) = (m + 8) % 12 + 1;
  for (int k = 1; k <= MAXSTA; ++k) {
    J->ISTA(k) = 1000 - k;
    for (int t = 1; t <= MAXMOS; ++t) J->Q(t, k) = -1.0;
    for (int m = 1; m <= 12; ++m) {
      J->NYEARS(m, k) = 0;
      J->INCRMT(m, k) = 0.0;
      J->QMIN(m, k) = BIG;
    }
  }
  for (int k = 1; k <= J->NSTA; ++k) J->ISTA(k) = stations[k - 1];
  return J;
}

// The flow of month column m of year iy at slot k as a flow card records it: a value above -1.0
// is stored and counted, with the column's sum and smallest value.
inline void record(Job& J, int k, int iy, int m, double q) {
  if (!(q > -1.0)) return;
  const Real v = q;
  if (v < J.QMIN(m, k)) J.QMIN(m, k) = v;
  J.NYEARS(m, k) = J.NYEARS(m, k) + 1;
  J.INCRMT(m, k) += v;
  J.Q(month_index(iy, m), k) = v;
}

// Records the year's twelve flows of slot k.
inline void record_year(Job& J, int k, int iy, const std::vector<double>& q) {
  for (int m = 1; m <= 12; ++m) record(J, k, iy, m, q[m - 1]);
}

}  // namespace flowsynth::test
