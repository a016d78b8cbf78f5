// Reads the card file that flowsynth wrote for a deck and says of every value on it what it is:
// the job, pass and station, a recorded, reconstituted or generated flow with its period, year
// and month, or which statistic. The deck's own analysis, run in memory without its generation,
// and the arithmetic of the generation schedule tell where each section of the file starts.
//
//   struct Rows : RunCardsSink { void flow(const FlowRow& r) override { ... } } rows;
//   Messages msg;
//   if (!read_run_cards("basin.dat", "basin.crd", rows, msg)) ...  // msg names the card
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readback/messages.h"
#include "records/units.h"

namespace flowsynth::readback {

enum class FlowKind { kRecorded, kReconstituted, kGenerated };
// "recorded", "reconstituted", "generated".
const char* kind_name(FlowKind kind);

enum class StatisticKind {
  kSameMonthCorrelation,  // with another station in the same month
  kLagOneCorrelation,     // with a station (itself included) in the month before
  kMean,                  // of the logarithms of flow plus increment
  kStdDev,
  kSkew,
  kIncrement,             // added to the flows before their logarithms
};
// "same_month_correlation", "lag_one_correlation", "mean", "std_dev", "skew", "increment".
const char* statistic_name(StatisticKind kind);

// What a reader of a job's results needs to label them.
struct RunJob {
  int job = 0;         // its number in the run, from 1, in deck order
  int title_card = 0;  // the line of its title card in the deck
  std::array<std::string, 3> title;  // columns 2-80 of its title cards, trailing blanks dropped
  int opening_month = 0;             // IMNTH as punched: the calendar month opening the year
  std::array<int, 12> months{};      // the calendar month of each month position, 1-12 first
  // The record: the analysis years of its flow cards (a year is named by the calendar year in
  // which it opens). Both 0 for a job without flow cards or one that ended before reading them.
  int first_year = 0, last_year = 0;
  // The stations of each pass analysed, in slot order; the first `kept` of a later pass are
  // kept from the earlier passes.
  struct Pass {
    std::vector<int> stations;
    int kept = 0;
  };
  std::vector<Pass> passes;
  int years_generated = 0;   // NYRG as punched
  int years_per_period = 0;  // NYMXG as punched; 0 or less: periods of 100 years
  bool flows_punched = false;       // IPCHQ > 0: the completed record and generated flows
  bool statistics_punched = false;  // the statistics of a completed record were punched
  // Why the job ended before its end, as flowsynth says it on standard error; empty for a job
  // that ran to its end.
  std::string ended;
};

// One flow of a flow card.
struct FlowRow {
  int job = 0, pass = 0, station = 0;
  FlowKind kind = FlowKind::kRecorded;
  int period = 0;  // the generation period, from 1; 0 for the completed record
  // The calendar year of the month for the completed record (months after December fall in the
  // year after the card's); the listing's year number, the card's, for generated flows.
  int year = 0;
  int month = 0;  // calendar month, 1-12
  // As punched, in card units; none when the flow did not fit the 6 columns of the card and
  // was punched as asterisks (the report's listing, 8 columns wide, has it).
  std::optional<int> flow;
  int line = 0;  // of its card in the card file
};

// One value of a statistics card.
struct StatisticRow {
  int job = 0, pass = 0, station = 0;
  StatisticKind kind = StatisticKind::kMean;
  // The other station of a correlation (its month before, for a lag-one correlation); 0 else.
  int other = 0;
  int month = 0;  // calendar month of the station's value, 1-12
  // The field as punched without its blanks ("0.523", "-0.250", "12.5"); empty when the value
  // was too wide for its field (asterisks), "0" for a blank field (read as zero). Valid during
  // the call only.
  std::string_view value;
  int line = 0;  // of its card in the card file
};

// What the reader tells, in file order: begin, then each job followed by the values of its
// cards, then end.
class RunCardsSink {
 public:
  virtual ~RunCardsSink() = default;
  // Once, before anything else, when the whole card file matches its run.
  virtual void begin(const std::vector<RunJob>& jobs) { (void)jobs; }
  // Once per job of the run, in deck order (jobs that punched nothing too).
  virtual void job(const RunJob& job) { (void)job; }
  // Once per flow of a flow card.
  virtual void flow(const FlowRow& row) = 0;
  // Once per value of a statistics card.
  virtual void statistic(const StatisticRow& row) { (void)row; }
  virtual void end() {}
};

struct DeckRun;

// The run of one deck, to read its card file with.
class RunCards {
 public:
  // Runs the jobs of `deck` in memory as flowsynth runs them, up to where each would start its
  // generation, counting the cards each punches; the generation's cards follow from the
  // schedule's arithmetic. A deck that flowsynth cannot read to its ending job (an unreadable
  // field, the end of the deck) ends the run where flowsynth ends it: its card file then holds
  // the cards punched before, and run_end() says why.
  explicit RunCards(InUnit& deck);
  ~RunCards();
  RunCards(const RunCards&) = delete;
  RunCards& operator=(const RunCards&) = delete;

  const std::vector<RunJob>& jobs() const;
  // flowsynth's diagnostic when the run ends before its ending job; empty otherwise.
  const std::string& run_end() const;

  // Reads `cards` card by card against the run. Without a sink it only checks; with one it
  // calls it for every value as each card is read. Returns false at the first card that is not
  // the one the run punched there (another station or year, a statistics card for a flow card,
  // a card more or fewer than the run's), with one error naming the card and what the run
  // punched there; a field that is not a number is an error too (up to Messages::kMaxErrors of
  // them). A year of 10,000 or more, which the 4 columns of a card show as "****", is known by
  // its place in the file.
  // The sink may have been called for the cards before an error: check first to avoid that.
  bool read(InUnit& cards, RunCardsSink* sink, Messages& msg) const;

 private:
  std::unique_ptr<DeckRun> run_;
  std::string deck_;  // the deck's name, for the messages
};

// Both steps on files: runs the deck, checks the whole card file, then reads it again for
// `sink`, so that nothing reaches the sink unless the whole file matches. On success `msg`
// holds notes: the cards read, and the jobs that the run ended early. Throws FatalError when a
// file cannot be opened or read.
bool read_run_cards(const std::string& deck, const std::string& cards, RunCardsSink& sink,
                    Messages& msg);

}  // namespace flowsynth::readback
