// Repair of monthly correlation matrices that are not mutually consistent.
#pragma once

#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// Triangle sweeps and regression tests over CORR until every regression is admissible. Ends the
// job (JobEnd) when it gives up, with " CORRELATION MATRIX INCONSISTENT" or silently. Returns
// normally once every regression is admissible; what follows is the caller's (by ISTAGE: the
// regression set-up starts again when it is 2, else the correlation report follows).
void consistency_adjustment(Job& J, Units& io);

}  // namespace flowsynth
