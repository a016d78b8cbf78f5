// Monthly statistics rebuilt from generalized statistics as a smooth seasonal cycle: the mean
// stays near AVMX for three months, falls in equal steps to AVMN, stays there three months and
// climbs back; the standard deviation is SDAV throughout, skews and increments are zero, the
// correlations between stations are the same in every month, and a station's correlation with
// its own preceding month is lower in the high months and higher in the low months.
#include "gen/from_general.h"

namespace flowsynth {
namespace {

// Month column c taken round the year into 1..12: 0 is column 12, -1 column 11, 13 column 1.
int column(int c) { return ((c - 1) % 12 + 12) % 12 + 1; }

void station_from_general(Job& J, int s) {
  const int nsta = J.NSTA;
  const int own = nsta + s;  // the companion of the station's own preceding month
  // Taken round the year: a job that never read or computed its generalized statistics (flow
  // cards with IGNRL = 1) holds no month here, and must still stay within the year.
  const int maxmo = column(J.MAXMO(s));
  const int minmo = column(J.MINMO(s));

  // Months between the high block ending at MAXMO and the low block ending at MINMO (nf), and
  // between the low block and the next high block (nr).
  int nf = minmo - maxmo - 3;
  if (nf < 0) nf += 12;
  const int nr = 6 - nf;

  for (int m = 1; m <= 12; ++m) {
    J.SKEW(m, s) = 0.0;
    J.INCRMT(m, s) = 0.0;
    J.STDDEV(m, s) = J.SDAV(s);
    for (int j = 1; j <= nsta; ++j) {
      J.CORR(m, s, nsta + j) = 0.0;
      if (j < s) {
        J.CORR(m, s, j) = J.RAV(s, j);
        J.CORR(m, j, s) = J.CORR(m, s, j);
      }
    }
    J.CORR(m, s, own) = J.RAV(s, s);
    J.CORR(m, s, s) = 1.0;
  }

  // Serial correlations of the high and low seasons; lo is taken from hi before hi is limited.
  double hi = J.RAV(s, s) + 0.15;
  double lo = hi - 0.3;
  if (hi > 0.98) hi = 0.98;
  if (lo < 0.0) lo = 0.0;

  J.XMEAN(maxmo, s) = J.AVMX(s) - 0.1;
  J.XMEAN(column(maxmo - 1), s) = J.AVMX(s) + 0.2;
  J.XMEAN(column(maxmo - 2), s) = J.AVMX(s) - 0.1;
  for (int i = 0; i <= 2; ++i) J.CORR(column(maxmo - i), s, own) = lo;

  for (int i = 0; i <= 2; ++i) {
    J.XMEAN(column(minmo - i), s) = J.AVMN(s);
    J.CORR(column(minmo - i), s, own) = hi;
  }

  if (nf > 0) {
    const double d = ((J.AVMX(s) - 0.1) - J.AVMN(s)) / (nf + 1);
    for (int i = 1; i <= nf; ++i)
      J.XMEAN(column(maxmo + i), s) = J.XMEAN(maxmo, s) - i * d;
  }
  if (nr > 0) {
    const double d = ((J.AVMX(s) - 0.1) - J.AVMN(s)) / (nr + 1);
    for (int i = 1; i <= nr; ++i)
      J.XMEAN(column(minmo + i), s) = i * d + J.XMEAN(minmo, s);
  }
}

}  // namespace

void statistics_from_general(Job& J) {
  for (int s = 1; s <= J.NSTA; ++s) station_from_general(J, s);
  // Built once per job; the statistics now stand for a record without missing months.
  J.IGNRL = 0;
  J.MISS = 0;
}

}  // namespace flowsynth
