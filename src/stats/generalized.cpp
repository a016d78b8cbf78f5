// Generalized statistics: the monthly statistics of each station condensed into the average
// correlations over the year, the wettest and driest three-month windows of the monthly means
// of the logarithms, and the average monthly standard deviation.
#include "stats/generalized.h"

#include "records/record.h"

namespace flowsynth {
namespace {

const Layout kTitle("(/,' GENERALIZED STATISTICS',/,/,' ST1 ST2  RAV')");
const Layout kRavRow("(1X,I3,I4,12F6.3)");
const Layout kStationHeader("(/,'     STA  AVMX  AVMN  SDAV MAXMO MINMO')");
const Layout kStationRow("(I8,3F6.3,2I6)");

// W(m): the sum of the three monthly means of the window ending in column m, counted cyclically
// (the window ending in column 1 covers columns 11, 12 and 1), added from the earliest column
// to the latest. It is held as a 4-byte real, like the extremes it is compared with, so that
// equal windows compare equal and the tie rules hold.
double window(const Job& J, int s, int m) {
  const int first = m >= 3 ? m - 2 : m + 10;
  const int second = m >= 2 ? m - 1 : 12;
  return r4(J.XMEAN(first, s) + J.XMEAN(second, s) + J.XMEAN(m, s));
}

// AVMX, AVMN and the columns where their windows end. Ties keep the earlier window, except that
// a second window equal to the first becomes the minimum.
void three_month_extremes(Job& J, int s) {
  J.AVMX(s) = window(J, s, 1);
  J.AVMN(s) = J.AVMX(s);
  J.MAXMO(s) = 1;
  J.MINMO(s) = 1;
  const double w2 = window(J, s, 2);
  if (J.AVMX(s) < w2) {
    J.AVMX(s) = w2;
    J.MAXMO(s) = 2;
  } else {
    J.AVMN(s) = w2;
    J.MINMO(s) = 2;
  }
  for (int m = 3; m <= 12; ++m) {
    const double w = window(J, s, m);
    if (J.AVMX(s) < w) {
      J.AVMX(s) = w;
      J.MAXMO(s) = m;
    }
    if (J.AVMN(s) > w) {
      J.AVMN(s) = w;
      J.MINMO(s) = m;
    }
  }
  J.AVMX(s) = J.AVMX(s) / 3.0;
  J.AVMN(s) = J.AVMN(s) / 3.0;
}

}  // namespace

void generalized_statistics(Job& J, Units& io) {
  const int nsta = J.NSTA;
  write(*io.report, kTitle);
  for (int s = 1; s <= nsta; ++s) {
    // The triangle of average correlations: with each earlier station in the same month, and on
    // the diagonal with the station's own preceding month. Summed month by month into RAV.
    for (int k = 1; k <= s; ++k) {
      Real& rav = J.RAV(s, k);
      rav = 0.0;
      for (int m = 1; m <= 12; ++m) rav += k < s ? J.CORR(m, s, k) : J.CORR(m, s, nsta + s);
      rav = rav / 12.0;
      write(*io.report, kRavRow, J.ISTA(s), J.ISTA(k), rav);
    }
    three_month_extremes(J, s);
    const Table2<Real, 12, MAXSTA>& sd = J.STDDEV;
    J.SDAV(s) = (sd(1, s) + sd(2, s) + sd(3, s) + sd(4, s) + sd(5, s) + sd(6, s) + sd(7, s) +
                 sd(8, s) + sd(9, s) + sd(10, s) + sd(11, s) + sd(12, s)) /
                12.0;
  }
  write(*io.report, kStationHeader);
  for (int s = 1; s <= nsta; ++s)
    write(*io.report, kStationRow, J.ISTA(s), J.AVMX(s), J.AVMN(s), J.SDAV(s),
          J.MONTH(J.MAXMO(s)), J.MONTH(J.MINMO(s)));
}

}  // namespace flowsynth
