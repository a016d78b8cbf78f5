// Not built yet: hands on as the stage table says.
#include "stats/adjusted.h"

namespace flowsynth {
void completed_record_statistics(Job&, int) {}
void adjusted_statistics_page(Job&, Units&) {}
void statistics_punch_and_combinations(Job&, Units&) {}
}  // namespace flowsynth
