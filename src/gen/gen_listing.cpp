#include "gen/gen_listing.h"

#include <algorithm>
#include <cstdint>
#include <string>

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

void note_punched_years(const Job& J, Units& io) {
  constexpr long long kFirstYearTooWide = 10000;  // the first year that I4 cannot show
  if (io.diag == nullptr || J.IPCHQ <= 0 || (J.NPASS >= 2 && J.NPROJ > 0)) return;
  const long long last = (J.NPROJ > 0 ? static_cast<long long>(J.LYRPJ) : 0) + std::max(J.NYRG, 0);
  if (last < kFirstYearTooWide) return;
  const OutUnit& cards = *io.cards;
  const std::string line =
      "flowsynth: " +
      (cards.number() > 0 ? "unit " + std::to_string(cards.number()) + " (" + cards.name() + ")"
                          : cards.name()) +
      ": job " + std::to_string(J.JOBNO) + " punches synthetic years up to " +
      std::to_string(last) +
      ": the 4 columns of a flow card's year show the years from 10,000 on as ****; "
      "flowsynth-cards to-csv --deck reads them back by their place in the file";
  io.diag->record(line.data(), line.size(), true);
  io.diag->flush();
}

void period_heading(Job& J, Units& io) {
  page_heading(*io.report, J.STAMP);
  write(*io.report, kPeriodTitle, J.IPER);
  if (J.NPASS >= 2) write(*io.report, kPassLine, J.IPASS);
}

void generated_period_statistics(Job& J) {
  set_period_years(J);
  for (int s = 1; s <= J.NSTA; ++s) period_statistics(J, s);
}

void convert_generated_months(Job& J, int t_from, int t_to) {
  for (int s = 1; s <= J.NSTA; ++s) {
    // The years listed are those numbered above 0, year iy being number IYRB + iy - IYBEG + 1;
    // their months after ITLAST are converted, all together: the conversion of a month reads
    // no other month of the slot, and of other slots only the lower ones of its tandem group,
    // converted before it.
    const long long listed = std::max<long long>(J.IYBEG, static_cast<long long>(J.IYBEG) - J.IYRB);
    if (listed <= J.NYPER) {
      const int first = std::max({month_index(static_cast<int>(listed), 1), J.ITLAST + 1, t_from});
      const int last = std::min(month_index(J.NYPER, 12), t_to);
      if (first <= last) SlotConversion(J, s).convert_months(J, first, last);
    }
  }
}

void convert_generated_period(Job& J) {
  // A slot's period statistics are read by its own conversion only.
  generated_period_statistics(J);
  convert_generated_months(J, 1, MAXMOS);
}

void list_slot_heading(const Job& J, int s, const SlotHeading& h, OutUnit& report) {
  // Slots kept from an earlier pass are converted (tandem limits and combinations read their
  // flows) but were listed by the pass that generated them.
  if (s <= J.NSTAPV) return;
  if (h.IYRB + h.NYPER > 0)
    write(report, kStationHeader, each(1, 12, [&](int m) { return J.MONTH(m); }));
  if (h.YRSG > 19.0) {
    for (int m = 1; m <= 12; ++m)
      write(report, kControlLine, J.ISTA(s), J.MONTH(m), h.GMEAN(m, s), h.GSD(m, s));
  }
}

void list_converted_period(Job& J, Units& io, const PeriodRows* rows) {
  for (int s = 1; s <= J.NSTA; ++s) {
    const bool shown = s > J.NSTAPV;
    if (rows == nullptr)
      list_slot_heading(J, s, SlotHeading{J.IYRB, J.NYPER, J.YRSG, J.GMEAN, J.GSD}, *io.report);
    else
      io.report->records(rows->heading[s - 1]);
    const SlotYears years{J.ISTA(s), J.IYRB, J.IYBEG, J.NYPER, J.Q.column(s)};
    if (rows == nullptr) {
      J.IYEAR = list_slot_years(years, J.IVAL, shown ? io.report : nullptr,
                                shown && J.IPCHQ > 0 ? io.cards : nullptr);
      continue;
    }
    // The rows written already: the records as they stand; the year number and, after the
    // last slot, the rounded flows of the last year listed, as the listing leaves them.
    for (const std::string& part : rows->report[s - 1]) io.report->records(part);
    if (J.IPCHQ > 0)
      for (const std::string& part : rows->cards[s - 1]) io.cards->records(part);
    J.IYEAR = period_end_year(J.IYRB, J.IYBEG, J.NYPER);
    if (s == J.NSTA && J.IYEAR > 0 && J.IYBEG <= J.NYPER) year_values(years, J.NYPER, J.IVAL);
  }
}

void list_generated_period(Job& J, Units& io) {
  convert_generated_period(J);
  list_converted_period(J, io);
}

}  // namespace flowsynth
