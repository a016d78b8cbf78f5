// The generation schedule of a job after its last pass: a warm-up or the projections, then
// periods that replay the passes of the job in order.
#pragma once

#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// The two-year warm-up (NPROJ <= 0; every pass of a job of several passes gets its own) or the
// NPROJ projections, then periods of NYMXG years (100 when NYMXG <= 0) until NYRG, counted down,
// is used up; a short last period of a job with NYMXG > 0 lists its first pass only and ends the
// job without its volume table.
//
// With several passes each pass of a period takes its header and station records from scratch
// file A and the kept stations' deviates of the period from scratch file B, where it leaves the
// deviates of its own new stations; ZEND carries every new station's last deviate from one period
// to the next. Every pass of a period generates the years its first pass generated. A job of
// several passes with projections gets " PROJECTIONS NEED A JOB OF ONE PASS" instead.
//
// A job of one pass without projections may generate, convert and list its periods ahead on a
// chain of `threads` threads, its own included (2 or 3; gen/chain.h), while it writes the report
// of the periods before them; with fewer it does everything itself. The report and cards are the
// same either way.
//
// Returns at the normal end of the job; data errors end it with JobEnd.
void generation_schedule(Job& J, Units& io, int threads = 0);

}  // namespace flowsynth
