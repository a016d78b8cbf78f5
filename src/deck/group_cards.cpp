// The month table and the station-group cards of a pass: combinations with their ratio cards,
// tandem groups and consistency tests, each echoed on the report as it is read.
//
// A card that carries a count followed by that many station numbers is read in one read: the
// count is taken from the card first and checked against its table, and only then are that many
// numbers read. A count beyond its table (or below zero) abandons the job with DIMENSION
// EXCEEDED before anything of the card is stored or echoed.
#include "deck/group_cards.h"

#include <string>

#include "job/messages.h"
#include "records/record.h"

namespace flowsynth {
namespace {

// Combination, tandem-group and consistency-test cards share one card layout.
const Layout kGroupCard("(1X,I7,9I8)");
const Layout kRatioCard("(1X,F7.0,9F8.0)");

const Layout kCombEcho("(/,' COMB',I2,'  STA',15I8)");
const Layout kRatioEcho("(7X,'RATIO',8X,14F8.3)");
const Layout kTandemEcho(
    "(/,' TANDEM GROUP',I3,6X,'DOWNSTREAM STA',I5,6X,'UPSTREAM STA(S)',10I5)");
const Layout kConsistencyHeading(
    "(/,30X,'STATIONS',/,' CONSISTENCY TEST',5X,'INDEPENDENT   DEPENDENT')");
const Layout kConsistencyEcho("(13X,I3,8X,I5,8X,I5)");

constexpr int kMaxCombinations = 2;  // rows of ICOMB
constexpr int kMaxGroupEntries = 5;  // stations of a combination, upstream stations of a group
constexpr int kMaxTandemGroups = 5;  // rows of IUSTA
constexpr int kMaxTests = 5;         // entries of INDEP and IDEP

// A count read from the deck must fit its table; anything else ends the job. The diagnostic
// reads "<asks> 6 <things>; at most 5 fit", as "combination 1 has 6 stations; at most 5 fit",
// and names `card` (0: the card last read).
void check_count(const Job& J, int count, int limit, const std::string& asks,
                 const char* things, int card = 0) {
  if (count >= 0 && count <= limit) return;
  std::string why = asks + " " + std::to_string(count) + " " + things;
  why += count < 0 ? "; the number must be 0 to " + std::to_string(limit)
                   : "; at most " + std::to_string(limit) + " fit";
  dimension_exceeded(J, why, card);
}

// Combination card and ratio card of combination m.
void read_combination(Job& J, Units& io, int m) {
  const std::string number = std::to_string(m);
  int n = 0;
  {
    const std::string card = "the combination card of combination " + number;
    RecordReader r(*io.deck, kGroupCard, card.c_str());
    n = r.i(Field{"number of stations of combination", m});
    check_count(J, n, kMaxGroupEntries, "combination " + number + " has", "stations");
    for (int l = 1; l <= n; ++l) J.ICOMB(m, l) = r.i(Field{"station", l, "of the combination"});
  }
  write(*io.report, kCombEcho, m, n, each(1, n, [&](int l) { return J.ICOMB(m, l); }));
  J.NSTCMB(m) = n;

  {
    const std::string card = "the ratio card of combination " + number;
    RecordReader r(*io.deck, kRatioCard, card.c_str());
    r.f(Field{"unused field, read as a number"});
    for (int l = 1; l <= n; ++l) J.RATIO(m, l) = r.f(Field{"ratio of station", l});
  }
  write(*io.report, kRatioEcho, each(1, n, [&](int l) { return J.RATIO(m, l); }));
}

// Tandem-group card of group t: the downstream station, then its upstream stations.
void read_tandem_group(Job& J, Units& io, int t) {
  int n = 0;
  {
    const std::string card = "the card of tandem group " + std::to_string(t);
    RecordReader r(*io.deck, kGroupCard, card.c_str());
    J.IDSTA(t) = r.i(Field{"downstream station"});
    n = r.i(Field{"number of upstream stations"});
    check_count(J, n, kMaxGroupEntries, "tandem group " + std::to_string(t) + " has",
                "upstream stations");
    for (int l = 1; l <= n; ++l) J.IUSTA(t, l) = r.i(Field{"upstream station", l});
  }
  write(*io.report, kTandemEcho, t, J.IDSTA(t), each(1, n, [&](int l) { return J.IUSTA(t, l); }));
  J.NUSTA(t) = n;
}

}  // namespace

void build_month_table(Job& J) {
  for (int i = 1; i <= 12; ++i) {
    int month = i + J.IMNTH;
    if (month >= 13) month -= 12;
    J.MONTH(i) = month;
  }
}

// The counts of the job-control cards are about the second job-control card, whatever cards
// have been read since.
void read_group_cards(Job& J, Units& io) {
  check_count(J, J.NCOMB, kMaxCombinations, "NCOMB asks for", "combinations",
              control_card(J, 2));
  for (int m = 1; m <= J.NCOMB; ++m) read_combination(J, io, m);

  check_count(J, J.NTNDM, kMaxTandemGroups, "NTNDM asks for", "tandem groups",
              control_card(J, 2));
  for (int t = 1; t <= J.NTNDM; ++t) read_tandem_group(J, io, t);
}

void read_consistency_cards(Job& J, Units& io) {
  check_count(J, J.NCSTY, kMaxTests, "NCSTY asks for", "consistency tests", control_card(J, 2));
  if (J.NCSTY <= 0) return;
  write(*io.report, kConsistencyHeading);
  for (int j = 1; j <= J.NCSTY; ++j) {
    {
      const std::string card = "the card of consistency test " + std::to_string(j);
      RecordReader r(*io.deck, kGroupCard, card.c_str());
      J.INDEP(j) = r.i(Field{"independent station"});
      J.IDEP(j) = r.i(Field{"dependent station"});
    }
    write(*io.report, kConsistencyEcho, j, J.INDEP(j), J.IDEP(j));
  }
}

}  // namespace flowsynth
