// The flow cards of a pass and the station table they build: each card holds one station's
// twelve monthly flows of one year, in any order of stations and years, and the stations take
// their slots in the order in which they first appear. Once every station is known, the station
// numbers of the combination, tandem-group and consistency-test tables are replaced by slots.
#include "deck/flow_cards.h"

#include <array>
#include <string>

#include "job/messages.h"
#include "records/record.h"

namespace flowsynth {
namespace {

const Layout kFlowCard("(1X,I3,I4,12F6.0)");

// The first slot 1..NSTA that holds `station`, or 0 when no slot does.
int slot_of(const Job& J, int station) {
  for (int k = 1; k <= J.NSTA; ++k)
    if (J.ISTA(k) == station) return k;
  return 0;
}

// The names of the twelve flow fields in diagnostics: "flow of the 3rd month, December".
using FlowFieldNames = std::array<std::string, 12>;
FlowFieldNames flow_field_names(const Job& J) {
  FlowFieldNames names;
  for (int i = 1; i <= 12; ++i) names[i - 1] = "flow of " + nth_month(J, i);
  return names;
}

// Reads the next flow card into ISTCD, IYRCD and QCARD(1..12).
void read_flow_card(Job& J, Units& io, const FlowFieldNames& names) {
  RecordReader r(*io.deck, kFlowCard, "a flow card");
  J.ISTCD = r.i(Field{"station number"});
  J.IYRCD = r.i(Field{"year"});
  for (int i = 1; i <= 12; ++i) J.QCARD(i) = r.f(Field{names[i - 1].c_str()});
}

// The slot of the card's station among the stations new in this pass; a station not yet seen
// takes the next free slot, and a sixth station abandons the job. A station that has only a card
// or two among the others is often a mistyped station number: the message lists the five.
int station_slot(Job& J, Units& io) {
  for (int k = J.KFIRST; k <= J.NSTA; ++k) {
    if (J.ISTA(k) == J.ISTCD) {
      J.NCARDS(k) = J.NCARDS(k) + 1;
      return k;
    }
  }
  J.NSTA = J.NSTA + 1;
  if (J.NSTA > MAXSTA) {
    std::string taken;
    for (int k = 1; k <= MAXSTA; ++k) taken += (k > 1 ? ", " : "") + station_with_cards(J, k);
    dimension_exceeded(J, "station " + std::to_string(J.ISTCD) +
                           " would be a sixth station; at most 5 fit; the stations taken are " +
                           taken);
  }
  J.ISTA(J.NSTA) = J.ISTCD;
  J.ICARD1(J.NSTA) = io.deck->line_number();
  J.NCARDS(J.NSTA) = 1;
  return J.NSTA;
}

// Stores the recorded months of the card in slot k. A value of -1.0 or less is a missing month
// and leaves the month as it was, so a second card for the same station and year only replaces
// the months it records.
void store_flows(Job& J, int k) {
  // The series hold MAXYRS years. A later year makes NYRS exceed it, which the test after the
  // end card reports; until then its values are not stored anywhere.
  if (J.IYR > MAXYRS) return;
  for (int i = 1; i <= 12; ++i) {
    const double q = J.QCARD(i);
    if (q <= -1.0) continue;  // missing
    if (q < J.QMIN(i, k)) J.QMIN(i, k) = q;
    J.NYEARS(i, k) = J.NYEARS(i, k) + 1;
    J.INCRMT(i, k) += q;
    J.Q(month_index(J.IYR, i), k) = q;
  }
}

// What is wrong with the year of the card just read. In pass 1 the analysis period has no last
// year yet (the flow cards set it), so only its first year is given.
std::string year_outside(const Job& J) {
  const std::string first = std::to_string(J.IYRA + 1);
  std::string why = "year " + std::to_string(J.IYRCD);
  if (J.IPASS == 1) return why + " is before the analysis period (from " + first + ")";
  const std::string period =
      " the analysis period (" + first + "-" + std::to_string(J.IYRA + J.NYRS) + ")";
  return why + (J.IYR <= 0 ? " is before" : " is after") + period;
}

// What is wrong with the station table after the end card, the first of the causes that the
// test after the end card finds.
std::string table_exceeded(const Job& J) {
  if (J.NYRS > MAXYRS)
    return "the flow cards run to " + std::to_string(J.IYRA + J.NYRS) + ": the analysis period " +
           std::to_string(J.IYRA + 1) + "-" + std::to_string(J.IYRA + J.NYRS) + " is " +
           std::to_string(J.NYRS) + " years; at most 100 fit";
  if (J.NSTA <= 0) return "no flow card before the end card: the job has no station";
  return count_of(J.NSTA, "station", "stations") + " and " +
         count_of(J.NCOMB, "combination", "combinations") + " need " +
         std::to_string(J.NSTA + J.NCOMB) + " slots; at most 5 fit";
}

// Combination stations to slots, in card order; a station without flow cards is dropped and
// the rest close up. The factors stay where the ratio card put them.
void combination_slots(Job& J) {
  for (int m = 1; m <= J.NCOMB; ++m) {
    int found = 0;
    for (int l = 1; l <= J.NSTCMB(m); ++l) {
      const int k = slot_of(J, J.ICOMB(m, l));
      if (k == 0) continue;
      found = found + 1;
      J.KCOMB(m, found) = k;
    }
    J.NSTCMB(m) = found;
  }
}

// Tandem groups to slots. The group's test is kept only for the stations that have flow cards:
// a group whose downstream station has none heads no slot (IDSTA = 0), and an upstream station
// without flow cards is left out of its group, the others closing up in card order, so that
// NUPST counts exactly the slots in KUSTA.
void tandem_slots(Job& J) {
  for (int t = 1; t <= J.NTNDM; ++t) {
    const int k = slot_of(J, J.IDSTA(t));
    J.IDSTA(t) = k;
    if (k == 0) continue;
    int found = 0;
    for (int l = 1; l <= J.NUSTA(t); ++l) {
      const int u = slot_of(J, J.IUSTA(t, l));
      if (u == 0) continue;
      found = found + 1;
      J.KUSTA(k, found) = u;
    }
    J.NUPST(k) = found;
  }
}

// Consistency tests to slots. Each slot in order is compared with the current INDEP first and
// only otherwise with the current IDEP, so a number already replaced by a slot can be matched
// again by a later station of that number. A test that names a station without flow cards is
// left out, and so is the test of a card that names one station twice: either becomes a test of
// a station against itself, which holds the standard deviation to the range of its own and so
// leaves it unchanged.
void consistency_slots(Job& J) {
  for (int j = 1; j <= J.NCSTY; ++j) {
    const int independent = J.INDEP(j), dependent = J.IDEP(j);
    if (slot_of(J, independent) == 0 || slot_of(J, dependent) == 0) {
      J.INDEP(j) = J.IDEP(j) = 1;
      continue;
    }
    for (int k = 1; k <= J.NSTA; ++k) {
      if (J.ISTA(k) == J.INDEP(j))
        J.INDEP(j) = k;
      else if (J.ISTA(k) == J.IDEP(j))
        J.IDEP(j) = k;
    }
    // With both stations known, INDEP always ends as a slot. IDEP misses its station only when
    // INDEP held the same number at that slot: when the card names one station twice, or when
    // INDEP had already become a slot equal to that station's number, so that IDEP keeps a
    // number that is itself a slot of the pass.
    if (dependent == independent) J.IDEP(j) = J.INDEP(j);
  }
}

}  // namespace

void setup_slots(Job& J) {
  if (J.IPASS == 1) J.NYRS = 0;
  for (int k = J.KFIRST; k <= MAXSTA; ++k) {
    J.NUPST(k) = 0;
    J.ICARD1(k) = 0;
    J.NCARDS(k) = 0;
    for (int i = 1; i <= 12; ++i) J.KEXTND(i, k) = J.NCONC(i, k) = 0;
    J.ISTA(k) = 1000 - k;  // a placeholder that no station number is compared with
    for (int t = 1; t <= MAXMOS; ++t) J.Q(t, k) = -1.0;
    for (int i = 1; i <= 12; ++i) {
      J.NYEARS(i, k) = 0;
      J.INCRMT(i, k) = 0.0;
      J.QMIN(i, k) = BIG;
    }
  }
}

void read_flow_cards(Job& J, Units& io) {
  const FlowFieldNames names = flow_field_names(J);
  for (;;) {
    read_flow_card(J, io, names);
    if (J.ISTCD <= 0) break;  // the end card
    const int k = station_slot(J, io);
    J.IYR = J.IYRCD - J.IYRA;
    if (J.IPASS == 1 && J.IYR > J.NYRS) J.NYRS = J.IYR;
    if (J.IYR <= 0 || J.IYR > J.NYRS) unacceptable_year(J.IYRCD, year_outside(J));
    store_flows(J, k);
  }

  J.NSTA1 = J.NSTA + 1;
  if (J.NYRS > MAXYRS || J.NSTA + J.NCOMB > MAXSTA || J.NSTA <= 0)
    dimension_exceeded(J, table_exceeded(J));
  J.NSTAP(J.IPASS) = J.NSTA;
  J.NSTA2 = 2 * J.NSTA;

  assign_group_slots(J);
}

void assign_group_slots(Job& J) {
  combination_slots(J);
  tandem_slots(J);
  consistency_slots(J);
}

void assign_combination_slots(Job& J) { combination_slots(J); }

}  // namespace flowsynth
