// Conversion of the flow cards that flowsynth punches back into a CSV table of monthly flows.
#pragma once

#include <string>
#include <vector>

#include "csvcards/messages.h"
#include "records/units.h"

namespace flowsynth::csvcards {

struct ToCsvOptions {
  int opening_month = 1;                // calendar month that opens the analysis year, 1-12
  std::vector<StationNumber> stations;  // identifiers to write for station numbers
};

// Reads the punched flow cards held by `cards` (the recorded and reconstituted flows and the
// generated flows, layout (2I4,12I6), and the cards that `to-cards` writes in the same form)
// and writes to `csv` the table station_id,year,month,flow: for each card in file order its
// twelve months, with the calendar months of the analysis year opening in `opening_month`, the
// station's identifier (its number unless `stations` names it) and the flows as punched, in
// card units. A flow of -1 or less, which a flow card holds as a missing month, is written as
// an empty flow.
//
// A card with a decimal point among its flows is a statistics card and is skipped; so are blank
// cards and end cards (station 0 or less). A flow field of asterisks (a flow too wide when it
// was punched), a field that is not a whole number, a card shorter than 80 columns and a second
// card for a station and year are errors.
//
// Returns false when the file has errors or holds no flow card; `csv` is then untouched and
// `msg` holds one line per error. On success `msg` holds the notes.
bool cards_to_csv(InUnit& cards, const ToCsvOptions& opt, std::string* csv, Messages& msg);

}  // namespace flowsynth::csvcards
