// Monthly frequency statistics of the logarithms of the recorded flows, deletion of stations
// with too few data, and the conversion of logarithms into normal standard deviates.
#pragma once

#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// Stage T2: increments, logarithms, MEAN / STD DEV / SKEW, the FREQUENCY STATISTICS table,
// deletions, MISS; ISTAGE = 0 at the end.
void frequency_statistics(Job& J, Units& io);

// The MEAN, STD DEV, SKEW and INCRMT rows of slot s, in the table of the statistics page titled
// `section`. Values that print as asterisks are named on standard error.
void statistics_rows(Job& J, Units& io, int s, const char* section);

// The title-less header "(/,'   STA    ITEM',I7,11I8)" with MONTH(1..12).
void statistics_header(Job& J, Units& io);

// Start of stage T4: every month of slots 1..NSTA to a normal standard deviate; QFLAG blank.
void deviates_from_logarithms(Job& J);

}  // namespace flowsynth
