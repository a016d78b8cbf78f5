// Monthly frequency statistics of the recorded flows of a pass, and the conversion of the
// logarithms into normal standard deviates.
//
// Every sum is a 4-byte real that takes one term at a time in month order (S1 += x), and every
// statistic is evaluated in double precision from the stored sums and rounded as it is stored:
// the last printed digit of the table depends on it.
#include "stats/freq_stats.h"

#include <bit>
#include <cmath>

#include "job/messages.h"
#include "maths/elementary.h"
#include "records/notes.h"
#include "records/record.h"

namespace flowsynth {
namespace {

const Layout kFrequencyTitle("(/,' FREQUENCY STATISTICS')");
const Layout kStatisticsHeader("(/,'   STA    ITEM',I7,11I8)");
const Layout kDeleted("(/,' STA',I6,'  DELETED, INSUFFICIENT DATA')");
const Layout kMeanRow("(/,I6,'    MEAN',12F8.3)");
const Layout kStdDevRow("(7X,'STD DEV',12F8.3)");
const Layout kSkewRow("(10X,'SKEW',12F8.3)");
const Layout kIncrmtRow("(8X,'INCRMT',F7.2,11F8.2)");
const Layout kYearsRow("(9X,'YEARS',12I8)");

constexpr double kMissingFlow = -1.0;
constexpr double kLn10 = 2.3025851;
// The exponent of the cube root: the 4-byte value of one third.
const double kOneThird = static_cast<double>(0.3333333f);

// The sums of the logarithms x, x*x and x*x*x of each month column of one station.
struct ColumnSums {
  Table1<Real, 12> S1, S2, S3;
};

int last_month(const Job& J) { return 12 * J.NYRS + 1; }

// The increment of each month column: one hundredth of the mean recorded flow, at least 0.1,
// raised by the size of the most negative recorded flow. INCRMT holds the sum of the column's
// recorded flows on entry.
void set_increments(Job& J, int s) {
  for (int m = 1; m <= 12; ++m) {
    // A column without a recorded value has no mean; its station is deleted below, before the
    // increment is used, so the floor stands in for it.
    if (J.NYEARS(m, s) == 0)
      J.INCRMT(m, s) = 0.1;
    else
      J.INCRMT(m, s) = (J.INCRMT(m, s) * 0.01) / J.NYEARS(m, s);
    if (J.INCRMT(m, s) < 0.1) J.INCRMT(m, s) = 0.1;
    if (J.QMIN(m, s) < 0.0) J.INCRMT(m, s) = J.INCRMT(m, s) - J.QMIN(m, s);
  }
}

// Replaces every month of slot s by the base-10 logarithm of flow plus increment, a missing
// month by BIG (setting MISS). The logarithms enter `sums` unless it is null (a station carried
// over from an earlier pass keeps its statistics).
void take_logarithms(Job& J, int s, ColumnSums* sums) {
  for (int t = 2; t <= last_month(J); ++t) {
    const int m = month_of(t);
    if (J.Q(t, s) == kMissingFlow) {
      J.Q(t, s) = BIG;
      J.MISS = 1;
      continue;
    }
    J.Q(t, s) = maths::log(J.Q(t, s) + J.INCRMT(m, s)) / kLn10;
    if (sums == nullptr) continue;
    const double x = J.Q(t, s);
    sums->S1(m) += x;
    sums->S2(m) += x * x;
    sums->S3(m) += x * x * x;
  }
}

// MEAN, STD DEV and SKEW of each month column of slot s from its sums. Returns 0, or the first
// column with fewer than three recorded values, leaving it and the later columns as they were.
int column_statistics(Job& J, int s, const ColumnSums& sums) {
  for (int m = 1; m <= 12; ++m) {
    const double n = J.NYEARS(m, s);
    if (n < 3.0) return m;
    const double S1 = sums.S1(m), S2 = sums.S2(m), S3 = sums.S3(m);
    J.XMEAN(m, s) = S1 / n;
    J.STDDEV(m, s) = 0.0;
    J.SKEW(m, s) = 0.0;
    if (S2 <= 0.0) continue;
    const double v = (S2 - S1 * J.XMEAN(m, s)) / (n - 1.0);
    if (v <= 0.0) continue;
    J.STDDEV(m, s) = std::sqrt(v);
    if (J.STDDEV(m, s) < 0.0005) continue;
    const double sd = J.STDDEV(m, s);
    const double sd3 = sd * sd * sd;
    J.SKEW(m, s) =
        (n * n * S3 - 3.0 * n * S1 * S2 + 2.0 * (S1 * S1 * S1)) / (n * (n - 1.0) * (n - 2.0) * sd3);
  }
  return 0;
}

// Removes the station of slot s, short of values in month column m: its message, NSTA one less,
// and the later stations (their flows still untransformed, their increments still the sums)
// moved down one slot. Standard error names the station's cards, so that a station of one card
// (a mistyped station number) is found.
void delete_station(Job& J, Units& io, int s, int m) {
  write(*io.report, kDeleted, J.ISTA(s));
  const int values = J.NYEARS(m, s);
  deck_note(io, J.ICARD1(s),
            "station " + station_with_cards(J, s) + " has " +
                count_of(values, "value", "values") + " in " + nth_month(J, m) + " (columns " +
                std::to_string(3 + 6 * m) + "-" + std::to_string(8 + 6 * m) +
                " of its flow cards); every month needs 3: the station is deleted for "
                "insufficient data");
  const int old_nsta = J.NSTA;
  J.NSTA = J.NSTA - 1;
  J.NSTA1 = J.NSTA + 1;
  J.NSTA2 = 2 * J.NSTA;
  if (s > J.NSTA) return;
  for (int j = s + 1; j <= old_nsta; ++j) {
    J.ISTA(j - 1) = J.ISTA(j);
    J.ICARD1(j - 1) = J.ICARD1(j);
    J.NCARDS(j - 1) = J.NCARDS(j);
    for (int t = 2; t <= last_month(J); ++t) J.Q(t, j - 1) = J.Q(t, j);
    for (int m = 1; m <= 12; ++m) {
      J.QMIN(m, j - 1) = J.QMIN(m, j);
      J.NYEARS(m, j - 1) = J.NYEARS(m, j);
      J.INCRMT(m, j - 1) = J.INCRMT(m, j);
    }
  }
}

}  // namespace

void statistics_header(Job& J, Units& io) {
  write(*io.report, kStatisticsHeader, each(1, 12, [&](int m) { return J.MONTH(m); }));
}

void statistics_rows(Job& J, Units& io, int s, const char* section) {
  AsteriskWatch watch(io.report);
  write(*io.report, kMeanRow, J.ISTA(s), each(1, 12, [&](int m) { return J.XMEAN(m, s); }));
  unsigned months = month_bits(watch.take(), 1);
  write(*io.report, kStdDevRow, each(1, 12, [&](int m) { return J.STDDEV(m, s); }));
  months |= month_bits(watch.take(), 0);
  write(*io.report, kSkewRow, each(1, 12, [&](int m) { return J.SKEW(m, s); }));
  months |= month_bits(watch.take(), 0);
  write(*io.report, kIncrmtRow, each(1, 12, [&](int m) { return J.INCRMT(m, s); }));
  months |= month_bits(watch.take(), 0);
  if (months == 0) return;
  const int m = std::countr_zero(months) + 1;
  note_asterisks(io, *io.report, section, slot_subject(J, s),
                 count_of(static_cast<int>(watch.fields()), "statistic", "statistics") + " of " +
                     month_columns(J, months) +
                     " print as asterisks (too wide for the field, or not a number): " +
                     log_statistics(J, m, s) + ", an increment of " +
                     shown_value(J.INCRMT(m, s)) + ", from " +
                     count_of(J.NYEARS(m, s), "recorded year", "recorded years") +
                     "; these figures are not usable");
}

void frequency_statistics(Job& J, Units& io) {
  write(*io.report, kFrequencyTitle);
  statistics_header(J, io);
  // The month before the period counts as missing for the preceding-month statistics.
  for (int s = J.KFIRST; s <= J.NSTA; ++s) J.Q(1, s) = BIG;

  J.MISS = 0;
  int s = 1;
  while (s <= J.NSTA) {
    if (s <= J.NSTAPV) {
      // Carried over from an earlier pass: logarithms with its stored increments, no statistics.
      take_logarithms(J, s, nullptr);
      s = s + 1;
      continue;
    }
    set_increments(J, s);
    ColumnSums sums;
    take_logarithms(J, s, &sums);
    if (const int short_month = column_statistics(J, s, sums); short_month > 0) {
      // The next station now holds slot s (or none is left); it starts afresh at its increments.
      delete_station(J, io, s, short_month);
      continue;
    }
    statistics_rows(J, io, s, "FREQUENCY STATISTICS");
    write(*io.report, kYearsRow, each(1, 12, [&](int m) { return J.NYEARS(m, s); }));
    s = s + 1;
  }
  J.ISTAGE = 0;
}

void deviates_from_logarithms(Job& J) {
  for (int s = 1; s <= J.NSTA; ++s) {
    for (int t = 2; t <= last_month(J); ++t) {
      const int m = month_of(t);
      J.QFLAG(t, s) = ' ';
      if (J.Q(t, s) == BIG) continue;
      if (J.STDDEV(m, s) == 0.0) {
        J.Q(t, s) = 0.0;
        continue;
      }
      J.Q(t, s) = (J.Q(t, s) - J.XMEAN(m, s)) / J.STDDEV(m, s);
      const double g = J.SKEW(m, s);
      if (g == 0.0) continue;
      // Wilson-Hilferty: the standardised logarithm to a normal standard deviate.
      const double u = J.Q(t, s);
      double x = 0.5 * g * u + 1.0;
      double sign = 1.0;
      if (x < 0.0) {
        x = -x;
        sign = -1.0;
      }
      J.Q(t, s) = 6.0 * (sign * maths::pow(x, kOneThird) - 1.0) / g + g / 6.0;
    }
  }
}

}  // namespace flowsynth
