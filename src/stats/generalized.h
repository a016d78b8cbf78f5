// Generalized statistics: average correlations, three-month extremes of the monthly means and
// the average standard deviation of each station.
#pragma once

#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// Stage T10 with IGNRL = 2: RAV, AVMX, AVMN, MAXMO, MINMO, SDAV and the GENERALIZED STATISTICS.
void generalized_statistics(Job& J, Units& io);

}  // namespace flowsynth
