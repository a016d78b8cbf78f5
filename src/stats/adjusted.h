// Statistics of the completed record, the ADJUSTED FREQUENCY STATISTICS, the statistics punch
// and the rebuilt combination series.
#pragma once

#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// Recomputes XMEAN, STDDEV and SKEW of slot s from its completed record (MISS = 1 only).
void completed_record_statistics(Job& J, int s);

// Stage T8: page heading and ADJUSTED FREQUENCY STATISTICS for slots KFIRST..NSTA; ISTAGE = 1.
void adjusted_statistics_page(Job& J, Units& io);

// Stage T9 with MISS = 1: the statistics punch when IPCHS > 0, the combination series rebuilt
// from the completed flows when NCOMB > 0, ISTAGE = 1 and IPER = 0.
void statistics_punch_and_combinations(Job& J, Units& io);

}  // namespace flowsynth
