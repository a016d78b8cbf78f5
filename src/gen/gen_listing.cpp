#include "gen/gen_listing.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "gen/generation.h"
#include "job/messages.h"
#include "records/fields.h"
#include "records/heading.h"
#include "records/notes.h"
#include "records/record.h"

namespace flowsynth {
namespace {

const Layout kPeriodTitle("(' GENERATED FLOWS FOR PERIOD',I3)");
const Layout kPassLine("(' PASS',I3)");
const Layout kStationHeader("(/,'  STA  YEAR',12I8,6X,'TOTAL')");
const Layout kControlLine("(' STA',I4,'   MONTH',I3,'   MEAN',F6.3,'   STD DEV',F5.3)");
const Layout kGeneratedRow("(1X,I4,I6,12I8,I10)");
const Layout kFlowPunch("(2I4,12I6)");

// The rounded flows of year iy of the series q (q[t - 1] is Q(t, s)) and their total, in
// ival[0..12].
void year_values(const Real* q, int iy, std::int64_t* ival) {
  const Real* const year = q + month_index(iy, 1) - 1;
  // Flows plus 0.5 within the 32-bit integers, as nearly all are, truncate alike in 32 and 64
  // bits, and twelve of them sum without overflow: the year is rounded and summed in one sweep.
  double r[12];
  bool small = true;
  for (int m = 0; m < 12; ++m) {
    r[m] = static_cast<double>(year[m]) + 0.5;
    small &= (r[m] > -2147483648.0) & (r[m] < 2147483648.0);
  }
  if (small) [[likely]] {
    std::int64_t total = 0;
    for (int m = 0; m < 12; ++m) total += ival[m] = static_cast<std::int32_t>(r[m]);
    ival[12] = total;
    return;
  }
  for (int m = 0; m < 12; ++m) ival[m] = round_flow(year[m]);
  // The year total of the rounded monthly flows. A month without an integer value, or a total
  // beyond the integers, leaves the total without one too (it prints as asterisks).
  std::int64_t total = 0;
  for (int m = 0; m < 12; ++m) total = add_flow(total, ival[m]);
  ival[12] = total;
}

// The places of a row's or card's flows in its write (the station and year before them), and of
// the statistics of a control line.
constexpr std::uint64_t kFlowPlaces = 0xfffULL << 2;
constexpr std::uint64_t kTotalPlace = 1ULL << 14;
constexpr std::uint64_t kStatisticPlaces = 0x3ULL << 2;

// Adds the flows (and the total) of one row or card written as asterisks, at `places`.
void count_flows(std::uint64_t places, int& fields, unsigned& months) {
  fields += std::popcount(places & (kFlowPlaces | kTotalPlace));
  months |= month_bits(places, 2);
}

// The header of slot s and, for a period of more than 19 years, the control lines of its
// period statistics.
void list_slot_heading(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T,
                       int s, OutUnit& report, SlotAsterisks& seen) {
  if (at.IYRB + at.NYPER > 0)
    write(report, kStationHeader, each(1, 12, [&](int m) { return M.MONTH(m); }));
  if (T.YRSG > 19.0) {
    AsteriskWatch watch(&report);
    for (int m = 1; m <= 12; ++m) {
      write(report, kControlLine, M.ISTA(s), M.MONTH(m), T.GMEAN(m, s), T.GSD(m, s));
      const std::uint64_t places = watch.take() & kStatisticPlaces;
      seen.statistics += std::popcount(places);
      if (places != 0) seen.statistics_months |= 1U << (m - 1);
    }
  }
}

// The listing of list_converted_period for slots first..last, its cards punched on `cards`, or
// kept in `kept`, or neither.
void list_period(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T,
                 int first, int last, OutUnit* report, OutUnit* cards, KeptCards* kept,
                 PeriodAsterisks& seen) {
  const bool punched = M.IPCHQ > 0 && (cards != nullptr || kept != nullptr);
  if (report == nullptr && !punched) return;
  // The rows and the cards written as asterisks; report and cards on one unit (the console) are
  // watched as one, a row and its card told apart by taking the places after each.
  AsteriskWatch on_report(report);
  AsteriskWatch on_cards(cards != report ? cards : nullptr);
  AsteriskWatch& card_watch = cards != nullptr && cards == report ? on_report : on_cards;
  for (int s = std::max(first, M.NSTAPV + 1); s <= std::min(last, M.NSTA); ++s) {
    SlotAsterisks& slot = seen(s);
    if (report != nullptr) list_slot_heading(M, at, T, s, *report, slot);
    const Real* q = T.Q.column(s);
    check_index(month_index(at.IYBEG, 1), MAXMOS);
    if (at.NYPER >= at.IYBEG) check_index(month_index(at.NYPER, 12), MAXMOS);
    // The values of a row: the station, the year, the twelve rounded flows and their total; a
    // card takes all but the total.
    std::int64_t row[15];
    row[0] = M.ISTA(s);
    row[1] = 0;  // no year listed yet
    int year = at.IYRB;
    for (int iy = at.IYBEG; iy <= at.NYPER; ++iy) {
      year += 1;
      if (year <= 0) continue;  // a warm-up year
      row[1] = year;
      year_values(q, iy, row + 2);
      if (report != nullptr) {
        write_integers(*report, kGeneratedRow, row, 15);
        if (const std::uint64_t places = on_report.take(); places != 0) [[unlikely]]
          count_flows(places, slot.listed, slot.months);
      }
      if (punched) {
        if (cards != nullptr) {
          write_integers(*cards, kFlowPunch, row, 14);
          if (const std::uint64_t places = card_watch.take(); places != 0) [[unlikely]]
            count_flows(places, slot.punched, slot.months);
        } else {
          kept->insert(kept->end(), row, row + 14);
        }
      }
    }
    if (row[1] > 0)
      for (int k = 1; k <= 13; ++k) T.IVAL(k) = row[k + 1];  // as the last year listed leaves it
  }
}

}  // namespace

int period_end_year(const PeriodPlace& at) {
  return at.IYRB + std::max(0, at.NYPER - at.IYBEG + 1);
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

void list_converted_period(const GenerationModel& M, const PeriodPlace& at,
                           const PeriodTables& T, OutUnit* report, OutUnit* cards,
                           PeriodAsterisks& seen) {
  list_period(M, at, T, 1, M.NSTA, report, cards, nullptr, seen);
}

void punch_kept_cards(const GenerationModel& M, const KeptCards& kept, OutUnit& cards,
                      PeriodAsterisks& seen) {
  AsteriskWatch watch(&cards);
  for (std::size_t i = 0; i + 14 <= kept.size(); i += 14) {
    write_integers(cards, kFlowPunch, kept.data() + i, 14);
    const std::uint64_t places = watch.take();
    if (places == 0) [[likely]] continue;
    for (int s = M.NSTAPV + 1; s <= M.NSTA; ++s) {
      if (M.ISTA(s) != kept[i]) continue;
      count_flows(places, seen(s).punched, seen(s).months);
      break;
    }
  }
}

void note_period_asterisks(Job& J, Units& io, const PeriodAsterisks& seen) {
  std::string section;
  for (int s = J.NSTAPV + 1; s <= J.NSTA; ++s) {
    const SlotAsterisks& slot = seen(s);
    const bool flows =
        (slot.listed > 0 || slot.punched > 0) && first_time_noted(J, 1, s);
    const bool statistics = slot.statistics > 0 && first_time_noted(J, 2, s);
    if (!flows && !statistics) continue;
    if (section.empty()) {
      section = "GENERATED FLOWS FOR PERIOD " + std::to_string(J.IPER);
      if (J.NPASS >= 2) section += ", PASS " + std::to_string(J.IPASS);
    }
    if (flows) {
      note_asterisks(io, *io.report, section, slot_subject(J, s),
                     unshowable_flows(J, s, slot.months, slot.listed, slot.punched) +
                         "; later periods are not named again; these figures are not usable");
    }
    if (statistics) {
      const int m = std::countr_zero(slot.statistics_months) + 1;
      note_asterisks(io, *io.report, section, slot_subject(J, s),
                     count_of(slot.statistics, "period statistic", "period statistics") +
                         " of " + month_columns(J, slot.statistics_months) +
                         " print as asterisks (too wide for the field, or not a number): the "
                         "period's deviates of " + nth_month(J, m) + " have a mean of " +
                         shown_value(J.GMEAN(m, s)) + " and a standard deviation of " +
                         shown_value(J.GSD(m, s)) + "; the month's logarithms have " +
                         log_statistics(J, m, s) +
                         "; later periods are not named again; these figures are not usable");
    }
  }
}

void convert_and_list_period(const GenerationModel& M, const PeriodPlace& at,
                             const PeriodTables& T, OutUnit& report, OutUnit* cards,
                             PeriodAsterisks& seen) {
  convert_generated_period(M, at, T);
  list_converted_period(M, at, T, &report, cards, seen);
  combination_flows(M, at, T);
}

void convert_rest_and_list_period(const GenerationModel& M, const PeriodPlace& at,
                                  const PeriodTables& T, int converted, int listed,
                                  OutUnit& report, OutUnit* cards, KeptCards& kept,
                                  PeriodAsterisks& seen) {
  convert_slots_after(M, at, T, converted);
  if (cards == nullptr) kept.clear();
  list_period(M, at, T, 1, listed, &report, cards, cards == nullptr ? &kept : nullptr, seen);
  combination_flows(M, at, T);
}

void list_slots_after(const GenerationModel& M, const PeriodPlace& at, const PeriodTables& T,
                      int listed, OutUnit& report, OutUnit* cards, PeriodAsterisks& seen) {
  list_period(M, at, T, std::max(listed, 0) + 1, M.NSTA, &report, cards, nullptr, seen);
}

}  // namespace flowsynth
