#include "gen/gen_listing.h"

#include <algorithm>
#include <cstdint>

#include "gen/generation.h"
#include "records/fields.h"
#include "records/heading.h"
#include "records/record.h"
#include "stats/volumes.h"

namespace flowsynth {
namespace {

const Layout kPeriodTitle("(' GENERATED FLOWS FOR PERIOD',I3)");
const Layout kPassLine("(' PASS',I3)");
const Layout kStationHeader("(/,'  STA  YEAR',12I8,6X,'TOTAL')");
const Layout kControlLine("(' STA',I4,'   MONTH',I3,'   MEAN',F6.3,'   STD DEV',F5.3)");
const Layout kGeneratedRow("(1X,I4,I6,12I8,I10)");
const Layout kFlowPunch("(2I4,12I6)");

// The rounded flows of year iy of the series q (q[t - 1] is Q(t, s)) and their total, in
// ival(1..13).
void year_values(const Real* q, int iy, Table1<std::int64_t, 13>& ival) {
  for (int m = 1; m <= 12; ++m) ival(m) = round_flow(q[month_index(iy, m) - 1]);
  // The year total of the rounded monthly flows. A month without an integer value, or a total
  // beyond the integers, leaves the total without one too (it prints as asterisks).
  std::int64_t total = 0;
  for (int m = 1; m <= 12; ++m) total = add_flow(total, ival(m));
  ival(13) = total;
}

// The header of slot s and, for a period of more than 19 years, the control lines of its
// period statistics.
void list_slot_heading(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T,
                       int s, OutUnit& report) {
  if (at.IYRB + at.NYPER > 0)
    write(report, kStationHeader, each(1, 12, [&](int m) { return M.MONTH(m); }));
  if (T.YRSG > 19.0) {
    for (int m = 1; m <= 12; ++m)
      write(report, kControlLine, M.ISTA(s), M.MONTH(m), T.GMEAN(m, s), T.GSD(m, s));
  }
}

}  // namespace

int period_end_year(const PeriodPlace& at) {
  return at.IYRB + std::max(0, at.NYPER - at.IYBEG + 1);
}

void period_heading(Job& J, Units& io) {
  page_heading(*io.report, J.STAMP);
  write(*io.report, kPeriodTitle, J.IPER);
  if (J.NPASS >= 2) write(*io.report, kPassLine, J.IPASS);
}

void list_converted_period(const GenerationModel& M, const PeriodPlace& at,
                           const PeriodTables& T, OutUnit& report, OutUnit* cards) {
  for (int s = M.NSTAPV + 1; s <= M.NSTA; ++s) {
    list_slot_heading(M, at, T, s, report);
    const Real* q = T.Q.column(s);
    int year = at.IYRB;
    for (int iy = at.IYBEG; iy <= at.NYPER; ++iy) {
      year += 1;
      if (year <= 0) continue;  // a warm-up year
      year_values(q, iy, T.IVAL);
      write(report, kGeneratedRow, M.ISTA(s), year, each(1, 13, [&](int k) { return T.IVAL(k); }));
      if (M.IPCHQ > 0 && cards != nullptr)
        write(*cards, kFlowPunch, M.ISTA(s), year, each(1, 12, [&](int k) { return T.IVAL(k); }));
    }
  }
}

bool volume_table_follows(const GenerationModel& M, const PeriodPlace& at) {
  return M.NYMXG > 0 && at.IPER > 0 && at.NYPER >= M.NYMXG;
}

void convert_and_list_period(const GenerationModel& M, const PeriodPlace& at,
                           const PeriodTables& T, OutUnit& report, OutUnit* cards) {
  convert_generated_period(M, at, T);
  list_converted_period(M, at, T, report, cards);
  combination_flows(M, at, T);
  // A generation period occupies the year indices 1..NYPER of the flow table.
  if (volume_table_follows(M, at))
    scan_complete_series(T.Q, 1, at.NYPER, M.KFIRST, M.NSTA + M.NCOMB, T.VOL, T.AVMO);
}

}  // namespace flowsynth
