// Statistics of the completed record, the ADJUSTED FREQUENCY STATISTICS, the statistics punch in
// the layouts of the statistics cards (so that a later run can read it back), and the
// combination series rebuilt from the completed flows.
#include "stats/adjusted.h"

#include <bit>
#include <cmath>

#include "job/messages.h"
#include "maths/elementary.h"
#include "records/notes.h"

#include "records/heading.h"
#include "records/record.h"
#include "stats/freq_stats.h"

namespace flowsynth {
namespace {

const Layout kAdjustedTitle("(/,' ADJUSTED FREQUENCY STATISTICS')");
// Correlation card: station, companion station, the twelve monthly coefficients.
const Layout kCorrelationCard("(1X,I3,I4,12F6.3)");
// Mean, standard-deviation and skew cards.
const Layout kStatisticsCard("(1X,I7,12F6.3)");
const Layout kIncrementCard("(1X,I7,12F6.1)");

// A run of twelve monthly values of a table row, for one card.
template <class Row>
auto months(Row row) {
  return each(1, 12, row);
}

// The correlation cards of every station, in the order the statistics-card reader takes them:
// for each slot its same-month cards with each earlier slot, then its preceding-month cards
// with every slot, itself included.
void punch_correlations(Job& J, OutUnit& cards) {
  const int nsta = J.NSTA;
  for (int s = 1; s <= nsta; ++s) {
    for (int k = 1; k <= s - 1; ++k)
      write(cards, kCorrelationCard, J.ISTA(s), J.ISTA(k),
            months([&](int m) { return J.CORR(m, s, k); }));
    for (int j = nsta + 1; j <= 2 * nsta; ++j)
      write(cards, kCorrelationCard, J.ISTA(s), J.ISTA(j - nsta),
            months([&](int m) { return J.CORR(m, s, j); }));
  }
}

// Four cards per station of the pass: mean, standard deviation, skew, increment. A value that
// the card's field cannot hold is punched as asterisks, which no deck can read back: standard
// error names the station and the month columns.
void punch_statistics(Job& J, Units& io) {
  OutUnit& cards = *io.cards;
  for (int s = J.KFIRST; s <= J.NSTA; ++s) {
    AsteriskWatch watch(&cards);
    write(cards, kStatisticsCard, J.ISTA(s), months([&](int m) { return J.XMEAN(m, s); }));
    write(cards, kStatisticsCard, J.ISTA(s), months([&](int m) { return J.STDDEV(m, s); }));
    write(cards, kStatisticsCard, J.ISTA(s), months([&](int m) { return J.SKEW(m, s); }));
    write(cards, kIncrementCard, J.ISTA(s), months([&](int m) { return J.INCRMT(m, s); }));
    const unsigned bad = month_bits(watch.take(), 1);
    if (bad == 0) continue;
    const int m = std::countr_zero(bad) + 1;
    note_asterisks(io, cards, "statistics cards", slot_subject(J, s),
                   count_of(static_cast<int>(watch.fields()), "value", "values") + " of " +
                       month_columns(J, bad) +
                       " are punched as asterisks (too wide for the card's field, or not a "
                       "number), which a deck cannot read back: " +
                       log_statistics(J, m, s) + ", an increment of " +
                       shown_value(J.INCRMT(m, s)));
  }
}

// Each combination slot NSTA + j as the weighted sum of its stations' completed flows, the
// stations added in combination order. No month of a completed record is missing.
void rebuild_combinations(Job& J) {
  const int last = 12 * J.NYRS + 1;
  for (int t = 2; t <= last; ++t) {
    for (int j = 1; j <= J.NCOMB; ++j) {
      Real& c = J.Q(t, J.NSTA + j);
      c = 0.0;
      for (int k = 1; k <= J.NSTCMB(j); ++k) c = J.Q(t, J.KCOMB(j, k)) * J.RATIO(j, k) + c;
    }
  }
}

}  // namespace

void completed_record_statistics(Job& J, int s) {
  // While the months are summed, XMEAN, STDDEV and SKEW of the station hold the sums S1, S2 and
  // S3 of x, x*x and x*x*x. Every year counts: the record has no missing month.
  for (int m = 1; m <= 12; ++m) {
    J.XMEAN(m, s) = 0.0;
    J.STDDEV(m, s) = 0.0;
    J.SKEW(m, s) = 0.0;
  }
  const int last = 12 * J.NYRS + 1;
  for (int t = 2; t <= last; ++t) {
    const int m = month_of(t);
    const Real x = maths::log(J.Q(t, s) + J.INCRMT(m, s)) * 0.4342944;
    J.XMEAN(m, s) += x;
    J.SKEW(m, s) += x * x * x;
    J.STDDEV(m, s) += x * x;
  }
  const double n = static_cast<float>(J.NYRS);
  for (int m = 1; m <= 12; ++m) {
    const double S1 = J.XMEAN(m, s), S2 = J.STDDEV(m, s), S3 = J.SKEW(m, s);
    // A record of one year has no spread and one of two no skew: repeated flow cards can let
    // such a station through the test of three values a month, and the formulas would divide
    // by zero.
    double v = n > 1.0 ? (S2 - S1 * S1 / n) / (n - 1.0) : 0.0;
    if (v < 0.0) v = 0.0;
    J.XMEAN(m, s) = S1 / n;
    J.STDDEV(m, s) = std::sqrt(v);
    J.SKEW(m, s) = 0.0;
    // Strictly above the threshold, unlike the statistics of the recorded flows.
    if (J.STDDEV(m, s) > 0.0005 && n > 2.0) {
      const double sd = J.STDDEV(m, s);
      const double sd3 = sd * sd * sd;
      J.SKEW(m, s) = (n * n * S3 - 3.0 * n * S1 * S2 + 2.0 * (S1 * S1 * S1)) /
                     (n * (n - 1.0) * (n - 2.0) * sd3);
    }
  }
}

void adjusted_statistics_page(Job& J, Units& io) {
  J.ISTAGE = 1;
  if (J.MISS == 0) return;
  page_heading(*io.report, J.STAMP);
  write(*io.report, kAdjustedTitle);
  statistics_header(J, io);
  for (int s = J.KFIRST; s <= J.NSTA; ++s)
    statistics_rows(J, io, s, "ADJUSTED FREQUENCY STATISTICS");
}

void statistics_punch_and_combinations(Job& J, Units& io) {
  if (J.IPCHS > 0) {
    // All correlation cards of all stations come before the first statistics card.
    punch_correlations(J, *io.cards);
    punch_statistics(J, io);
  }
  if (J.NCOMB > 0) rebuild_combinations(J);
  J.ISTAGE = 1;
  J.IPER = 0;
}

}  // namespace flowsynth
