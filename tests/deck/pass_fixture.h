// A pass start run in memory, as the run driver carries it out, for the deck tests: the job
// storage with the job-control values the driver would have set, the deck, and the report.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "deck/flow_cards.h"
#include "deck/group_cards.h"
#include "records/errors.h"
#include "support.h"

namespace flowsynth::test {

// Job-control values as punched; the fixture reduces IYRA and IMNTH as the job set-up does.
struct Control {
  int IYRA = 1950, IMNTH = 10, IANAL = 1, NSTA = 0;
  int NCOMB = 0, NTNDM = 0, NCSTY = 0, IGNRL = 0;
};

struct Pass {
  std::unique_ptr<Job> job = std::make_unique<Job>();
  Job& J = *job;
  Io io;

  explicit Pass(const std::string& deck_text, const Control& c = {}) : io(deck_text) {
    J.IYRA = c.IYRA - 1;
    J.IMNTH = c.IMNTH - 1;
    J.IANAL = c.IANAL;
    J.NSTA = c.NSTA;
    J.NCOMB = c.NCOMB;
    J.NTNDM = c.NTNDM;
    J.NCSTY = c.NCSTY;
    J.IGNRL = c.IGNRL;
    J.IPASS = 1;
    J.KFIRST = 1;
    J.NSTAPV = 0;
    J.NSTA1 = J.NSTA + 1;
    J.NSTA2 = 2 * J.NSTA;
  }

  // The pass start of the driver: month table, group cards, slots, consistency cards, then the
  // statistics or flow cards. False when the job was abandoned.
  bool start() {
    try {
      if (J.IANAL > 0) J.NSTA = J.NSTAPV;
      build_month_table(J);
      read_group_cards(J, io.units);
      setup_slots(J);
      read_consistency_cards(J, io.units);
      if (J.IANAL <= 0)
        read_statistics_cards(J, io.units);
      else
        read_flow_cards(J, io.units);
    } catch (const JobEnd& e) {
      report_job_end(J, io.units, e);
      return false;
    }
    return true;
  }

  std::string report() { return io.report.text(); }
  // The next card the deck would give, or "<end>": shows how far the cards were read.
  std::string next_card() {
    std::string_view line;
    return io.deck.next(&line) ? std::string(line) : "<end>";
  }
};

// A card in the layout (1X,I7,9I8): the combination, tandem-group and consistency-test cards.
inline std::string group_card(const std::vector<int>& values) {
  std::string s = " ";
  char f[16];
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::snprintf(f, sizeof f, i == 0 ? "%7d" : "%8d", values[i]);
    s += f;
  }
  return s;
}

// A flow card (1X,I3,I4,12F6.0) with its twelve fields as punched, each right-justified.
inline std::string flow_card(int station, int year, const std::vector<std::string>& fields) {
  char head[16];
  std::snprintf(head, sizeof head, " %3d%4d", station, year);
  std::string s = head;
  for (const auto& f : fields) s += std::string(6 - f.size(), ' ') + f;
  return s;
}

// A flow card with the same field in all twelve months.
inline std::string flow_card(int station, int year, const std::string& field) {
  return flow_card(station, year, std::vector<std::string>(12, field));
}

inline const std::string kEndCard = "   0";

}  // namespace flowsynth::test
