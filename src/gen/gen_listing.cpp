#include "gen/gen_listing.h"

#include <algorithm>
#include <cstdint>

#include "gen/generation.h"
#include "records/fields.h"
#include "records/heading.h"
#include "records/record.h"

namespace flowsynth {
namespace {

const Layout kPeriodTitle("(' GENERATED FLOWS FOR PERIOD',I3)");
const Layout kPassLine("(' PASS',I3)");
const Layout kStationHeader("(/,'  STA  YEAR',12I8,6X,'TOTAL')");
const Layout kControlLine("(' STA',I4,'   MONTH',I3,'   MEAN',F6.3,'   STD DEV',F5.3)");
const Layout kGeneratedRow("(1X,I4,I6,12I8,I10)");
const Layout kFlowPunch("(2I4,12I6)");

}  // namespace

int period_end_year(int IYRB, int IYBEG, int NYPER) { return IYRB + std::max(0, NYPER - IYBEG + 1); }

void year_values(const SlotYears& y, int iy, Table1<std::int64_t, 13>& ival) {
  for (int m = 1; m <= 12; ++m) ival(m) = round_flow(y.flows[month_index(iy, m) - 1]);
  // The year total of the rounded monthly flows. A month without an integer value, or a total
  // beyond the integers, leaves the total without one too (it prints as asterisks).
  std::int64_t total = 0;
  for (int m = 1; m <= 12; ++m) total = add_flow(total, ival(m));
  ival(13) = total;
}

int list_slot_years(const SlotYears& y, Table1<std::int64_t, 13>& ival, OutUnit* report,
                    OutUnit* cards) {
  int year = y.IYRB;
  for (int iy = y.IYBEG; iy <= y.NYPER; ++iy) {
    year += 1;
    if (year <= 0) continue;  // a warm-up year
    year_values(y, iy, ival);
    if (report != nullptr)
      write(*report, kGeneratedRow, y.station, year, each(1, 13, [&](int k) { return ival(k); }));
    if (cards != nullptr)
      write(*cards, kFlowPunch, y.station, year, each(1, 12, [&](int k) { return ival(k); }));
  }
  return year;
}

void period_heading(Job& J, Units& io) {
  page_heading(*io.report, J.STAMP);
  write(*io.report, kPeriodTitle, J.IPER);
  if (J.NPASS >= 2) write(*io.report, kPassLine, J.IPASS);
}

void convert_generated_period(Job& J) {
  // A slot's period statistics are read by its own conversion only.
  set_period_years(J);
  for (int s = 1; s <= J.NSTA; ++s) period_statistics(J, s);
  for (int s = 1; s <= J.NSTA; ++s) {
    // The years listed are those numbered above 0, year iy being number IYRB + iy - IYBEG + 1;
    // their months after ITLAST are converted, all together: the conversion of a month reads
    // no other month of the slot, and of other slots only the lower ones of its tandem group,
    // converted before it.
    const long long listed = std::max<long long>(J.IYBEG, static_cast<long long>(J.IYBEG) - J.IYRB);
    if (listed <= J.NYPER) {
      const int first = std::max(month_index(static_cast<int>(listed), 1), J.ITLAST + 1);
      const int last = month_index(J.NYPER, 12);
      if (first <= last) SlotConversion(J, s).convert_months(J, first, last);
    }
  }
}

void list_slot_heading(const Job& J, int s, OutUnit& report) {
  // Slots kept from an earlier pass are converted (tandem limits and combinations read their
  // flows) but were listed by the pass that generated them.
  if (s <= J.NSTAPV) return;
  if (J.IYRB + J.NYPER > 0)
    write(report, kStationHeader, each(1, 12, [&](int m) { return J.MONTH(m); }));
  if (J.YRSG > 19.0) {
    for (int m = 1; m <= 12; ++m)
      write(report, kControlLine, J.ISTA(s), J.MONTH(m), J.GMEAN(m, s), J.GSD(m, s));
  }
}

void list_converted_period(Job& J, Units& io) {
  for (int s = 1; s <= J.NSTA; ++s) {
    const bool shown = s > J.NSTAPV;
    list_slot_heading(J, s, *io.report);
    const SlotYears years{J.ISTA(s), J.IYRB, J.IYBEG, J.NYPER, J.Q.column(s)};
    J.IYEAR = list_slot_years(years, J.IVAL, shown ? io.report : nullptr,
                              shown && J.IPCHQ > 0 ? io.cards : nullptr);
  }
}

void list_generated_period(Job& J, Units& io) {
  convert_generated_period(J);
  list_converted_period(J, io);
}

}  // namespace flowsynth
