// The flows of a job of a run, read from its deck and card file by the reader of the run's
// cards, gathered into the series the validation report compares.
#pragma once

#include <string>

#include "records/units.h"
#include "validate/series.h"

namespace flowsynth::validate {

// Reads job `job` (from 1; 0: the first job of the deck that generated flows) of the run of
// `deck` from the card file `cards`. Returns 0, or an exit status of command.h with `why` set
// to one line: a file that cannot be read (66); cards that do not match the deck, a job that is
// not in the deck or generated no flows (65).
int read_run_job(const std::string& deck, const std::string& cards, int job, JobSeries* series,
                 std::string* why);
// The same on a deck and a card file already open (or held in memory), named by their units.
int read_run_job_units(InUnit& deck, InUnit& cards, int job, JobSeries* series, std::string* why);

}  // namespace flowsynth::validate
