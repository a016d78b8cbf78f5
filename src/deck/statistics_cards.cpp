// The statistics cards of a job that works from statistics instead of flows: the correlation
// cards of every station slot, then the monthly statistics of every slot. The station table is
// learned from the cards themselves; nothing of them is echoed.
//
// Card order for NSTA stations: slot 1 has NSTA preceding-month cards; slot K >= 2 has K - 1
// current-month cards (with slots 1..K-1) and then its preceding-month cards. With generalized
// statistics (IGNRL = 1) each slot has a single preceding-month card, with itself. Then for each
// slot the mean card, and without generalized statistics the standard-deviation, skew and
// increment cards.
#include "deck/flow_cards.h"
#include "deck/group_cards.h"

#include <array>
#include <cmath>
#include <string>

#include "job/messages.h"
#include "records/record.h"

namespace flowsynth {
namespace {

const Layout kCorrelationCard("(1X,I3,I4,12F6.3)");
const Layout kStatisticsCard("(1X,I7,12F6.3)");
const Layout kIncrementCard("(1X,I7,12F6.1)");

// The stations of the statistics cards by their order in the deck, for the diagnostics: the
// cards of slot 2 are those of the second station.
const char* ordinal(int k) {
  static constexpr std::array<const char*, MAXSTA> kOrdinals = {"first", "second", "third",
                                                                "fourth", "fifth"};
  return kOrdinals.at(static_cast<std::size_t>(k - 1));
}

// "the correlation card of the second station with the first (same month)"; `other` is the slot
// of the companion, `preceding` whether the companion is taken in the preceding month.
std::string correlation_card(int k, int other, bool preceding) {
  std::string name = std::string("the correlation card of the ") + ordinal(k) + " station with ";
  name += other == k ? std::string("itself") : std::string("the ") + ordinal(other);
  name += preceding ? " (preceding month)" : " (same month)";
  return name;
}

// One correlation card: the two station numbers, and CORR(1..12, k, j).
struct PairNumbers {
  int first = 0, second = 0;
};
PairNumbers read_correlation_card(Job& J, Units& io, int k, int j, const std::string& name) {
  RecordReader r(*io.deck, kCorrelationCard, name.c_str());
  PairNumbers p;
  p.first = r.i(Field{"station number"});
  p.second = r.i(Field{"companion station number"});
  for (int i = 1; i <= 12; ++i) J.CORR(i, k, j) = r.f(Field{"correlation of month", i});
  return p;
}

// DATA OUT OF ORDER for a correlation card that names other stations than slots k and `other`.
[[noreturn]] void pair_out_of_order(const Job& J, const std::string& name,
                                    const PairNumbers& p, int k, int other) {
  data_out_of_order(name + " is for stations " + std::to_string(p.first) + " and " +
                        std::to_string(p.second) + "; stations " + std::to_string(J.ISTA(k)) +
                        " and " + std::to_string(J.ISTA(other)) + " were expected");
}

// A statistics card of slot k into table(1..12, k): `card` names the card ("mean card"),
// `value` its twelve fields ("mean of month").
template <class Table>
void read_statistics_card(Job& J, Units& io, const Layout& layout, const char* card,
                          const char* value, int k, Table& table) {
  const std::string expected = std::to_string(J.ISTA(k));
  const std::string name = std::string("the ") + card + " of station " + expected;
  RecordReader r(*io.deck, layout, name.c_str());
  const int station = r.i(Field{"station number"});
  for (int i = 1; i <= 12; ++i) table(i, k) = r.f(Field{value, i});
  if (station != J.ISTA(k))
    data_out_of_order(std::string("the ") + card + " is for station " + std::to_string(station) +
                          "; station " + expected + " was expected");
}

// The month position in the analysis year of a calendar month punched as a real on the mean
// card: truncated after adding 0.1, less MONTH(12), plus 12 when the result is 0 or less. A
// month outside 1..12 is taken in the same cycle of twelve (0 is December, 13 January), which
// agrees with the rule wherever the rule gives a position 1..12 and never gives one outside it.
int month_position(const Job& J, double punched) {
  const double month = std::trunc(punched + 0.1);
  double pos = std::fmod(month - J.MONTH(12), 12.0);  // exact: whole numbers, |result| < 12
  if (pos <= 0.0) pos += 12.0;
  return static_cast<int>(pos);
}

// Step a: the current-month cards of slot k >= 2, with slots 1..k-1.
void read_current_month_cards(Job& J, Units& io, int k) {
  for (int j = 1; j <= k - 1; ++j) {
    const std::string name = correlation_card(k, j, false);
    const PairNumbers p = read_correlation_card(J, io, k, j, name);
    J.RAV(k, j) = J.CORR(1, k, j);
    if (J.IGNRL == 1) J.ISTA(k) = p.first;
    if (p.first != J.ISTA(k) || p.second != J.ISTA(j)) pair_out_of_order(J, name, p, k, j);
    for (int i = 1; i <= 12; ++i) J.CORR(i, j, k) = J.CORR(i, k, j);
  }
}

// Step b: the preceding-month cards of slot k. The cards of slot 1 fill the station table.
void read_preceding_month_cards(Job& J, Units& io, int k) {
  const int first = J.IGNRL == 1 ? k + J.NSTA : J.NSTA + 1;
  const int last = J.IGNRL == 1 ? k + J.NSTA : 2 * J.NSTA;
  for (int j = first; j <= last; ++j) {
    const int other = j - J.NSTA;
    const std::string name = correlation_card(k, other, true);
    const PairNumbers p = read_correlation_card(J, io, k, j, name);
    if (k == 1) {
      J.ISTA(1) = p.first;
      J.ISTA(other) = p.second;
    }
    if (J.IGNRL == 1) J.RAV(k, k) = J.CORR(1, k, j);
    if (p.first != J.ISTA(k) || p.second != J.ISTA(other)) {
      // The first station's card with itself sets its number from both columns: they must agree.
      if (k == 1 && other == 1)
        data_out_of_order(name + " is for stations " + std::to_string(p.first) + " and " +
                              std::to_string(p.second) + "; it must name one station twice");
      pair_out_of_order(J, name, p, k, other);
    }
  }
}

// Step 8: the statistics of slot k.
void read_station_statistics(Job& J, Units& io, int k) {
  read_statistics_card(J, io, kStatisticsCard, "mean card", "mean of month", k, J.XMEAN);
  // The first five means double as the generalized statistics of the station.
  J.AVMX(k) = J.XMEAN(1, k);
  J.AVMN(k) = J.XMEAN(2, k);
  J.SDAV(k) = J.XMEAN(3, k);
  J.MAXMO(k) = month_position(J, J.XMEAN(4, k));
  J.MINMO(k) = month_position(J, J.XMEAN(5, k));
  if (J.IGNRL == 1) return;
  read_statistics_card(J, io, kStatisticsCard, "standard-deviation card",
                       "standard deviation of month", k, J.STDDEV);
  read_statistics_card(J, io, kStatisticsCard, "skew card", "skew of month", k, J.SKEW);
  read_statistics_card(J, io, kIncrementCard, "increment card", "increment of month", k, J.INCRMT);
}

}  // namespace

void read_statistics_cards(Job& J, Units& io) {
  // NSTA comes from the job-control card here and sizes every loop below.
  if (J.NSTA < 1 || J.NSTA > MAXSTA)
    dimension_exceeded(J, "NSTA asks for " + count_of(J.NSTA, "station", "stations") +
                           " of statistics; " +
                           (J.NSTA < 1 ? "at least 1 is needed" : "at most 5 fit"),
                       control_card(J, 1));

  for (int k = 1; k <= J.NSTA; ++k) {
    if (k >= 2) read_current_month_cards(J, io, k);
    read_preceding_month_cards(J, io, k);
    for (int i = 1; i <= 12; ++i) J.CORR(i, k, k) = 1.0;
  }
  for (int k = 1; k <= J.NSTA; ++k) read_station_statistics(J, io, k);

  // The station table is known now. The combinations' series are formed from generated flows,
  // so their stations are turned into slots, and the series must find room after the stations,
  // as with flow cards. Tandem groups and consistency tests act on the flows of flow cards
  // only: a job from statistics cards keeps no tandem group (NUPST stays 0, as the set-up of
  // the slots leaves it) and runs no consistency test.
  if (J.NSTA + J.NCOMB > MAXSTA)
    dimension_exceeded(J, "NSTA asks for " + count_of(J.NSTA, "station", "stations") +
                           " and NCOMB for " + count_of(J.NCOMB, "combination", "combinations") +
                           ": " + std::to_string(J.NSTA + J.NCOMB) + " slots; at most 5 fit",
                       control_card(J, 2));
  J.NSTAP(J.IPASS) = J.NSTA;
  assign_combination_slots(J);
}

}  // namespace flowsynth
