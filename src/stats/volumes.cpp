// Maximum and minimum monthly flows and 1-, 6- and 54-month volumes.
//
// One scan of a slot serves the recorded flows of a pass and the periods of a complete series
// (the completed record, generated flows). The two uses differ only in how they read a month,
// which `scan_month` settles in one place:
//   - recorded flows may have missing months (-1.0): a missing month ends the current run, and
//     a 6- or 54-month volume counts only once its run holds that many months; the combination
//     series are formed month by month as the scan goes;
//   - a period has no missing months; its volumes start afresh at the first month of the period,
//     the 6- and 54-month maxima are assigned (not compared) until the first full window, which
//     therefore enters the maximum but not the minimum.
#include "stats/volumes.h"

#include <cmath>
#include <string>

#include "driver/messages.h"
#include "records/fields.h"
#include "records/heading.h"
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

// Which series a scan reads, and from where.
struct Scan {
  bool period = false;  // a period of a complete series rather than the recorded flows
  int t0 = 1;           // month index before the first month scanned
  int years = 0;        // years scanned
};

// The running state of one slot's scan, and the volumes found so far: vol[i] is VOL(i, s) and
// avmo AVMO(s) until the scan stores them.
struct Running {
  int run = 0;    // recorded flows: months in the current run of recorded months
  Real sum6;      // running 6-month volume
  Real sum54;     // running 54-month volume
  int count = 0;  // months entered in the average
  Real vol[31];
  Real avmo;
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

// The running volume of w months (6 or 54) once month t has been added to `sum`. `len` is the
// run length of the recorded flows or the number of months of the period so far; q[t - 1] is
// Q(t, s).
// kPeriod: scan.period, known when the scan is compiled.
template <bool kPeriod>
[[gnu::always_inline]] inline void window(const Real* q, int t, int len, int w, Real& sum,
                                         Real& largest, Real& smallest) {
  if constexpr (kPeriod) {
    if (len <= w) {
      largest = sum;
      return;
    }
    sum -= q[t - w - 1];
  } else {
    if (len < w) return;
    if (len > w) sum -= q[t - w - 1];
  }
  if (sum > largest) largest = sum;
  if (sum < smallest) smallest = sum;
}

// Month t (month column m) of slot s; `k` is its place in the period (1 for the first month).
template <bool kPeriod>
[[gnu::always_inline]] inline void scan_month(Job& J, int s, const Real* q, int t, int m, int k,
                                             Running& r) {
  int len = k;
  if constexpr (!kPeriod) {
    r.run = r.run + 1;
    if (s > J.NSTA) form_combination_month(J, t, s, s - J.NSTA);
    if (q[t - 1] == kMissingFlow) {
      r.run = 0;
      r.sum6 = 0.0;
      r.sum54 = 0.0;
      return;
    }
    len = r.run;
  }
  const double x = q[t - 1];
  if (x > r.vol[m]) r.vol[m] = x;
  if (x < r.vol[m + 15]) r.vol[m + 15] = x;
  if (x > r.vol[kLargest1]) r.vol[kLargest1] = x;
  if (x < r.vol[kSmallest1]) r.vol[kSmallest1] = x;
  r.sum6 += x;
  r.sum54 += x;
  window<kPeriod>(q, t, len, 6, r.sum6, r.vol[kLargest6], r.vol[kSmallest6]);
  window<kPeriod>(q, t, len, 54, r.sum54, r.vol[kLargest54], r.vol[kSmallest54]);
  r.avmo += x;
  r.count = r.count + 1;
}

// The scan of slot s: VOL(1..30, s) and AVMO(s). The running state stays in this function, so
// that the running sums are held in registers from month to month.
template <bool kPeriod>
void scan_slot(Job& J, const Scan& scan, int s) {
  Running r;
  for (int i = 1; i <= 15; ++i) r.vol[i] = -1.0E9;
  for (int i = 16; i <= 30; ++i) r.vol[i] = 1.0E9;
  r.avmo = 0.0;
  // The months read, t0 + 1 .. t0 + 12 years, and the windows before them lie in the series.
  if (scan.years > 0) {
    check_index(scan.t0 + 1, MAXMOS);
    check_index(scan.t0 + 12 * scan.years, MAXMOS);
  }
  const Real* q = J.Q.column(s);  // q[t - 1] is Q(t, s)
  int t = scan.t0;
  for (int iy = 1; iy <= scan.years; ++iy) {
    for (int m = 1; m <= 12; ++m) {
      t = t + 1;
      scan_month<kPeriod>(J, s, q, t, m, t - scan.t0, r);
    }
  }
  for (int i = 1; i <= 30; ++i) J.VOL(i, s) = r.vol[i];
  if (r.count > 0)
    J.AVMO(s) = r.avmo / static_cast<double>(r.count);
  else
    J.AVMO(s) = 0.0;
}

void scan_slots(Job& J, const Scan& scan) {
  for (int s = J.KFIRST; s <= J.NSTA + J.NCOMB; ++s) {
    if (scan.period)
      scan_slot<true>(J, scan, s);
    else
      scan_slot<false>(J, scan, s);
  }
}

void volume_header(Job& J, Units& io) {
  write(*io.report, kVolumeHeader, each(1, 12, [&](int m) { return J.MONTH(m); }));
}

// The rows of the maximum table (after its title), then the minimum table, whose rows end after
// the 54-month volume. A volume that prints as asterisks is named on standard error with the
// largest flow of its slot, once a slot in the section `section` (and once a job for the
// periods of generated flows: `kind` 3 of NOTED).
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
    if (generated) {
      if (J.NOTED(3, s) != 0) continue;
      J.NOTED(3, s) = 1;
    }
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
  scan_slots(J, Scan{false, 1, J.NYRS});
  write(*io.report, kMaxRecordedTitle);
  volume_tables(J, io, "MAXIMUM AND MINIMUM VOLUMES OF RECORDED FLOWS", false);
}

void scan_period_volumes(Job& J) {
  // A period of the completed record starts at the month index of its first year; a generation
  // period always occupies year indices 1..NYPER of the flow array.
  const int t0 = J.ISTAGE > 0 ? 12 * (J.IPER - 1) * J.MXRCS + 1 : 1;
  scan_slots(J, Scan{true, t0, J.NYPER});
}

void period_volumes(Job& J, Units& io, bool scanned) {
  if (!scanned) scan_period_volumes(J);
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
