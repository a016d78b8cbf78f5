// The completed record back to flows, station by station: the deviates are turned into
// logarithms (with limits that hold for reconstituted months only) and into flows, checked
// against the tandem group, listed as RECORDED AND RECONSTITUTED FLOWS with a flag beside
// every month, punched as flow cards, and kept on scratch file B for the later passes.
#include "correl/flow_listing.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "job/messages.h"
#include "maths/elementary.h"
#include "records/fields.h"
#include "records/heading.h"
#include "records/notes.h"
#include "records/record.h"
#include "records/scratch.h"
#include "stats/adjusted.h"

namespace flowsynth {
namespace {

const Layout kTitle("(' RECORDED AND RECONSTITUTED FLOWS')");
const Layout kPassLine("(' PASS',I3)");
const Layout kStationHeader("(/,'  STA  YEAR',12I8,6X,'TOTAL')");
const Layout kFlowCard("(2I4,12I6)");
const Layout kYearRow("(1X,I4,I6,I8,A1,11(I7,A1),I10)");
const Layout kMeanRow("(/,4X,'MEAN,',3X,12F8.1,F11.1)");

// Records the listing may pass over on scratch file B to reach the end of the written ones.
constexpr int kMaxSkips = 100;

// The logarithm deviate k of the normal standard deviate z in a column of skew g (the inverse
// of the Wilson-Hilferty transformation), as a 4-byte real.
double skewed_deviate(double z, double g) {
  if (g == 0.0) return z;
  const double b = (z - g / 6.0) * g / 6.0 + 1.0;
  return r4(((b * b * b) - 1.0) * 2.0 / g);
}

// Limits of a reconstituted month: the part of k above 2.0 is shrunk in the ratio
// 0.3 : STDDEV when the column's spread exceeds 0.3; then k stays on the bounded side of the
// skewed distribution, at or beyond -2/g. With STDDEV 0.6, k = 3.0 becomes 2.5.
double limit_reconstituted(double k, double sd, double g) {
  if (k > 2.0 && sd > 0.3) k = r4((k - 2.0) * 0.3 / sd + 2.0);
  if (g != 0.0) {
    const double bound = -2.0 / g;
    if (g < 0.0 && k > bound) k = r4(bound);
    if (g > 0.0 && k < bound) k = r4(bound);
  }
  return k;
}

// Converts, lists and punches slot s; `printed` is false for a station carried over from an
// earlier pass, which is converted only.
void convert_station(Job& J, Units& io, int s, bool printed) {
  const int nyrs = J.NYRS;
  const bool tandem = tandem_testable(J, s);
  if (printed) write(*io.report, kStationHeader, each(1, 12, [&](int m) { return J.MONTH(m); }));
  // Flows, totals and means that print as asterisks, in the listing and on the cards.
  AsteriskWatch listed(printed ? io.report : nullptr);
  // (Report and cards on one console unit are watched as one.)
  AsteriskWatch punched(printed && J.IPCHQ > 0 && io.cards != io.report ? io.cards : nullptr);
  unsigned months = 0;
  for (int m = 1; m <= 12; ++m) J.QAVG(m) = 0.0;
  J.TAVG = 0.0;

  for (int iy = 1; iy <= nyrs; ++iy) {
    std::int64_t flow[13];
    char flag[13];
    std::int64_t total = 0;
    for (int m = 1; m <= 12; ++m) {
      const int t = month_index(iy, m);
      const bool reconstituted = J.QFLAG(t, s) == 'E';
      const double g = J.SKEW(m, s), sd = J.STDDEV(m, s);
      double k = skewed_deviate(J.Q(t, s), g);
      if (reconstituted) k = limit_reconstituted(k, sd, g);
      const Real L = k * sd + J.XMEAN(m, s);
      J.Q(t, s) = maths::pow(10.0, static_cast<double>(L)) - J.INCRMT(m, s);
      // A negative flow stays only in a column where one was recorded.
      if (J.Q(t, s) < 0.0 && J.QMIN(m, s) >= 0.0) J.Q(t, s) = 0.0;
      flag[m] = J.QFLAG(t, s);
      if (tandem) {
        Real upstream = 0.0;
        for (int j = 1; j <= J.NUPST(s); ++j) upstream += J.Q(t, J.KUSTA(s, j));
        if (J.Q(t, s) <= upstream) {
          flag[m] = '+';
          if (reconstituted) {
            // A reconstituted downstream flow is raised to the sum of its upstream flows.
            flag[m] = '=';
            J.Q(t, s) = upstream;
          }
        }
      }
      flow[m] = round_flow(J.Q(t, s));
      total = add_flow(total, flow[m]);
      J.QAVG(m) += J.Q(t, s) / static_cast<double>(nyrs);
    }
    if (!printed) continue;
    const int year = J.IYRA + iy;
    if (J.IPCHQ > 0) {
      write(*io.cards, kFlowCard, J.ISTA(s), year, each(1, 12, [&](int m) { return flow[m]; }));
      months |= month_bits(punched.take(), 2);
    }
    {
      RecordWriter w(*io.report, kYearRow);
      w.i(J.ISTA(s));
      w.i(year);
      for (int m = 1; m <= 12; ++m) {
        w.i(flow[m]);
        w.a(std::string_view(&flag[m], 1));
      }
      w.i(total);
      w.end();
    }
    months |= month_bits(listed.take(), 2, 2);
    J.TAVG += total == kNoInteger ? std::numeric_limits<double>::quiet_NaN()
                                  : static_cast<double>(total);
  }

  J.TAVG = J.TAVG / static_cast<double>(nyrs);
  if (!printed) return;
  write(*io.report, kMeanRow, each(1, 12, [&](int m) { return J.QAVG(m); }), J.TAVG);
  months |= month_bits(listed.take(), 0);
  if (listed.fields() == 0 && punched.fields() == 0) return;
  note_asterisks(io, *io.report, "RECORDED AND RECONSTITUTED FLOWS", slot_subject(J, s),
                 unshowable_flows(J, s, months, listed.fields(), punched.fields()) +
                     "; these figures are not usable");
}

}  // namespace

// The tandem test of slot s compares its flow with the sum of its upstream flows. Only slots
// before s hold flows when s is converted; a group with an upstream station anywhere else (a
// later slot still holding deviates, or no station of the pass at all) gets no test.
bool tandem_testable(const Job& J, int s) {
  if (J.NUPST(s) <= 0) return false;
  for (int j = 1; j <= J.NUPST(s); ++j) {
    const int u = J.KUSTA(s, j);
    if (u < 1 || u >= s) return false;
  }
  return true;
}

void flows_listing(Job& J, Units& io) {
  const bool several_passes = J.NPASS > 1;
  ScratchUnit b = ScratchUnit::B(J, io);
  if (several_passes) b.position_at_end(kMaxSkips);

  page_heading(*io.report, J.STAMP);
  write(*io.report, kTitle);
  if (several_passes) write(*io.report, kPassLine, J.IPASS);

  for (int s = 1; s <= J.NSTA; ++s) {
    convert_station(J, io, s, s > J.NSTAPV);
    if (several_passes) append_analysis_record(J, io, s);
    if (J.MISS == 1) completed_record_statistics(J, s);
  }
  if (several_passes) J.IRECB = J.NRECB;
}

}  // namespace flowsynth
