// Conversion of the flow cards that flowsynth punches back into CSV tables of monthly flows:
// the cards alone, as station, year, month and flow; or a run's card file read against its deck,
// every flow labelled with its job, pass, kind, period, year and month, and the statistics as a
// table of their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "csvcards/decimal.h"
#include "csvcards/messages.h"
#include "readback/run_cards.h"
#include "records/units.h"

namespace flowsynth::csvcards {

using readback::FlowKind;
using readback::FlowRow;
using readback::RunCardsSink;
using readback::RunJob;
using readback::StatisticRow;

struct ToCsvOptions {
  int opening_month = 1;                // calendar month that opens the analysis year, 1-12
  std::vector<StationNumber> stations;  // identifiers to write for station numbers
  // Card units per CSV unit, as to-cards takes it: each flow is written as flow / scale
  // (unscaled in decimal.h), so that a round trip gives back the user's units.
  Decimal scale{1, 0};
};

// Reads the punched flow cards held by `cards` (the recorded and reconstituted flows and the
// generated flows, layout (2I4,12I6), and the cards that `to-cards` writes in the same form)
// and writes to `csv` the table station_id,year,month,flow: for each card in file order its
// twelve months, with the calendar months of the analysis year opening in `opening_month`, the
// station's identifier (its number unless `stations` names it) and the flows as punched, at the
// scale. A flow of -1 or less, which a flow card holds as a missing month, is written as an
// empty flow.
//
// A card with a decimal point among its flows is a statistics card and is skipped; so are blank
// cards and end cards (station 0 or less). A flow field of asterisks (a flow too wide when it
// was punched), a field that is not a whole number and a card shorter than 80 columns are
// errors. A second card for a station and year, or a year of asterisks (10,000 or more), means
// generated flows: the conversion stops there and says to read the file with its deck.
//
// Returns false when the file has errors or holds no flow card; `csv` is then untouched and
// `msg` holds one line per error. On success `msg` holds the notes.
bool cards_to_csv(InUnit& cards, const ToCsvOptions& opt, std::string* csv, Messages& msg);

// The tables of a run's card file, written as the reader (run_cards.h) tells its values:
// to `flows`
//   job,pass,station_id,kind,period,year,month,flow
//   1,1,102,recorded,,1921,10,134           (the completed record: calendar year and month)
//   1,1,104,reconstituted,,1921,10,12       (a month missing in the deck)
//   1,1,102,generated,1,1,10,97             (period 1, synthetic year 1, October)
// with the flows at the scale, empty where a flow did not fit its card; and, when
// `open_statistics` is given, to the unit it opens once the card file has matched
//   job,pass,station_id,statistic,other_station_id,month,value
//   1,1,102,lag_one_correlation,102,10,0.523
//   1,1,102,mean,,10,2.017
// with the values as punched (in card units), empty where one did not fit its field. The notes
// of what was written empty go to `msg` at the end.
class RunTables : public RunCardsSink {
 public:
  using Opener = std::function<std::unique_ptr<OutUnit>()>;
  RunTables(const ToCsvOptions& opt, OutUnit& flows, Opener open_statistics, Messages& msg);
  ~RunTables() override;

  void begin(const std::vector<RunJob>& jobs) override;
  void flow(const FlowRow& row) override;
  void statistic(const StatisticRow& row) override;
  void end() override;

 private:
  void new_prefix(const FlowRow& row);
  void new_year(int year);
  std::string prefix() const;

  const ToCsvOptions& opt_;
  OutUnit& flows_;
  Opener open_statistics_;
  std::unique_ptr<OutUnit> statistics_;
  Messages& msg_;
  std::vector<std::string> ids_;  // the CSV field of each station number 0-999
  // The fields before the month of the last flow written, and what they were made from: the
  // head (job, pass, station, kind, period) and the year after it.
  static constexpr std::size_t kPrefixMax = 96;  // of the head; a longer one is never copied
  std::string head_;
  char prefix_[kPrefixMax + 32] = {};
  std::size_t prefix_size_ = 0;
  int job_ = -1, pass_ = -1, station_ = -1, period_ = -1, year_ = -1;
  FlowKind kind_ = FlowKind::kRecorded;
  long flows_too_wide_ = 0, statistics_too_wide_ = 0;
};

}  // namespace flowsynth::csvcards
