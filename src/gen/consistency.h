// Repair of monthly correlation matrices that are not mutually consistent.
#pragma once

#include "driver/job.h"
#include "records/units.h"

namespace flowsynth {

// Triangle sweeps and regression tests over CORR until every regression is admissible. Ends the
// job (JobEnd) when it gives up, with " CORRELATION MATRIX INCONSISTENT" or silently.
void consistency_adjustment(Job& J, Units& io);

}  // namespace flowsynth
