// Maximum and minimum monthly flows and 1-, 6- and 54-month volumes.
//
// The same scan serves the recorded flows of a pass and the periods of a complete series (the
// completed record, generated flows), which differ in how they read a month:
//   - recorded flows may have missing months (-1.0): a missing month ends the current run, and
//     a 6- or 54-month volume counts only once its run holds that many months; the combination
//     series are formed month by month as the scan goes;
//   - a period has no missing months; its volumes start afresh at the first month of the period,
//     the 6- and 54-month maxima are assigned (not compared) until the first full window, which
//     therefore enters the maximum but not the minimum.
// The recorded flows are scanned a slot at a time; a period four slots side by side, each slot
// by the same steps in the same order as alone, so that the running sums of the four, each a
// chain of roundings from month to month, are made at once.
#include "stats/volumes.h"

#include <cmath>
#include <string>

#include "job/messages.h"
#include "records/fields.h"
#include "records/heading.h"
#include "records/notes.h"
#include "records/record.h"

namespace flowsynth {
namespace {

const Layout kMaxRecordedTitle("(/,' MAXIMUM VOLUMES OF RECORDED FLOWS')");
const Layout kMaxCompletedTitle(
    "(/,' MAXIMUM VOLUMES FOR PERIOD',I3,' OF',I4,' YEARS OF RECORDED AND RECONSTITUTED FLOWS')");
const Layout kMaxSyntheticTitle(
    "(/,' MAXIMUM VOLUMES FOR PERIOD',I3,' OF',I4,' YEARS OF SYNTHETIC FLOWS')");
const Layout kMinTitle("(/,' MINIMUM VOLUMES')");
const Layout kVolumeHeader("(1X,' STA',12I7,'    1-MO    6-MO    54-MO   AV MO')");
const Layout kVolumeRow("(1X,I4,12I7,2I8,I9,I8)");

constexpr double kMissingFlow = -1.0;

// Rows of VOL(., s): 1..12 largest flow of each month column, 13/14/15 largest 1-, 6- and
// 54-month volume; the smallest values 15 rows further on.
constexpr int kLargest1 = 13, kLargest6 = 14, kLargest54 = 15;
constexpr int kSmallest1 = 28, kSmallest6 = 29, kSmallest54 = 30;

// Four 4-byte reals side by side, for four slots scanned at once; each operation is that of the
// four reals, in the order written (a > b ? a : b, lane by lane, is the larger as the scan of one
// slot takes it).
typedef float Lanes4 __attribute__((vector_size(16)));

// The running state of the scan of one slot (V = float) or of four side by side (V = Lanes4),
// and the volumes found so far: vol[i] is VOL(i, s) and avmo AVMO(s) until the scan stores them.
// Each running sum is a 4-byte real that every month adds to or takes from: rounded first to a
// double and then to a 4-byte real, the sum or the difference of two 4-byte reals is the one that
// 4-byte arithmetic rounds once (a double holds more than twice the digits and two more,
// 53 >= 2 * 24 + 2), so the scan adds in 4-byte arithmetic and does not wait for two conversions
// every month.
template <class V>
struct Running {
  int run = 0;   // recorded flows: months in the current run of recorded months
  V sum6{};      // running 6-month volume
  V sum54{};     // running 54-month volume
  int count = 0; // months entered in the average
  V vol[31];
  V avmo{};
  Running() {
    for (int i = 1; i <= 15; ++i) vol[i] = V{} - 1.0E9f;
    for (int i = 16; i <= 30; ++i) vol[i] = V{} + 1.0E9f;
  }
};

// Month t of combination j (slot s): the ratio-weighted sum of its stations' flows, missing as
// soon as one of them is missing.
void form_combination_month(Job& J, int t, int s, int j) {
  J.Q(t, s) = 0.0;
  for (int k = 1; k <= J.NSTCMB(j); ++k) {
    const int station = J.KCOMB(j, k);
    if (J.Q(t, station) == kMissingFlow || J.Q(t, s) == kMissingFlow)
      J.Q(t, s) = kMissingFlow;
    else
      J.Q(t, s) = J.Q(t, station) * J.RATIO(j, k) + J.Q(t, s);
  }
}

// The running volume of w months (6 or 54) once month x has been added to `sum`: `len` is the
// run length of the recorded flows or the number of months of the period so far, and `out` the
// month w months before, which leaves the window (read only when there is one).
template <bool kPeriod, class V>
[[gnu::always_inline]] inline void window(const V& out, int len, int w, V& sum, V& largest,
                                         V& smallest) {
  if constexpr (kPeriod) {
    if (len <= w) {
      largest = sum;
      return;
    }
    sum = sum - out;
  } else {
    if (len < w) return;
    if (len > w) sum = sum - out;
  }
  largest = sum > largest ? sum : largest;
  smallest = sum < smallest ? sum : smallest;
}

// Month x in month column m, with its run length or place in the period `len`, and the months
// out6 and out54 that leave the windows (read only when there are).
template <bool kPeriod, class V>
[[gnu::always_inline]] inline void enter_month(const V& x, const V& out6, const V& out54, int m,
                                              int len, Running<V>& r) {
  r.vol[m] = x > r.vol[m] ? x : r.vol[m];
  r.vol[m + 15] = x < r.vol[m + 15] ? x : r.vol[m + 15];
  r.vol[kLargest1] = x > r.vol[kLargest1] ? x : r.vol[kLargest1];
  r.vol[kSmallest1] = x < r.vol[kSmallest1] ? x : r.vol[kSmallest1];
  r.sum6 = r.sum6 + x;
  r.sum54 = r.sum54 + x;
  window<kPeriod>(out6, len, 6, r.sum6, r.vol[kLargest6], r.vol[kSmallest6]);
  window<kPeriod>(out54, len, 54, r.sum54, r.vol[kLargest54], r.vol[kSmallest54]);
  r.avmo = r.avmo + x;
  r.count = r.count + 1;
}

// VOL(1..30, s) and AVMO(s) from a finished scan, lane l of the four when V is Lanes4.
float lane(float v, int) { return v; }
float lane(const Lanes4& v, int l) { return v[l]; }
template <class V>
void store_scan(Job& J, const Running<V>& r, int l, int s) {
  for (int i = 1; i <= 30; ++i) J.VOL(i, s) = lane(r.vol[i], l);
  if (r.count > 0)
    J.AVMO(s) = static_cast<double>(lane(r.avmo, l)) / static_cast<double>(r.count);
  else
    J.AVMO(s) = 0.0;
}

// The scan of slot s of the recorded flows. The running state stays in this function, so that
// the running sums are held in registers from month to month.
void scan_recorded_slot(Job& J, int s) {
  Running<float> r;
  const int years = J.NYRS;
  if (years > 0) check_index(1 + 12 * years, MAXMOS);
  const Real* q = J.Q.column(s);  // q[t - 1] is Q(t, s)
  for (int t = 2; t <= 1 + 12 * years; ++t) {
    r.run = r.run + 1;
    if (s > J.NSTA) form_combination_month(J, t, s, s - J.NSTA);
    if (q[t - 1] == kMissingFlow) {
      r.run = 0;
      r.sum6 = 0.0f;
      r.sum54 = 0.0f;
      continue;
    }
    // The months that leave the windows, 6 and 54 months back, are in the run when they do.
    const float x = q[t - 1].f();
    const float out6 = r.run > 6 ? q[t - 7].f() : 0.0f;
    const float out54 = r.run > 54 ? q[t - 55].f() : 0.0f;
    enter_month<false>(x, out6, out54, month_of(t), r.run, r);
  }
  store_scan(J, r, 0, s);
}

// The scan of a period, the years t0 + 1 .. t0 + 12 years of the slots first..last, four at a
// time: the months of four slots side by side, x[k - 1] month k of the period.
void scan_period_slots(Job& J, int t0, int years, int first, int last) {
  if (years > 0) {
    check_index(t0 + 1, MAXMOS);
    check_index(t0 + 12 * years, MAXMOS);
  }
  const int months = 12 * years;
  Lanes4 x[MAXMOS];
  for (int s0 = first; s0 <= last; s0 += 4) {
    for (int l = 0; l < 4; ++l) {
      const int s = s0 + l <= last ? s0 + l : s0;  // a lane beyond the slots repeats the first
      const Real* q = J.Q.column(s) + t0;         // q[k - 1] is month k of the period
      for (int k = 0; k < months; ++k) x[k][l] = q[k].f();
    }
    Running<Lanes4> r;
    for (int k = 1; k <= months; ++k) {
      const Lanes4& now = x[k - 1];
      enter_month<true>(now, k > 6 ? x[k - 7] : now, k > 54 ? x[k - 55] : now, (k - 1) % 12 + 1,
                        k, r);
    }
    for (int l = 0; l < 4 && s0 + l <= last; ++l) store_scan(J, r, l, s0 + l);
  }
}

void volume_header(Job& J, Units& io) {
  write(*io.report, kVolumeHeader, each(1, 12, [&](int m) { return J.MONTH(m); }));
}

// The rows of the maximum table (after its title), then the minimum table, whose rows end after
// the 54-month volume. A volume that prints as asterisks is named on standard error with the
// largest flow of its slot, once a slot in the section `section` (and once a job and station
// for the periods of generated flows: kind 3 of NOTED).
void volume_tables(Job& J, Units& io, const std::string& section, bool generated) {
  const int last = J.NSTA + J.NCOMB;
  unsigned months[MAXSTA + 1] = {};
  int fields[MAXSTA + 1] = {};
  // The volumes of row `from` on (1 largest, 16 smallest) at the places `at` of the row's write
  // (place 0 the station, place k volume from + k - 1, place 16 the average month), leaving out
  // the volumes that no window reached (a record shorter than 54 months keeps the starting
  // value of +-1.0E9, which prints as asterisks and says just that).
  auto count = [&](int s, int from, std::uint64_t at) {
    for (int k = 1; k <= 16; ++k) {
      if ((at >> k & 1U) == 0) continue;
      if (k <= 15 && std::fabs(static_cast<double>(J.VOL(from + k - 1, s))) == 1.0E9) continue;
      fields[s] += 1;
      if (k <= 12) months[s] |= 1U << (k - 1);
    }
  };
  volume_header(J, io);
  {
    AsteriskWatch watch(io.report);
    for (int s = J.KFIRST; s <= last; ++s) {
      write(*io.report, kVolumeRow, J.ISTA(s),
            each(1, 15, [&](int i) { return round_flow(J.VOL(i, s)); }), round_flow(J.AVMO(s)));
      count(s, 1, watch.take());
    }
  }
  write(*io.report, kMinTitle);
  volume_header(J, io);
  {
    AsteriskWatch watch(io.report);
    for (int s = J.KFIRST; s <= last; ++s) {
      write(*io.report, kVolumeRow, J.ISTA(s),
            each(16, 30, [&](int i) { return round_flow(J.VOL(i, s)); }));
      count(s, 16, watch.take());
    }
  }
  for (int s = J.KFIRST; s <= last; ++s) {
    if (fields[s] == 0) continue;
    if (generated && !first_time_noted(J, 3, s)) continue;
    std::string text = count_of(fields[s], "volume", "volumes");
    text += months[s] != 0 ? " of " + month_columns(J, months[s])
                           : std::string(" of 1, 6 or 54 months or the average month");
    text += " print as asterisks (too wide for the field, or not a number): the largest flow is " +
            shown_value(J.VOL(kLargest1, s)) + " and the smallest " +
            shown_value(J.VOL(kSmallest1, s));
    if (generated) text += "; later periods are not named again";
    note_asterisks(io, *io.report, section, slot_subject(J, s),
                   text + "; these figures are not usable");
  }
}

}  // namespace

void recorded_volumes(Job& J, Units& io) {
  for (int s = J.KFIRST; s <= J.NSTA + J.NCOMB; ++s) scan_recorded_slot(J, s);
  write(*io.report, kMaxRecordedTitle);
  volume_tables(J, io, "MAXIMUM AND MINIMUM VOLUMES OF RECORDED FLOWS", false);
}

void period_volumes(Job& J, Units& io) {
  // A period of the completed record starts at the month index of its first year; a generation
  // period always occupies year indices 1..NYPER of the flow array.
  const int t0 = J.ISTAGE > 0 ? 12 * (J.IPER - 1) * J.MXRCS + 1 : 1;
  scan_period_slots(J, t0, J.NYPER, J.KFIRST, J.NSTA + J.NCOMB);
  heading_without_values(*io.report);
  write(*io.report, J.ISTAGE > 0 ? kMaxCompletedTitle : kMaxSyntheticTitle, J.IPER, J.NYPER);
  const std::string section = "MAXIMUM AND MINIMUM VOLUMES FOR PERIOD " + std::to_string(J.IPER) +
                              " OF " + std::to_string(J.NYPER) + " YEARS OF " +
                              (J.ISTAGE > 0 ? "RECORDED AND RECONSTITUTED" : "SYNTHETIC") +
                              " FLOWS";
  volume_tables(J, io, section, J.ISTAGE <= 0);
}

void completed_record_volumes(Job& J, Units& io) {
  if (J.MXRCS <= 0) return;
  J.IPER = 0;
  int left = J.NYRS;
  while (left > 0) {
    J.IPER = J.IPER + 1;
    J.NYPER = J.MXRCS;
    left = left - J.MXRCS;
    if (left < 0) {
      J.NYPER = left + J.MXRCS;
      left = 0;
    }
    period_volumes(J, io);
  }
}

}  // namespace flowsynth
