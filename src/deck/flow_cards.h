// Flow cards and the station table: the recorded flows of each station by slot and month.
#pragma once

#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// Slot set-up at every pass start: NYRS = 0 in pass 1; slots KFIRST..5 emptied (placeholder
// station numbers 1000 - K, flows -1.0, counts and sums 0, QMIN = BIG).
void setup_slots(Job& J);

// Reads the flow cards up to the end card, then replaces the station numbers of combinations,
// tandem groups and consistency tests by slots. Data errors (UNACCEPTABLE YEAR, DIMENSION
// EXCEEDED) abandon the job.
void read_flow_cards(Job& J, Units& io);

// Replaces the station numbers of the combinations, tandem groups and consistency tests by the
// slots of the station table (stations without a slot are left out of their group).
void assign_group_slots(Job& J);

// The same for the combinations alone.
void assign_combination_slots(Job& J);

}  // namespace flowsynth
