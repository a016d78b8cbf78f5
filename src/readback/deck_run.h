// The run of a deck in memory, as far as its card file needs it: each job's stages from its
// title card to the point where its generation would start, with the report thrown away and
// the cards it punches counted, section by section, in the order they reach the card file.
#pragma once

#include <string>
#include <vector>

#include "readback/job_model.h"
#include "readback/run_cards.h"
#include "readback/run_schedule.h"
#include "records/units.h"

namespace flowsynth::readback {

// One statistics card of a punch.
struct StatisticsCard {
  StatisticKind kind;
  int station, other;  // `other`: the companion station of a correlation card, else 0
};

// A run of consecutive cards of the card file.
struct CardSection {
  enum class What { kRecord, kStatistics, kGenerated };
  What what = What::kRecord;
  int job = 0;   // index into DeckRun::jobs
  int pass = 1;  // kRecord, kStatistics
  // kRecord: a card per station (slot order) and year; flags[(k * years + iy - 1) * 12 + m - 1]
  // is 'E' for a reconstituted month of station k (from 0), year index iy, month position m.
  std::vector<int> stations;
  int first_year = 0, years = 0;
  std::string flags;
  // kStatistics: the cards in punch order.
  std::vector<StatisticsCard> statistics;
  // kGenerated: the job's generation; `record` indexes the section of the completed record of
  // its single pass, whose months a projection keeps (-1 when there is none).
  GenerationStart generation;
  int record = -1;
};

struct DeckRun {
  std::vector<RunJob> jobs;
  std::vector<CardSection> sections;  // in card-file order
  std::string run_end;                // the fatal diagnostic that ended the run early
  std::vector<JobModel> models;       // what each job generates from, by index into jobs
};

// Runs `deck` in memory; never throws for what the deck holds (FatalError from reading it ends
// the run, as it ends flowsynth's, and is kept in run_end).
DeckRun run_deck(InUnit& deck);

}  // namespace flowsynth::readback
