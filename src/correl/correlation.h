// Correlation coefficients of the normal standard deviates: each station with every other in
// the same month and with every station in the preceding month.
#pragma once

#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// Stage T4 after the deviates: CORR, its running sums and NPAIR for slots 1..NSTA.
void compute_correlations(Job& J);

// Stage T5: a page heading and the twelve monthly blocks, titled RAW (ISTAGE <= 0) or
// CONSISTENT (ISTAGE > 0).
void correlation_report(Job& J, Units& io);

// Stage T6: fills every CORR(m,s,j) < -1.0 with the midpoint of its narrowest bounds.
void fill_undefined_correlations(Job& J);

// The coefficient of (m,s,j) from its running sums; false when its denominator is not positive.
bool correlation_from_sums(const Job& J, int m, int s, int j, Real* r);

}  // namespace flowsynth
