// The listing and punch of generated flows: the period heading, and for each station of the pass
// its header, the control lines of a long period and one row (and card) per year.
#pragma once

#include <cstdint>
#include <vector>

#include "gen/model.h"
#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// A new page, " GENERATED FLOWS FOR PERIOD" with IPER, and " PASS" with IPASS when NPASS >= 2.
void period_heading(Job& J, Units& io);

// Before the generation of a job that punches its flows (IPCHQ > 0) and asks for synthetic
// years of 10,000 or more (NYRG, after LYRPJ when there are projections), one line on standard
// error: the 4 columns of a card's year show those years as "****", and flowsynth-cards
// to-csv --deck reads them back by their place in the file.
void note_punched_years(const Job& J, Units& io);

// The year number of the last year of the period (IYEAR as the listing leaves it): IYRB and
// one more for each year IYBEG..NYPER.
int period_end_year(const PeriodPlace& at);

// What the listing and punch of a period showed of slot s as asterisks (a flow or total too
// wide for its field, or not a number): fields of the rows (`listed`) and of the cards
// (`punched`) with their month columns (bit m - 1 for month position m), and period statistics
// of the control lines with theirs. The station and year fields are not counted.
struct SlotAsterisks {
  int listed = 0, punched = 0, statistics = 0;
  unsigned months = 0, statistics_months = 0;
};
using PeriodAsterisks = Table1<SlotAsterisks, MAXSTA>;

// One line on standard error for each slot of the pass whose generated flows printed as
// asterisks in the period just listed, and one for its period statistics, each once a job
// (NOTED kinds 1 and 2): the station, the month columns, and the statistics of the month that
// produced them.
void note_period_asterisks(Job& J, Units& io, const PeriodAsterisks& seen);

// The listing of the converted flows of every slot 1..NSTA of the pass, slot by slot, on
// `report`, and their punch on `cards` when IPCHQ > 0: for each slot new in the pass
// (s > NSTAPV), its header when a year of the period is numbered above 0, the control lines of
// its period statistics when the period has more than 19 years, and the row (1X,I4,I6,12I8,I10)
// and card (2I4,12I6) of every year numbered above 0. Without `report` the cards alone, without
// `cards` the report alone. The rounded flows of the last year listed stay in IVAL, and what
// printed as asterisks in `seen`. Slots kept from an earlier pass are listed by the pass that
// generated them.
void list_converted_period(const GenerationModel& M, const PeriodPlace& at,
                           const PeriodTables& T, OutUnit* report, OutUnit* cards,
                           PeriodAsterisks& seen);

// The cards of a period kept to be punched later: 14 values to a card (the station, the year
// and the twelve rounded flows), in the order of the punch.
using KeptCards = std::vector<std::int64_t>;

// Punches the cards of `kept` on `cards`, each as list_converted_period punches it, adding to
// `seen` the fields punched as asterisks (by the slot of M whose station the card is for).
void punch_kept_cards(const GenerationModel& M, const KeptCards& kept, OutUnit& cards,
                      PeriodAsterisks& seen);

// Everything of a period after its generation (and, with several passes, after its deviates are
// saved): the conversion of its deviates to flows, the listing and punch on `report` and
// `cards`, and the combination flows; what printed as asterisks in `seen`.
void convert_and_list_period(const GenerationModel& M, const PeriodPlace& at,
                             const PeriodTables& T, OutUnit& report, OutUnit* cards,
                             PeriodAsterisks& seen);

// convert_and_list_period of a period whose period statistics and slots 1..converted are
// converted already (convert_first_slots), up to the listing of slot `listed`: its cards
// punched on `cards` or, when `cards` is null, kept in `kept` (emptied first). The slots after
// `listed` are listed by list_slots_after, from the tables this leaves.
void convert_rest_and_list_period(const GenerationModel& M, const PeriodPlace& at,
                                  const PeriodTables& T, int converted, int listed,
                                  OutUnit& report, OutUnit* cards, KeptCards& kept,
                                  PeriodAsterisks& seen);

// The rest of the listing of convert_rest_and_list_period: slots listed+1..NSTA on `report`,
// their cards punched on `cards` (when IPCHQ > 0 and `cards` is not null).
void list_slots_after(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T,
                      int listed, OutUnit& report, OutUnit* cards, PeriodAsterisks& seen);

}  // namespace flowsynth
