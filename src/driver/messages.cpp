/*
 * Ends jobs on data errors and words the diagnostics about them. The functions that abandon or end
 * a job write their line on the report, then call note, which counts the job and sends one
 * sentence to the diagnostic unit, and last throw JobEnd, so they do not return to their caller.
 * note_job_end only counts and notes. The other functions build pieces of text from the job's
 * tables, or write a diagnostic that ends no job.
 */
#include "driver/messages.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "records/errors.h"
#include "records/record.h"

namespace flowsynth {
namespace {
const Layout kDimension(
    "(/,' DIMENSION EXCEEDED',5X,'NYRS',I4,5X,'NSTA',I3,5X,'NCOMB',I3,5X,'IPASS',I3)");
const Layout kOutOfOrder("(/,' DATA OUT OF ORDER')");
const Layout kYear("(/,' UNACCEPTABLE YEAR',I5)");
const Layout kMonth("(/,' UNACCEPTABLE MONTH',I5)");
const Layout kInconsistent("(' CORRELATION MATRIX INCONSISTENT')");

// "flowsynth: unit 1 (deck.dat), card 58: <why>; job 2 abandoned" on standard error; `card` 0
// names the card last read.
// Every job abandoned or cut short passes here, and is counted for the exit status.
void note(Job& J, Units& io, std::string_view why, const char* ending, int card = 0) {
  // Counted before deck_note, which returns early without a diagnostic unit, so the count does not
  // depend on one. Each call adds one, so a job must come through here only once.
  J.NJCUT += 1;
  deck_note(io, card, std::string(why) + "; job " + std::to_string(J.JOBNO) + " " + ending);
}

std::string fallback(std::string_view why, const std::string& general) {
  return why.empty() ? general : std::string(why);
}
}  // namespace

void dimension_exceeded(Job& J, Units& io, std::string_view why, int card) {
  write(*io.report, kDimension, J.NYRS, J.NSTA, J.NCOMB, J.IPASS);
  note(J, io,
       fallback(why, "DIMENSION EXCEEDED: the job needs more than the tables hold (NYRS " +
                         std::to_string(J.NYRS) + ", NSTA " + std::to_string(J.NSTA) +
                         ", NCOMB " + std::to_string(J.NCOMB) + ", IPASS " +
                         std::to_string(J.IPASS) + ")"),
       "abandoned", card);
  // JobEnd is thrown without any data, so whatever is to be said about the end must be written
  // before this line.
  throw JobEnd{};
}

void data_out_of_order(Job& J, Units& io, std::string_view why, int card) {
  write(*io.report, kOutOfOrder);
  note(J, io, fallback(why, "DATA OUT OF ORDER: the card is not for the station expected"),
       "abandoned", card);
  throw JobEnd{};
}

void unacceptable_year(Job& J, Units& io, int year, std::string_view why, int card) {
  write(*io.report, kYear, year);
  note(J, io, fallback(why, "year " + std::to_string(year) + " lies outside the analysis period"),
       "abandoned", card);
  throw JobEnd{};
}

// There is no general sentence to fall back on here, so the caller has to supply `why`.
void unacceptable_month(Job& J, Units& io, int month, std::string_view why, int card) {
  write(*io.report, kMonth, month);
  note(J, io, why, "abandoned", card);
  throw JobEnd{};
}

// No card is passed, so the diagnostic names the card last read.
void correlation_matrix_inconsistent(Job& J, Units& io) {
  write(*io.report, kInconsistent);
  note(J, io, "the correlation matrices could not be made consistent", "ended");
  throw JobEnd{};
}

// Returns normally and writes nothing on the report; stopping the job is left to the caller.
void note_job_end(Job& J, Units& io, std::string_view why, int card) {
  note(J, io, why, "ended", card);
}

// Without a diagnostic unit nothing is written; without a deck the line simply leaves out the unit
// and card.
void deck_note(Units& io, int card, std::string_view text) {
  if (io.diag == nullptr) return;
  std::string line = "flowsynth: ";
  if (io.deck != nullptr)
    line += "unit " + std::to_string(io.deck->number()) + " (" + io.deck->name() + "), card " +
            std::to_string(card > 0 ? card : io.deck->line_number()) + ": ";
  line += text;
  io.diag->record(line.data(), line.size(), true);
  io.diag->flush();
}

// Slots below KFIRST are answered before the card table is looked at. For station 47 with ICARD1 =
// 58 and NCARDS = 12 the text is "47 (from card 58: 12 cards)".
std::string station_with_cards(const Job& J, int k) {
  const std::string station = std::to_string(J.ISTA(k));
  if (k < J.KFIRST) return station + " (kept from an earlier pass)";
  const int first = J.ICARD1(k), n = J.NCARDS(k);
  if (n == 1) return station + " (card " + std::to_string(first) + ": 1 card)";
  return station + " (from card " + std::to_string(first) + ": " + std::to_string(n) + " cards)";
}

// Bit m - 1 of `months` stands for month position m. Bits 1 and 2 set, with MONTH(2) = 11, give
// "the 2nd month, November and 1 more month".
std::string month_columns(const Job& J, unsigned months) {
  int first = 0, n = 0;
  for (int m = 1; m <= 12; ++m) {
    if ((months >> (m - 1) & 1U) == 0) continue;
    if (first == 0) first = m;
    ++n;
  }
  if (first == 0) return "no month";
  std::string s = nth_month(J, first);
  if (n > 1) s += " and " + count_of(n - 1, "more month", "more months");
  return s;
}

// Six significant digits: 0.123456789 is shown as 0.123457. The exponent form keeps very large and
// very small values well within the buffer.
std::string shown_value(double v) {
  if (std::isnan(v)) return "nan";  // whatever its sign bit
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

std::string log_statistics(const Job& J, int m, int s) {
  std::string text = "a mean of " + shown_value(J.XMEAN(m, s)) + ", a standard deviation of " +
                     shown_value(J.STDDEV(m, s)) + " and a skew of " + shown_value(J.SKEW(m, s)) +
                     " in log units";
  // A KEXTND outside 1..MAXSTA names no source station; the test also keeps it from being used as
  // an index into ISTA.
  const int k = J.KEXTND(m, s);
  if (k >= 1 && k <= MAXSTA)
    text += ", extended from station " + std::to_string(J.ISTA(k)) + " on " +
            count_of(J.NCONC(m, s), "concurrent year", "concurrent years");
  return text;
}

// Combinations take the slots after the stations: with NSTA = 3, slot 4 is combination 1.
std::string slot_subject(const Job& J, int s) {
  if (s > J.NSTA) return "combination " + std::to_string(s - J.NSTA);
  return "station " + std::to_string(J.ISTA(s));
}

// Names an output unit where deck_note names the deck and card, and leaves the count of ended jobs
// alone.
void note_asterisks(Units& io, const OutUnit& unit, std::string_view section,
                    std::string_view subject, std::string_view text) {
  if (io.diag == nullptr) return;
  std::string line = "flowsynth: ";
  line += unit.number() == 0 ? unit.name()
                             : "unit " + std::to_string(unit.number()) + " (" + unit.name() + ")";
  line += ", ";
  line += section;
  line += ", ";
  line += subject;
  line += ": ";
  line += text;
  io.diag->record(line.data(), line.size(), true);
  io.diag->flush();
}

// Gathers the bits of one month series out of `places` into the mask month_columns reads. With
// first = 2 and step = 3, month 1 is bit 2, month 2 is bit 5 and month 12 is bit 35.
unsigned month_bits(std::uint64_t places, int first, int step) {
  unsigned months = 0;
  for (int m = 1; m <= 12; ++m) {
    const int place = first + (m - 1) * step;
    // Shifting a 64-bit value by 64 or more is undefined, so places from 64 on count as not set.
    if (place < 64 && (places >> place & 1U) != 0) months |= 1U << (m - 1);
  }
  return months;
}

// `m` is a position in the analysis year and must be 1 to 12, as it indexes the ordinals
// unchecked. With IMNTH = 9, position 1 gives "the 1st month, October"; a MONTH entry outside
// 1..12 leaves the name off.
std::string nth_month(const Job& J, int m) {
  static constexpr const char* kNames[12] = {"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  static constexpr const char* kOrdinals[12] = {"1st", "2nd", "3rd",  "4th",  "5th",  "6th",
                                                "7th", "8th", "9th", "10th", "11th", "12th"};
  const int c = J.MONTH(m);
  std::string s = std::string("the ") + kOrdinals[m - 1] + " month";
  if (c >= 1 && c <= 12) s += std::string(", ") + kNames[c - 1];
  return s;
}

// Only exactly 1 takes the singular, so 0 gives "0 stations".
std::string count_of(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace flowsynth
