// Extension of short records from correlated longer ones, and the consistency-test limits.
#pragma once

#include "driver/job.h"
#include "records/units.h"

namespace flowsynth {

// Stage T3 with ISTAGE = 0 (MISS = 1): pair sums and correlations of the logarithms, record
// extension of XMEAN and STDDEV, consistency limits when NCSTY > 0, and the table FREQUENCY
// STATISTICS AFTER ADJUSTMENTS when an adjustment was made or NCSTY > 0.
void record_extension(Job& J, Units& io);

// The consistency limits on STDDEV of each test's dependent station (NCSTY > 0).
void consistency_limits(Job& J);

}  // namespace flowsynth
