// The completed record back to flows: RECORDED AND RECONSTITUTED FLOWS, the flow punch, and the
// flow records of scratch file B.
#pragma once

#include "driver/job.h"
#include "records/units.h"

namespace flowsynth {

// Stage T7 (before ISTAGE = 1): converts, lists, punches and saves every slot 1..NSTA, with the
// completed-record statistics of each station after its listing when MISS = 1.
void flows_listing(Job& J, Units& io);

}  // namespace flowsynth
