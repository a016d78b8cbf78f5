// The listing and punch of generated flows: the period heading, and for each station of the pass
// its header, the control lines of a long period and one row (and card) per year.
#pragma once

#include <cstdint>
#include <string>

#include "driver/job.h"
#include "records/units.h"

namespace flowsynth {

// A new page, " GENERATED FLOWS FOR PERIOD" with IPER, and " PASS" with IPASS when NPASS >= 2.
void period_heading(Job& J, Units& io);

// Before the generation of a job that punches its flows (IPCHQ > 0) and asks for synthetic
// years of 10,000 or more (NYRG, after LYRPJ when there are projections), one line on standard
// error: the 4 columns of a card's year show those years as "****", and flowsynth-cards
// to-csv --deck reads them back by their place in the file.
void note_punched_years(const Job& J, Units& io);

// The generated flows of the pass: converts the deviates of every slot 1..NSTA to flows, in
// listing order (slot by slot, year by year, month by month), and prints and punches the slots
// new in the pass (s > NSTAPV). Years numbered 0 or less (the warm-up) are neither converted nor
// listed; recorded months kept by a projection (t <= ITLAST) are listed as they stand.
void list_generated_period(Job& J, Units& io);

// The years of one slot in a period: its station number, the year number before the period's
// first year, the year indices of the period, and its flows, flows[t - 1] being Q(t, s).
struct SlotYears {
  int station;
  int IYRB, IYBEG, NYPER;
  const Real* flows;
};

// The year number of the last year of the period (IYEAR as the listing leaves it): IYRB and
// one more for each year IYBEG..NYPER.
int period_end_year(int IYRB, int IYBEG, int NYPER);

// The rounded flows of year iy of the slot and their total, in ival(1..13).
void year_values(const SlotYears& y, int iy, Table1<std::int64_t, 13>& ival);

// The rows (1X,I4,I6,12I8,I10) of the years of the slot numbered above 0 on `report`, and their
// cards (2I4,12I6) on `cards`, each when it is given; with neither, only the rounded flows.
// Leaves in ival those of the last year listed and returns the last year number (IYEAR).
int list_slot_years(const SlotYears& y, Table1<std::int64_t, 13>& ival, OutUnit* report,
                    OutUnit* cards);

// The header of slot s in the listing of a period (when a year of the period is numbered above
// 0) and, for a period of more than 19 years, the control lines of its period statistics, from
// the period's IYRB, NYPER, YRSG and GMEAN and GSD of the slot: the job's own, or those of a
// period computed ahead. Nothing for a slot kept from an earlier pass (s <= NSTAPV).
struct SlotHeading {
  int IYRB, NYPER;
  double YRSG;
  const Table2<Real, 12, MAXSTA>& GMEAN;
  const Table2<Real, 12, MAXSTA>& GSD;
};
void list_slot_heading(const Job& J, int s, const SlotHeading& h, OutUnit& report);

// The rows and cards of every slot of a period written beforehand, in parts each (runs of its
// years, one after the other), each part a run of whole records; and each slot's heading.
struct PeriodRows {
  static constexpr int kParts = 4;
  std::string heading[MAXSTA];
  std::string report[MAXSTA][kParts];
  std::string cards[MAXSTA][kParts];
};

// The conversion in two steps, for a period converted a part at a time: YRSG and the period
// statistics of every slot; then the flows of the listed months t_from..t_to of every slot, in
// slot order (a tandem limit reads the lower slots of the same month).
void generated_period_statistics(Job& J);
void convert_generated_months(Job& J, int t_from, int t_to);

// The two halves of list_generated_period. The conversion of every slot of the pass (its period
// statistics, YRSG, and the flows of its listed months) writes nothing on a unit; the listing
// then prints and punches the converted flows, slot by slot, as the whole listing would. Given
// `rows`, the listing takes each slot's rows and cards from there instead of writing them.
void convert_generated_period(Job& J);
void list_converted_period(Job& J, Units& io, const PeriodRows* rows = nullptr);

}  // namespace flowsynth
