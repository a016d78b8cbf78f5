/*
 * Ends a job early by throwing a JobEnd, and builds the sentences that a job's diagnostics are
 * made of. The functions that end a job all go through one local helper, which fills the exception
 * and throws it, so control leaves the stage at once. The others mostly return text pieced
 * together from one another: the account of unshowable flows, for instance, draws on the month
 * names, the counts and the logarithm statistics. They read the job tables as they stand at the
 * call. Only the NOTED list is written here, to keep a station from being named repeatedly.
 */
#include "job/messages.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <string>

namespace flowsynth {
namespace {

[[noreturn]] void end(JobEnd::Report report, std::string why, int card, bool abandoned,
                      int a = 0, int b = 0, int c = 0, int d = 0) {
  JobEnd e;
  e.report = report;
  e.values[0] = a;
  e.values[1] = b;
  e.values[2] = c;
  e.values[3] = d;
  e.why = std::move(why);
  e.card = card;
  e.abandoned = abandoned;
  throw e;
}

// Makes an owned string in either case, because the view may point to text that is gone once the
// throw unwinds the caller.
std::string fallback(std::string_view why, const std::string& general) {
  return why.empty() ? general : std::string(why);
}

}  // namespace

void dimension_exceeded(const Job& J, std::string_view why, int card) {
  // The four counts are copied into the exception in the order of the report line, since J may
  // have changed by the time that line is written.
  end(JobEnd::Report::kDimensionExceeded,
      fallback(why, "DIMENSION EXCEEDED: the job needs more than the tables hold (NYRS " +
                        std::to_string(J.NYRS) + ", NSTA " + std::to_string(J.NSTA) +
                        ", NCOMB " + std::to_string(J.NCOMB) + ", IPASS " +
                        std::to_string(J.IPASS) + ")"),
      card, true, J.NYRS, J.NSTA, J.NCOMB, J.IPASS);
}

void data_out_of_order(std::string_view why, int card) {
  end(JobEnd::Report::kDataOutOfOrder,
      fallback(why, "DATA OUT OF ORDER: the card is not for the station expected"), card, true);
}

void unacceptable_year(int year, std::string_view why, int card) {
  end(JobEnd::Report::kUnacceptableYear,
      fallback(why, "year " + std::to_string(year) + " lies outside the analysis period"), card,
      true, year);
}

void unacceptable_month(int month, std::string_view why, int card) {
  end(JobEnd::Report::kUnacceptableMonth, std::string(why), card, true, month);
}

void correlation_matrix_inconsistent() {
  // Unlike the data errors above, this ending has a report line but is not marked abandoned.
  end(JobEnd::Report::kCorrelationMatrixInconsistent,
      "the correlation matrices could not be made consistent", 0, false);
}

void job_cut_short(std::string_view why, int card) {
  end(JobEnd::Report::kNone, std::string(why), card, false);
}

std::string station_with_cards(const Job& J, int k) {
  const std::string station = std::to_string(J.ISTA(k));
  // Must come before the card tables are read: they describe the cards of this pass, and a kept
  // slot has none in it.
  if (k < J.KFIRST) return station + " (kept from an earlier pass)";
  const int first = J.ICARD1(k), n = J.NCARDS(k);
  if (n == 1) return station + " (card " + std::to_string(first) + ": 1 card)";
  return station + " (from card " + std::to_string(first) + ": " + std::to_string(n) + " cards)";
}

std::string month_columns(const Job& J, unsigned months) {
  int first = 0, n = 0;
  for (int m = 1; m <= 12; ++m) {
    // The shift binds tighter than the mask, so bit m - 1 is tested. For months = 5 (bits 0 and
    // 2), first is 1 and n is 2, giving "... and 1 more month".
    if ((months >> (m - 1) & 1U) == 0) continue;
    if (first == 0) first = m;
    ++n;
  }
  if (first == 0) return "no month";
  std::string s = nth_month(J, first);
  if (n > 1) s += " and " + count_of(n - 1, "more month", "more months");
  return s;
}

std::string shown_value(double v) {
  if (std::isnan(v)) return "nan";  // whatever its sign bit
  // As printf's %.6g writes it, but by the C++ library's exact conversion, whatever the
  // platform's printf does.
  char buf[32];
  // to_chars writes no terminating zero, hence the end pointer. Six digits with sign, point and
  // exponent, as in -1.23457e-308, fit easily in 32 characters, so its error code is not examined.
  const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6).ptr;
  return std::string(buf, end);
}

std::string log_statistics(const Job& J, int m, int s) {
  std::string text = "a mean of " + shown_value(J.XMEAN(m, s)) + ", a standard deviation of " +
                     shown_value(J.STDDEV(m, s)) + " and a skew of " + shown_value(J.SKEW(m, s)) +
                     " in log units";
  const int k = J.KEXTND(m, s);
  // 0 means the station's own record. The range test also keeps ISTA from stopping the run on a
  // bad index.
  if (k >= 1 && k <= MAXSTA)
    text += ", extended from station " + std::to_string(J.ISTA(k)) + " on " +
            count_of(J.NCONC(m, s), "concurrent year", "concurrent years");
  return text;
}

std::string unshowable_flows(const Job& J, int s, unsigned months, long long listed,
                             long long punched) {
  std::string text;
  if (listed > 0) {
    text = count_of(static_cast<int>(listed), "value", "values") + " of the listing";
    if (punched > 0) text += " and " + std::to_string(punched) + " of the flow cards";
  } else {
    text = count_of(static_cast<int>(punched), "value", "values") + " of the flow cards";
  }
  text += months != 0 ? ", in " + month_columns(J, months) : std::string(", year totals or means");
  text += ", print as asterisks (too wide for the field, or not a number)";
  if (punched > 0) text += "; those cards cannot be read back";
  // Zero must be kept out: it has 32 trailing zeros, which would give month 33. For months = 36
  // (bits 2 and 5) the count is 2, so m is 3.
  if (months != 0) {
    const int m = std::countr_zero(months) + 1;
    text += "; the logarithms of " + nth_month(J, m) + " have " + log_statistics(J, m, s);
  }
  return text;
}

// Searches the kind's list up to its first 0 and appends there, so the list has to be all zeros
// when a job starts. With NSTA = 3, slot 5 is stored as -2, which cannot collide with a station
// number.
bool first_time_noted(Job& J, int kind, int s) {
  // A station by its number (1-999), a combination by its number made negative.
  const int station = s <= J.NSTA ? J.ISTA(s) : J.NSTA - s;
  for (int k = 1; k <= MAXPAS * MAXSTA; ++k) {
    if (J.NOTED(kind, k) == station) return false;
    if (J.NOTED(kind, k) == 0) {
      J.NOTED(kind, k) = station;
      return true;
    }
  }
  return true;  // a full list names the station again rather than never
}

std::string slot_subject(const Job& J, int s) {
  // Tested first because ISTA has only MAXSTA entries, and a combination slot can lie beyond them.
  if (s > J.NSTA) return "combination " + std::to_string(s - J.NSTA);
  return "station " + std::to_string(J.ISTA(s));
}

unsigned month_bits(std::uint64_t places, int first, int step) {
  unsigned months = 0;
  for (int m = 1; m <= 12; ++m) {
    const int place = first + (m - 1) * step;
    // Places from 64 on are skipped, as shifting a 64-bit value that far is undefined. With first
    // = 2 and step = 3, month 2 is at place 5 and sets bit 1 of the result.
    if (place < 64 && (places >> place & 1U) != 0) months |= 1U << (m - 1);
  }
  return months;
}

std::string nth_month(const Job& J, int m) {
  static constexpr const char* kNames[12] = {"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  static constexpr const char* kOrdinals[12] = {"1st", "2nd", "3rd",  "4th",  "5th",  "6th",
                                                "7th", "8th", "9th", "10th", "11th", "12th"};
  // This checked read also guards kOrdinals below, a plain array: an m outside 1-12 stops the run
  // here. A table entry outside 1-12 just leaves the calendar name off.
  const int c = J.MONTH(m);
  std::string s = std::string("the ") + kOrdinals[m - 1] + " month";
  if (c >= 1 && c <= 12) s += std::string(", ") + kNames[c - 1];
  return s;
}

std::string count_of(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace flowsynth
