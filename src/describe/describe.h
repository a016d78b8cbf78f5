// The description of a deck in words: for every job, its title, its eighteen job-control values
// with what each means there, its stations and groups pass by pass, what its run will print,
// generate and punch, and what the run will refuse or drop, each with its card.
//
// The deck is read by flowsynth's own deck reading (readback::run_deck: each job's analysis in
// memory up to where its generation would start) and the generation schedule's arithmetic
// (readback::GenerationSchedule); nothing is generated and nothing is written but the text.
#pragma once

#include <string>

#include "readback/deck_run.h"
#include "records/units.h"

namespace flowsynth::describe {

// What the run of a deck will do, in figures, as the description tells it.
struct Prediction {
  long record_cards = 0, statistics_cards = 0, generated_cards = 0;
  long generated_years = 0;    // synthetic years listed, summed over the jobs (first passes)
  long generated_rows = 0;     // rows of generated flows listed: a station and a year each
  long report_lines = 0, report_bytes = 0;  // the report to expect, an estimate
  int status = 0;  // flowsynth's exit status for the run: 0, 1 (a job abandoned or cut short), 2
  long cards() const { return record_cards + statistics_cards + generated_cards; }
};

// Describes the deck held by `deck` (read whole, as flowsynth reads it) into `text`, which
// names the deck by `name`. Returns the prediction; its status is the exit status.
Prediction describe_deck(InUnit& deck, const std::string& name, std::string* text);

}  // namespace flowsynth::describe
