// The lines on standard error about a deck and its report that do not end the job: a card the
// run takes otherwise than the user may think, values that print as asterisks.
#pragma once

#include <string_view>

#include "records/units.h"

namespace flowsynth {

// "flowsynth: unit 1 (basin.dat), card 9: <text>"; `card` 0 names the card last read. Nothing
// without a unit for standard error.
void deck_note(Units& io, int card, std::string_view text);

// One line on standard error for values of a station that print as asterisks in a section of a
// unit (too wide for their fields, or not finite), so that the user knows the figures are not
// usable: "flowsynth: unit 3 (basin.rpt), RECORDED AND RECONSTITUTED FLOWS, station 103: <text>";
// `subject` is "station 103" or "combination 1".
void note_asterisks(Units& io, const OutUnit& unit, std::string_view section,
                    std::string_view subject, std::string_view text);


}  // namespace flowsynth
