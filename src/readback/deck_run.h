// The run of a deck in memory, as far as its card file needs it: each job's stages from its
// title card to the point where its generation would start, with the report thrown away and
// the cards it punches counted, section by section, in the order they reach the card file.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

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

// What a description of a job tells besides what a reader of its cards needs, taken from the
// job as the run in memory leaves each stage.
struct JobFacts {
  std::array<int, 18> control{};  // the job-control values as punched, IYRA to LYRPJ
  int control_card = 0;           // the line of the first job-control card
  // A station new in a pass, from its flow cards: the analysis years with a recorded month, and
  // the recorded and missing months of the record's years.
  struct Station {
    int number = 0, first_year = 0, last_year = 0, recorded = 0, missing = 0;
  };
  struct Combination {
    std::vector<int> stations;  // those with flow cards in the pass, in card order
    std::vector<double> factors;
  };
  struct Tandem {
    int down = 0;  // 0 when the downstream station has no flow cards in the pass
    std::vector<int> up;  // as punched
  };
  struct Pass {
    std::vector<Station> stations;
    std::vector<Combination> combinations;
    std::vector<Tandem> tandems;
    std::vector<std::pair<int, int>> tests;  // independent, dependent; 0 for no station
  };
  std::vector<Pass> passes;
  // Every line the run writes on standard error during the job.
  std::vector<std::string> said;
  // The report of the job's analysis, to where its generation starts: its size, and the titles
  // of the sections it prints, in order, each once.
  long report_lines = 0, report_bytes = 0;
  std::vector<std::string> sections;
  // Where the generation starts, for every job that generates (the punch aside).
  bool generates = false;
  GenerationStart generation;
};

struct DeckRun {
  std::vector<RunJob> jobs;
  std::vector<CardSection> sections;  // in card-file order
  std::string run_end;                // the fatal diagnostic that ended the run early
  // For a description of the deck: facts[i] of jobs[i]; the jobs abandoned or cut short in the
  // analysis; the title card of the ending job (0: none was reached); what the run says on
  // standard error outside a job (the cards after the ending job); the report of the ending job.
  std::vector<JobFacts> facts;
  int jobs_cut = 0;
  int ending_card = 0;
  std::vector<std::string> said;
  long ending_report_lines = 0, ending_report_bytes = 0;
};

// Runs `deck` in memory; never throws for what the deck holds (FatalError from reading it ends
// the run, as it ends flowsynth's, and is kept in run_end).
DeckRun run_deck(InUnit& deck);

}  // namespace flowsynth::readback
