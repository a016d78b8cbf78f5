// The end of a pass, the pass card and the stations kept from earlier passes.
//
// A job of several passes analyses its stations in groups of at most five. At the end of each
// pass its statistics and regression coefficients go to scratch file A (its completed flows are
// already on scratch file B); the next pass card names the stations kept, which are read back
// into the first slots before the new pass reads its own cards.
#include "gen/passes.h"

#include <string>

#include "job/messages.h"
#include "records/errors.h"
#include "records/heading.h"
#include "records/record.h"
#include "records/scratch.h"

namespace flowsynth {
namespace {

const Layout kPassCard("(1X,I7,9I8)");
const Layout kPassLines("('0PASS',I3,/,' STA(S) FROM PREVIOUS PASSES',10I6)");
const Layout kNotFound("(/,' STATION',I5,' OF THE PASS CARD NOT FOUND IN EARLIER PASSES')");

// The pass's group on scratch file A, after the groups of the earlier passes: the header, then
// one station record per slot with the NSTA coefficients of this pass.
void write_pass_group(Job& J, Units& io) {
  ScratchUnit a = ScratchUnit::A(J, io);
  a.position_at_end();
  append_pass_header(J, io);
  J.IRECA = J.NRECA;
  for (int s = 1; s <= J.NSTA; ++s) append_station_record(J, io, s);
  J.IRECA = J.NRECA;
}

// The pass card: the number of stations kept, NSTAPV, then their station numbers, which become
// slots 1..NSTAPV.
void read_pass_card(Job& J, Units& io) {
  const std::string card = "the pass card of pass " + std::to_string(J.IPASS);
  RecordReader r(*io.deck, kPassCard, card.c_str());
  const int kept = r.i(Field{"number of stations kept"});
  if (kept < 0 || kept > MAXSTA)
    dimension_exceeded(J, card + " keeps " + std::to_string(kept) + " stations; from 0 to " +
                           std::to_string(MAXSTA) + " fit");
  J.NSTAPV = kept;
  for (int s = 1; s <= kept; ++s) J.ISTA(s) = r.i(Field{"station kept", s});
}

// The station numbers of the records that a search on a scratch file passes, in file order,
// and the point a forward search has reached: searches never go back.
class StationOrder {
 public:
  void add(int station) { sta_(++n_) = station; }
  // Searches on from the station found last; false when the records run out first.
  bool next(int station) {
    while (pos_ < n_)
      if (sta_(++pos_) == station) return true;
    return false;
  }
  bool holds(int station) const {
    for (int k = 1; k <= n_; ++k)
      if (sta_(k) == station) return true;
    return false;
  }

 private:
  // Each of at most MAXPAS passes writes at most MAXSTA records of each kind.
  Table1<int, MAXPAS * MAXSTA> sta_;
  int n_ = 0, pos_ = 0;
};

// The completed flows on scratch file B: every slot of every pass listed so far.
StationOrder completed_flows_order(Job& J, Units& io) {
  StationOrder order;
  ScratchUnit b = ScratchUnit::B(J, io);
  b.rewind();
  while (b.passed() < b.written()) order.add(leading_station(b.read("the completed flows")));
  return order;
}

// The station records on scratch file A, group by group; and the new stations of every pass,
// the order in which the generation of a period leaves their deviates on scratch file B. Each
// group is read with the count of station records its own header gives.
void pass_groups_order(Job& J, Units& io, StationOrder* statistics, StationOrder* generated) {
  ScratchUnit a = ScratchUnit::A(J, io);
  a.rewind();
  while (a.passed() < a.written()) {
    const PassHeader h = read_pass_header(J, io);
    for (int s = 1; s <= h.NSTA; ++s) {
      statistics->add(leading_station(a.read("a station record")));
      if (s >= h.KFIRST) generated->add(h.ISTA[s - 1]);
    }
  }
}

[[noreturn]] void kept_station_not_found(Units& io, int station, const std::string& why) {
  write(*io.report, kNotFound, station);
  job_cut_short(why);
}

// The kept stations are found by forward searches: of the completed flows on B and the station
// records on A now, and of the deviates on B in every period of the generation. A station that
// an earlier pass did not hold, or one listed out of the order in which the passes hold them,
// would make a search run past the last record; the job ends at the pass card instead.
void check_kept_stations(Job& J, Units& io) {
  StationOrder flows = completed_flows_order(J, io);
  StationOrder statistics, generated;
  pass_groups_order(J, io, &statistics, &generated);
  for (int s = 1; s <= J.NSTAPV; ++s) {
    const int station = J.ISTA(s);
    if (flows.next(station) && statistics.next(station) && generated.next(station)) continue;
    const std::string which = "station " + std::to_string(station) +
                              " kept by the pass card of pass " + std::to_string(J.IPASS);
    if (!statistics.holds(station))
      kept_station_not_found(io, station, which + " is in no earlier pass");
    if (!flows.holds(station))
      kept_station_not_found(io, station,
                             which +
                                 " has no completed flows on scratch file B (its pass "
                                 "listed no recorded and reconstituted flows)");
    kept_station_not_found(io, station,
                           which +
                               " is out of order: the stations kept must follow the order "
                               "of the passes and slots that first held them");
  }
}

// Reads the kept stations back into slots 1..NSTAPV: their completed flows from B and their
// statistics, COEF and RESID from A, both searched forward from the first record. A group of A
// is read with the count of station records in its own header, which a station deleted for
// insufficient data after its pass counted its flow cards has made one shorter.
void retrieve_kept_stations(Job& J, Units& io) {
  ScratchUnit::B(J, io).rewind();
  ScratchUnit::A(J, io).rewind();
  int left = 0;  // station records of the current group still to read
  int n = 0;     // its coefficients per month: the NSTA of its pass
  for (int s = 1; s <= J.NSTAPV; ++s) {
    read_analysis_record(J, io, s);
    for (;;) {
      if (left == 0) n = left = read_pass_header(J, io).NSTA;  // the next group begins
      left -= 1;
      if (read_station_record(J, io, s, n) == J.ISTA(s)) break;
    }
  }
}

}  // namespace

bool end_of_pass(Job& J, Units& io) {
  if (J.NPASS <= 1) return false;
  write_pass_group(J, io);
  if (J.IPASS >= J.NPASS) return false;

  J.IPASS += 1;
  page_heading(*io.report, J.STAMP);
  if (J.IPASS > MAXPAS)
    dimension_exceeded(J, "NPASS asks for " + std::to_string(J.NPASS) + " passes; at most " +
                           std::to_string(MAXPAS) + " fit");
  read_pass_card(J, io);
  write(*io.report, kPassLines, J.IPASS, each(1, J.NSTAPV, [&](int s) { return J.ISTA(s); }));
  J.KFIRST = J.NSTAPV + 1;
  check_kept_stations(J, io);
  retrieve_kept_stations(J, io);
  // A kept station heads no tandem group of the new pass, and its completed record has every
  // year.
  for (int s = 1; s <= J.NSTAPV; ++s) {
    J.NUPST(s) = 0;
    for (int m = 1; m <= 12; ++m) J.NYEARS(m, s) = J.NYRS;
  }
  return true;
}

}  // namespace flowsynth
