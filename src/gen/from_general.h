// Monthly statistics and correlations rebuilt from generalized statistics.
#pragma once

#include "job/job.h"

namespace flowsynth {

// XMEAN, STDDEV, SKEW, INCRMT and CORR of slots 1..NSTA from AVMX, AVMN, SDAV, MAXMO, MINMO, RAV;
// then IGNRL = 0 and MISS = 0.
void statistics_from_general(Job& J);

}  // namespace flowsynth
