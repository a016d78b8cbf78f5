// Conversion of a CSV table of monthly flows into the flow cards of a flowsynth deck.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "csvcards/decimal.h"
#include "csvcards/messages.h"
#include "records/units.h"

namespace flowsynth::csvcards {

// What a deck can hold.
inline constexpr int kMaxStations = 5;
inline constexpr int kMaxYears = 100;
inline constexpr int kMaxPasses = 20;  // a job's passes, each adding stations to its slots

// The four columns of the table, in the order of ToCardsOptions::columns.
inline constexpr const char* kColumnKeys[4] = {"station", "year", "month", "flow"};
inline constexpr const char* kColumnNames[4] = {"station_id", "year", "month", "flow"};

struct ToCardsOptions {
  int opening_month = 1;                     // calendar month that opens the analysis year, 1-12
  Decimal scale{1, 0};                       // card units per CSV unit, positive
  std::string scale_text = "1";              // as the user wrote it, for messages
  std::vector<StationNumber> stations;       // numbers given by the user; ids and numbers unique
  std::optional<int> first_year, last_year;  // analysis years kept (card years)
  bool negative_as_missing = false;          // write a flow of -1 or less as a missing month
  char delimiter = ',';                      // between the fields of a line; not a quote
  // The header's names of the station, year, month and flow columns (compared without regard
  // to case), and which of them the user gave (--columns).
  std::array<std::string, 4> columns = {kColumnNames[0], kColumnNames[1], kColumnNames[2],
                                        kColumnNames[3]};
  std::array<bool, 4> renamed{};
};

// One month of a flow card: absent from the table (line 0), missing, or a recorded flow in whole
// card units.
struct CardMonth {
  int line = 0;  // of its row in the CSV file
  bool missing = false;
  std::int64_t whole = 0;
};
using CardMonths = std::array<CardMonth, 12>;  // by month position of the analysis year

// A station of the table: its identifier in the file, its card station number, how the number
// was chosen, and its months by card year.
struct TableStation {
  std::string id;
  std::map<int, CardMonths> years;
  int number = 0;
  const char* how = "";
};

// The flow table of a CSV file as the flow cards hold it: the stations in the order of their
// first row, and the analysis years of the rows kept.
struct FlowTable {
  std::vector<TableStation> stations;
  int first_year = 0, last_year = 0;
};

// Reads and numbers the stations of a CSV table as csv_to_cards does, holding up to
// `max_stations` stations (a station beyond them is an error); with `only`, the rows of the
// stations it holds alone, the others left out unread. Returns false with the errors in `msg`;
// on success `msg` holds the notes of csv_to_cards.
bool read_flow_table(InUnit& csv, const ToCardsOptions& opt, int max_stations,
                     const std::set<std::string>* only, FlowTable* table, Messages& msg);

// Writes the flow cards of the stations `stations` (indices into table.stations), each
// station's years ascending, then the end card.
void write_flow_cards(const FlowTable& table, const std::vector<int>& stations, OutUnit& cards);

// Reads the CSV table held by `csv` (a header naming the columns station_id, year, month and
// flow, or the names of `columns`, in any order; fields between `delimiter`s; one row per
// station and calendar month; an empty flow, "NA" or "NaN" for a missing month)
// and writes to `cards` one flow card per station and analysis year, in the form in which
// flowsynth punches flow cards: the flows at the scale rounded to whole units (a half away from
// zero), missing months as -1; then the end card. Stations come in
// the order of their first row (flowsynth gives them its slots in that order), each station's
// years ascending. Months of a card that the table does not have are missing.
//
// Returns false when the table has errors; `cards` is then untouched and `msg` holds one line
// per error. On success `msg` holds the notes: the station numbers and the period written, and
// a warning for a first or last analysis year that has months missing at every station (which
// flowsynth would fill by reconstitution), with the --first-year or --last-year leaving it out.
bool csv_to_cards(InUnit& csv, const ToCardsOptions& opt, OutUnit& cards, Messages& msg);

}  // namespace flowsynth::csvcards
