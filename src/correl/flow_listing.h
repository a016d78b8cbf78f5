// The completed record back to flows: RECORDED AND RECONSTITUTED FLOWS, the flow punch, and the
// flow records of scratch file B.
#pragma once

#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// Stage T7 (before ISTAGE = 1): converts, lists, punches and saves every slot 1..NSTA, with the
// completed-record statistics of each station after its listing when MISS = 1.
void flows_listing(Job& J, Units& io);

// True when slot s heads a tandem group whose upstream stations all lie in lower slots: only
// those hold flows when s is converted, so only then does its tandem test compare flows with
// flows. Any other group (an upstream station in a later slot) is not tested.
bool tandem_testable(const Job& J, int s);

}  // namespace flowsynth
