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

// The generation of a job after its last pass: the two-year warm-up (NPROJ <= 0) or the NPROJ
// projections, then periods of NYMXG years (100 when NYMXG <= 0) until NYRG, counted down, is
// used up; a short last period ends the job without its volume table. A job of several passes
// with projections gets " PROJECTIONS NEED A JOB OF ONE PASS" instead. Returns at the normal end
// of the job; data errors end it with JobEnd.
void generation_schedule(Job& J, Units& io);

}  // namespace flowsynth
