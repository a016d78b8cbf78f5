// The GENERALIZED STATISTICS page: the triangle of average correlations, the three-month
// extremes of the monthly means with their tie rules, and the average standard deviation.
#include "stats/generalized.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support.h"

namespace flowsynth {
namespace {

// `nsta` stations numbered 101, 102, ...; a year that opens in October (MONTH(1) = 10);
// means 2.0 and standard deviations 0.25 in every column.
std::unique_ptr<Job> stats_job(int nsta) {
  auto J = std::make_unique<Job>();
  std::memcpy(J->STAMP, test::kStamp, 23);
  J->NSTA = nsta;
  for (int m = 1; m <= 12; ++m) J->MONTH(m) = (m + 8) % 12 + 1;
  for (int s = 1; s <= nsta; ++s) {
    J->ISTA(s) = 100 + s;
    for (int m = 1; m <= 12; ++m) {
      J->XMEAN(m, s) = 2.0;
      J->STDDEV(m, s) = 0.25;
      for (int j = 1; j <= 2 * nsta; ++j) J->CORR(m, s, j) = j == s ? 1.0 : 0.0;
    }
  }
  return J;
}

// One station, its lag-one correlations 0.05, 0.10, ..., 0.60 (mean 0.325); means rising from
// 1.1 in column 1 to 2.2 in column 12: the wettest window ends in column 12 (calendar month
// 9), the driest in column 3 (calendar month 12).
TEST(GeneralizedStatistics, OneStationWithRisingMeansInAYearOpeningInOctober) {
  auto J = stats_job(1);
  for (int m = 1; m <= 12; ++m) {
    J->CORR(m, 1, 2) = 0.05 * m;
    J->XMEAN(m, 1) = 1.0 + 0.1 * m;
    J->STDDEV(m, 1) = m <= 6 ? 0.25 : 0.5;
  }
  test::Io io;
  generalized_statistics(*J, io.units);
  EXPECT_EQ(io.report.text(),
            "\n"
            " GENERALIZED STATISTICS\n"
            "\n"
            " ST1 ST2  RAV\n"
            " 101 101 0.325\n"
            "\n"
            "     STA  AVMX  AVMN  SDAV MAXMO MINMO\n"
            "     101 2.100 1.200 0.375     9    12\n");
  EXPECT_EQ(J->MAXMO(1), 12);
  EXPECT_EQ(J->MINMO(1), 3);
  EXPECT_NEAR(J->AVMX(1), 2.1, 1e-6);
  EXPECT_NEAR(J->AVMN(1), 1.2, 1e-6);
  EXPECT_EQ(J->SDAV(1), 0.375);
}

// Three stations: the rows 1-1, 2-1, 2-2, 3-1, 3-2, 3-3; off the diagonal the mean same-month
// correlation, on it the mean correlation with the station's own preceding month.
TEST(GeneralizedStatistics, TriangleOfAverageCorrelations) {
  auto J = stats_job(3);
  for (int m = 1; m <= 12; ++m) {
    for (int s = 1; s <= 3; ++s) {
      for (int j = 1; j <= 3; ++j)
        if (j != s) J->CORR(m, s, j) = 0.1 * (s + j);  // 2-1: 0.3, 3-1: 0.4, 3-2: 0.5
      for (int j = 4; j <= 6; ++j) J->CORR(m, s, j) = s == j - 3 ? 0.25 * s : -0.9;
    }
  }
  test::Io io;
  generalized_statistics(*J, io.units);
  const auto out = test::lines(io.report.text());
  ASSERT_GE(out.size(), 10u);
  const std::vector<std::string> rows(out.begin() + 4, out.begin() + 10);
  EXPECT_EQ(rows, (std::vector<std::string>{" 101 101 0.250", " 102 101 0.300", " 102 102 0.500",
                                            " 103 101 0.400", " 103 102 0.500", " 103 103 0.750"}));
  EXPECT_NEAR(J->RAV(3, 2), 0.5, 1e-6);
  EXPECT_NEAR(J->RAV(2, 2), 0.5, 1e-6);
}

// The cyclic windows and their ties. Means are given by column 1..12; the window ending in
// column m covers m-2, m-1 and m, counted round the year.
TEST(GeneralizedStatistics, ThreeMonthWindowsAndTheirTies) {
  struct Case {
    const char* name;
    double means[12];
    int maxmo, minmo;
  };
  const Case cases[] = {
      // Every window equal: the first keeps the maximum, the second takes the minimum.
      {"constant", {2.0043213, 2.0043213, 2.0043213, 2.0043213, 2.0043213, 2.0043213, 2.0043213,
                    2.0043213, 2.0043213, 2.0043213, 2.0043213, 2.0043213}, 1, 2},
      // A wet season in columns 11, 12, 1: the window ending in column 1 is the wettest.
      {"wrapping", {3.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 3.0, 3.0}, 1, 4},
      // Columns 12, 1, 2 wet: the window ending in column 2 beats the first one.
      {"second window", {3.0, 3.0, 1.0, 1.0, 1.0, 1.0, 0.5, 0.5, 0.5, 1.0, 1.0, 3.0}, 2, 9},
      // Two equal wettest windows (ending in 5 and 9) and two equal driest (ending in 2 and
      // 12): the earlier of each is kept.
      {"ties later", {1.0, 1.0, 3.0, 3.0, 3.0, 1.0, 3.0, 3.0, 3.0, 1.0, 1.0, 1.0}, 5, 2},
  };
  for (const auto& c : cases) {
    auto J = stats_job(1);
    for (int m = 1; m <= 12; ++m) J->XMEAN(m, 1) = c.means[m - 1];
    test::Io io;
    generalized_statistics(*J, io.units);
    EXPECT_EQ(J->MAXMO(1), c.maxmo) << c.name;
    EXPECT_EQ(J->MINMO(1), c.minmo) << c.name;
  }
}

}  // namespace
}  // namespace flowsynth
