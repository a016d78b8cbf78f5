// Maximum and minimum monthly flows and 1-, 6- and 54-month volumes: of the recorded flows of a
// pass, of periods of the completed record, and of generation periods.
#pragma once

#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// Stage T1: forms the combination series month by month and reports MAXIMUM VOLUMES OF RECORDED
// FLOWS and MINIMUM VOLUMES for slots KFIRST..NSTA+NCOMB.
void recorded_volumes(Job& J, Units& io);

// Volumes of the completed record by periods of MXRCS years (the last period takes the years
// left), when MXRCS > 0.
void completed_record_volumes(Job& J, Units& io);

// Volumes of one period (IPER, NYPER; the completed record when ISTAGE > 0, a generation period
// otherwise) for slots KFIRST..NSTA+NCOMB: the scan of the period's flows into VOL and AVMO, then
// the two tables.
void period_volumes(Job& J, Units& io);

}  // namespace flowsynth
