// Record extension of short records and the consistency-test limits, on jobs whose flows are
// already logarithms as the frequency statistics leave them.
#include "stats/extension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "support.h"

namespace flowsynth {
namespace {

// A job of `nsta` stations (101, 102, ...) and `nyrs` years of logarithms, MISS = 1, every month
// recorded with a value that varies from month to month, XMEAN 1.0 and STDDEV 0.1 everywhere.
std::unique_ptr<Job> log_job(int nsta, int nyrs) {
  auto J = std::make_unique<Job>();
  std::memcpy(J->STAMP, test::kStamp, 23);
  J->NSTA = nsta;
  J->NYRS = nyrs;
  J->KFIRST = 1;
  J->MISS = 1;
  for (int m = 1; m <= 12; ++m) J->MONTH(m) = m;
  for (int s = 1; s <= nsta; ++s) {
    J->ISTA(s) = 100 + s;
    J->Q(1, s) = BIG;
    for (int t = 2; t <= 12 * nyrs + 1; ++t) J->Q(t, s) = 1.0 + 0.0625 * ((t * 5 + s * 3) % 7);
    for (int m = 1; m <= 12; ++m) {
      J->XMEAN(m, s) = 1.0;
      J->STDDEV(m, s) = 0.1;
    }
  }
  return J;
}

// Column m of slot s over the years 1, 2, ...: BIG for a missing year. Years beyond the list
// are missing too.
void set_column(Job& J, int s, int m, const std::vector<double>& years) {
  for (int iy = 1; iy <= J.NYRS; ++iy)
    J.Q(month_index(iy, m), s) = iy <= static_cast<int>(years.size()) ? years[iy - 1] : BIG;
}

// NYEARS as the frequency statistics count it: the recorded months of each column.
void count_years(Job& J) {
  for (int s = 1; s <= J.NSTA; ++s)
    for (int m = 1; m <= 12; ++m) {
      J.NYEARS(m, s) = 0;
      for (int iy = 1; iy <= J.NYRS; ++iy)
        if (J.Q(month_index(iy, m), s) != BIG) J.NYEARS(m, s) += 1;
    }
}

// x(i) = 1 + i/8 for years 1..n, and the same shifted by `shift`: a perfectly correlated pair.
std::vector<double> eighths(int n, double shift) {
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(1.0 + 0.125 * i + shift);
  return v;
}

TEST(EffectiveRecordLength, WorkedExamples) {
  struct Case { int nc, nk; double r, e; };
  const Case cases[] = {
      {10, 30, 0.9, 10.0 / (1.0 - 0.81 * 20.0 / 30.0)},  // about 21.7
      {10, 30, 0.0, 10.0},                              // uncorrelated: never above nc
      {10, 30, -0.9, 10.0 / (1.0 - 0.81 * 20.0 / 30.0)}, // the sign does not matter
      {12, 12, 0.9, 12.0},                              // no extra months
  };
  for (const auto& c : cases)
    EXPECT_NEAR(effective_record_length(c.nc, c.nk, c.r), c.e, 1e-12) << c.nc << " " << c.nk << " " << c.r;
  EXPECT_NEAR(effective_record_length(10, 30, 0.9), 21.739, 0.001);
}

// Station 101 has 8 values in column 1. 102 has 9 and follows it exactly (shifted by 1.0):
// effective length 8 / (1 - 1/9) = 9. 103 has 30 and follows it exactly (shifted by 2.0):
// effective length 30. The later but longer station is chosen; with r = 1 and equal spreads the
// mean becomes XMEAN(1,103) - 2.0 and the standard deviation STDDEV(1,103).
TEST(RecordExtension, ChoosesTheLongestEffectiveRecordOverAnEarlierStation) {
  auto J = log_job(3, 30);
  set_column(*J, 1, 1, eighths(8, 0.0));
  std::vector<double> y3 = eighths(8, 2.0);
  for (int iy = 9; iy <= 30; ++iy) y3.push_back(3.0 + 0.0625 * (iy % 4));
  std::vector<double> y2 = eighths(8, 1.0);
  y2.push_back(y3[8] - 1.0);
  set_column(*J, 2, 1, y2);
  set_column(*J, 3, 1, y3);
  count_years(*J);
  J->XMEAN(1, 2) = 5.0;
  J->STDDEV(1, 2) = 0.2;
  J->XMEAN(1, 3) = 7.0;
  J->STDDEV(1, 3) = 0.3;
  test::Io io;
  record_extension(*J, io.units);

  EXPECT_EQ(J->CORR(1, 1, 3), 1.0);
  EXPECT_EQ(J->CORR(1, 3, 1), 1.0);
  EXPECT_EQ(J->XMEAN(1, 1).f(), 5.0f);
  EXPECT_EQ(J->STDDEV(1, 1).f(), 0.3f);
  // 102 follows 103 exactly over its 9 years, shifted by 1.0, and is extended from it too.
  EXPECT_NEAR(J->XMEAN(1, 2), 6.0, 1e-6);
  EXPECT_EQ(J->XMEAN(1, 3).f(), 7.0f);
  // Every other column is complete at every station: nothing to extend there.
  for (int m = 2; m <= 12; ++m)
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(J->XMEAN(m, s), 1.0) << m << " " << s;
  EXPECT_EQ(J->IADJ, 1);
  // An adjustment prints the table even without consistency tests.
  EXPECT_NE(io.report.text().find(" FREQUENCY STATISTICS AFTER ADJUSTMENTS"), std::string::npos);
}

// A station lends its statistics as they stand at that moment. 101 (years 1..10) follows 103
// (years 7..36) exactly over four years, shifted by 2.0, and is extended from it first. 102
// (years 1..8) shares only two years with 103 but follows 101 exactly, shifted by 1.0, and
// is extended from 101's adjusted mean: 5.0 + 1.0, not 1.0 + 1.0.
TEST(RecordExtension, AStationAdjustedEarlierLendsItsAdjustedValues) {
  auto J = log_job(3, 36);
  const std::vector<double> x = eighths(10, 0.0);
  set_column(*J, 1, 1, x);
  set_column(*J, 2, 1, eighths(8, 1.0));
  std::vector<double> y3(6, BIG);
  for (int iy = 7; iy <= 10; ++iy) y3.push_back(x[iy - 1] + 2.0);
  for (int iy = 11; iy <= 36; ++iy) y3.push_back(3.0 + 0.0625 * (iy % 4));
  set_column(*J, 3, 1, y3);
  count_years(*J);
  J->XMEAN(1, 3) = 7.0;
  test::Io io;
  record_extension(*J, io.units);
  EXPECT_EQ(J->CORR(1, 2, 3), -4.0);
  EXPECT_EQ(J->XMEAN(1, 1).f(), 5.0f);
  EXPECT_EQ(J->XMEAN(1, 2).f(), 6.0f);
  EXPECT_EQ(J->XMEAN(1, 3).f(), 7.0f);
}

TEST(RecordExtension, EqualCountsNeverExtend) {
  auto J = log_job(2, 10);
  std::vector<double> a = eighths(10, 0.0), b = eighths(10, 1.0);
  a[0] = BIG;  // each station misses another year: 9 values each, 8 concurrent
  b[1] = BIG;
  set_column(*J, 1, 1, a);
  set_column(*J, 2, 1, b);
  count_years(*J);
  J->XMEAN(1, 2) = 5.0;
  test::Io io;
  record_extension(*J, io.units);
  EXPECT_EQ(J->CORR(1, 1, 2), 1.0);
  for (int s = 1; s <= 2; ++s) {
    EXPECT_EQ(J->XMEAN(1, s), s == 1 ? 1.0 : 5.0);
    EXPECT_EQ(J->STDDEV(1, s).f(), 0.1f);
  }
  EXPECT_EQ(J->IADJ, 0);
  EXPECT_EQ(io.report.text(), "");  // no adjustment and no consistency test: no table
}

// Column 1 shares three months of the two stations, column 2 two months. The pair with three
// concurrent months gets a correlation (here a perfect one); the pair with two keeps -4.0, in
// both places, and is never chosen although 102 is longer.
TEST(RecordExtension, ThreeConcurrentMonthsGiveACorrelationTwoDoNot) {
  auto J = log_job(2, 10);
  set_column(*J, 1, 1, eighths(3, 0.0));
  set_column(*J, 2, 1, eighths(3, 0.0));
  set_column(*J, 1, 2, {1.0, 1.5, 1.25});
  set_column(*J, 2, 2, {BIG, 2.5, 2.25, 2.0, 2.75, 3.0, 2.5, 2.0, 2.25, 2.5});
  count_years(*J);
  J->XMEAN(2, 2) = 5.0;
  test::Io io;
  record_extension(*J, io.units);
  EXPECT_EQ(J->NPAIR(1, 1, 2), 3);
  EXPECT_EQ(J->CORR(1, 1, 2), 1.0);
  EXPECT_EQ(J->CORR(1, 2, 1), 1.0);
  EXPECT_EQ(J->NPAIR(2, 1, 2), 2);
  EXPECT_EQ(J->NPAIR(2, 2, 1), 2);
  EXPECT_EQ(J->CORR(2, 1, 2), -4.0);
  EXPECT_EQ(J->CORR(2, 2, 1), -4.0);
  EXPECT_EQ(J->XMEAN(2, 1), 1.0);
  EXPECT_EQ(J->IADJ, 0);
}

// The pair sums are 4-byte reals rounded after every month: 1.0E8 and then eight months of 1.0
// leave 1.0E8 (each 1.0 is below half the spacing of 4-byte reals there), where a sum kept in
// double precision would reach 100000008, a 4-byte real too. The preceding-month companion pairs
// a month with the month before it at the other station, the month before the period excluded.
TEST(PairSums, RoundedAfterEveryMonthAndMirrored) {
  auto J = log_job(2, 9);
  set_column(*J, 1, 3, {1.0E8, 1, 1, 1, 1, 1, 1, 1, 1});
  set_column(*J, 2, 3, {2, 2, 2, 2, 2, 2, 2, 2, BIG});
  set_column(*J, 2, 1, {4, 4, 4, 4, 4, 4, 4, 4, 4});
  set_column(*J, 1, 2, {BIG, 1, 1, 1, 1, 1, 1, 1, 1});
  pair_sums(*J);
  // Same month: eight concurrent years, the last one missing at station 2.
  EXPECT_EQ(J->NPAIR(3, 1, 2), 8);
  EXPECT_EQ(J->SUMX(3, 1, 2).f(), 1.0E8f);
  EXPECT_EQ(J->SUMXY(3, 1, 2).f(), 2.0E8f);
  EXPECT_EQ(J->SUMY(3, 1, 2).f(), 16.0f);
  EXPECT_EQ(J->SUMYY(3, 1, 2).f(), 32.0f);
  EXPECT_EQ(J->NPAIR(3, 2, 1), 8);
  EXPECT_EQ(J->SUMY(3, 2, 1).f(), 1.0E8f);
  EXPECT_EQ(J->SUMX(3, 2, 1).f(), 16.0f);
  EXPECT_EQ(J->SUMXX(3, 2, 1).f(), 32.0f);
  EXPECT_EQ(J->SUMXY(3, 2, 1).f(), 2.0E8f);
  // Month 2 of station 1 with month 1 of station 2 (companion 4): years 2 to 9.
  EXPECT_EQ(J->NPAIR(2, 1, 4), 8);
  EXPECT_EQ(J->SUMY(2, 1, 4).f(), 32.0f);
  EXPECT_EQ(J->SUMXY(2, 1, 4).f(), 32.0f);
  // Month 1 of station 1 with the month before it at station 1 itself (companion 3): the first
  // month of the period has none, so 8 of the 9 years.
  EXPECT_EQ(J->NPAIR(1, 1, 3), 8);
}

// Logarithms that are constant over the concurrent months leave a sum of squared deviations
// that is rounding noise; here both are slightly negative. Such a pair has no correlation and
// is never used: the mean stays as it was instead of becoming 0/0.
TEST(RecordExtension, ConstantConcurrentSeriesAreNotCorrelated) {
  auto J = log_job(2, 10);
  set_column(*J, 1, 1, std::vector<double>(8, 0.043));
  set_column(*J, 2, 1, std::vector<double>(10, 1.5281));
  count_years(*J);
  J->XMEAN(1, 1) = 0.043;
  J->STDDEV(1, 1) = 0.0;
  test::Io io;
  record_extension(*J, io.units);
  EXPECT_EQ(J->CORR(1, 1, 2), 0.0);
  EXPECT_EQ(J->XMEAN(1, 1).f(), 0.043f);
  EXPECT_EQ(J->STDDEV(1, 1), 0.0);
  EXPECT_EQ(J->IADJ, 0);
}

TEST(RecordExtension, TablePrintedWithConsistencyTestsEvenWithoutAnAdjustment) {
  auto J = log_job(2, 10);
  count_years(*J);
  J->NCSTY = 1;
  J->INDEP(1) = 1;
  J->IDEP(1) = 2;
  J->STDDEV(1, 2) = 0.5;  // equal means: limited to the independent station's 0.1
  test::Io io;
  record_extension(*J, io.units);
  EXPECT_EQ(J->IADJ, 0);
  EXPECT_EQ(J->STDDEV(1, 2).f(), 0.1f);
  const auto out = test::lines(io.report.text());
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], " FREQUENCY STATISTICS AFTER ADJUSTMENTS");
  EXPECT_EQ(out[2], "");
  EXPECT_EQ(out[3].substr(0, 14), "   STA    ITEM");
  int means = 0, years = 0;
  for (const auto& l : out) {
    if (l.find("    MEAN") != std::string::npos) ++means;
    if (l.find("YEARS") != std::string::npos) ++years;
  }
  EXPECT_EQ(means, 2);  // one block per station
  EXPECT_EQ(years, 0);  // without the YEARS row
}

TEST(ConsistencyLimits, DependentDeviationWithinAThirdOfTheMeanDifference) {
  // Means 1.0 and 1.375 give h = 0.125 around the independent station's 0.25.
  struct Case { double mean_b, sd_b, expected; };
  const Case cases[] = {
      {1.375, 0.5, 0.375},    // above the upper limit
      {1.375, 0.0625, 0.125}, // below the lower limit
      {1.375, 0.3125, 0.3125}, // within: unchanged
      {1.375, 0.375, 0.375},  // on the limit: unchanged
      {1.0, 0.5, 0.25},       // equal means: the independent station's deviation
      {1.0, 0.0625, 0.25},
  };
  for (const auto& c : cases) {
    auto J = log_job(2, 3);
    J->NCSTY = 1;
    J->INDEP(1) = 1;
    J->IDEP(1) = 2;
    for (int m = 1; m <= 12; ++m) {
      J->XMEAN(m, 1) = 1.0;
      J->STDDEV(m, 1) = 0.25;
      J->XMEAN(m, 2) = c.mean_b;
      J->STDDEV(m, 2) = c.sd_b;
    }
    consistency_limits(*J);
    for (int m = 1; m <= 12; ++m) {
      EXPECT_EQ(J->STDDEV(m, 2), c.expected) << c.mean_b << " " << c.sd_b;
      EXPECT_EQ(J->STDDEV(m, 1), 0.25);
    }
  }
}

TEST(ConsistencyLimits, TestsAppliedInOrderAndASlotBeyondTheStationsPassedOver) {
  auto J = log_job(3, 3);
  J->NCSTY = 3;
  J->INDEP(1) = 1;
  J->IDEP(1) = 2;
  J->INDEP(2) = 2;  // sees 102 as the first test left it
  J->IDEP(2) = 3;
  J->INDEP(3) = 4;  // the slot of a station deleted for insufficient data
  J->IDEP(3) = 1;
  J->STDDEV(1, 4) = 0.9;
  J->STDDEV(1, 1) = 0.25;
  J->STDDEV(1, 2) = 0.5;
  J->STDDEV(1, 3) = 0.75;
  consistency_limits(*J);
  EXPECT_EQ(J->STDDEV(1, 2), 0.25);
  EXPECT_EQ(J->STDDEV(1, 3), 0.25);
  EXPECT_EQ(J->STDDEV(1, 1), 0.25);
}

}  // namespace
}  // namespace flowsynth
