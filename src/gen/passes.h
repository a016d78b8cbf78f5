// Passes of a job and the generation schedule: warm-up or projections, then periods that replay
// the passes.
#pragma once

#include "driver/job.h"
#include "records/units.h"

namespace flowsynth {

// End of a pass after its regression set-up. Returns true when a next pass has begun (its pass
// card read, the kept stations retrieved): the job goes on at the pass start. Otherwise runs the
// generation schedule to its end and returns false.
bool end_of_pass(Job& J, Units& io);

}  // namespace flowsynth
