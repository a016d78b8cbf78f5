// Not built yet: hands on as the stage table says.
#include "stats/freq_stats.h"

namespace flowsynth {
void frequency_statistics(Job&, Units&) {}
void statistics_rows(Job&, Units&, int) {}
void statistics_header(Job&, Units&) {}
void normal_deviates(Job&) {}
}  // namespace flowsynth
