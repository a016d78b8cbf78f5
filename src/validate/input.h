// The flows of the jobs of a run, read from its deck and card file by the reader of the run's
// cards, gathered into the series the validation report compares, each with the statistics
// its generation was built from.
#pragma once

#include <string>
#include <vector>

#include "records/units.h"
#include "validate/series.h"

namespace flowsynth::validate {

// Reads job `job` (from 1; 0: every job of the deck that generated flows) of the run of `deck`
// from the card file `cards`, in deck order. Returns 0, or an exit status of command.h with
// `why` set to one line: a file that cannot be read (3); cards that do not match the deck, a
// job that is not in the deck or generated no flows (2).
int read_run_jobs(const std::string& deck, const std::string& cards, int job,
                  std::vector<JobSeries>* jobs, std::string* why);
// The same on a deck and a card file already open (or held in memory), named by their units.
int read_run_jobs_units(InUnit& deck, InUnit& cards, int job, std::vector<JobSeries>* jobs,
                        std::string* why);

}  // namespace flowsynth::validate
