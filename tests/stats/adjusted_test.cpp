// Statistics of the completed record, the ADJUSTED FREQUENCY STATISTICS page, the statistics
// punch and the rebuilt combination series.
#include "stats/adjusted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "deck/group_cards.h"
#include "support.h"

namespace flowsynth {
namespace {

// A completed record of `nsta` stations (11, 22, 33, ...) and `nyrs` years of flows, every flow
// 1.0, increments 0.0; a year that opens in January; MISS = 1.
std::unique_ptr<Job> completed_job(int nsta, int nyrs) {
  auto J = std::make_unique<Job>();
  std::memcpy(J->STAMP, test::kStamp, 23);
  J->NSTA = nsta;
  J->NYRS = nyrs;
  J->KFIRST = 1;
  J->MISS = 1;
  for (int m = 1; m <= 12; ++m) J->MONTH(m) = m;
  for (int s = 1; s <= nsta; ++s) {
    J->ISTA(s) = 11 * s;
    for (int t = 2; t <= 12 * nyrs + 1; ++t) J->Q(t, s) = 1.0;
    for (int m = 1; m <= 12; ++m) J->INCRMT(m, s) = 0.0;
  }
  return J;
}

// Year iy of slot s: the same flow in every month column.
void set_year(Job& J, int s, int iy, double q) {
  for (int m = 1; m <= 12; ++m) J.Q(month_index(iy, m), s) = q;
}

// Flows 10, 10 and 10000 (logarithms 1, 1 and 4): mean 2, standard deviation sqrt(3), skew
// (9*66 - 9*6*18 + 2*216) / (3*2*1*sqrt(3)^3) = sqrt(3). Every year counts, whatever NYEARS
// says of the recorded months.
TEST(CompletedRecordStatistics, MeanDeviationAndSkewOfEveryYear) {
  auto J = completed_job(1, 3);
  set_year(*J, 1, 1, 10.0);
  set_year(*J, 1, 2, 10.0);
  set_year(*J, 1, 3, 10000.0);
  for (int m = 1; m <= 12; ++m) J->NYEARS(m, 1) = 2;
  completed_record_statistics(*J, 1);
  for (int m = 1; m <= 12; ++m) {
    EXPECT_NEAR(J->XMEAN(m, 1), 2.0, 1e-6) << m;
    EXPECT_NEAR(J->STDDEV(m, 1), std::sqrt(3.0), 1e-6) << m;
    EXPECT_NEAR(J->SKEW(m, 1), std::sqrt(3.0), 1e-5) << m;
  }
}

TEST(CompletedRecordStatistics, IncrementAddedBeforeTheLogarithmAndOtherStationsUntouched) {
  auto J = completed_job(2, 3);
  for (int iy = 1; iy <= 3; ++iy) set_year(*J, 1, iy, 99.9);
  for (int m = 1; m <= 12; ++m) {
    J->INCRMT(m, 1) = 0.1;
    J->XMEAN(m, 2) = 7.0;
  }
  completed_record_statistics(*J, 1);
  for (int m = 1; m <= 12; ++m) {
    EXPECT_NEAR(J->XMEAN(m, 1), 2.0, 1e-6);
    EXPECT_EQ(J->STDDEV(m, 1), 0.0);  // a constant column: no negative variance
    EXPECT_EQ(J->SKEW(m, 1), 0.0);
    EXPECT_EQ(J->XMEAN(m, 2), 7.0);
  }
}

// Three years of flows 1.0, q2, q3 whose standard deviation is stored as the 4-byte value
// nearest 0.0005 (which lies above 0.0005: the skew is computed) or as the 4-byte value just
// below it (no skew).
TEST(CompletedRecordStatistics, SkewOnlyAboveTheThreshold) {
  struct Case { double q2, q3; float sd; bool skew; };
  const Case cases[] = {
      {1.0001446, 1.00206459, 0.0005f, true},
      {1.0000186, 1.00200534, 0.000499999954f, false},
  };
  for (const auto& c : cases) {
    auto J = completed_job(1, 3);
    set_year(*J, 1, 2, c.q2);
    set_year(*J, 1, 3, c.q3);
    completed_record_statistics(*J, 1);
    ASSERT_EQ(J->STDDEV(1, 1).f(), c.sd) << c.q2;
    if (c.skew)
      EXPECT_GT(J->SKEW(1, 1), 1.5) << c.q2;
    else
      EXPECT_EQ(J->SKEW(1, 1), 0.0) << c.q2;
  }
}

TEST(AdjustedStatisticsPage, NewPageWithTheStationsOfThePass) {
  auto J = completed_job(3, 3);
  J->KFIRST = 2;  // slot 1 was kept from an earlier pass
  test::Io io;
  adjusted_statistics_page(*J, io.units);
  EXPECT_EQ(J->ISTAGE, 1);
  const auto out = test::lines(io.report.text());
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[0], "\f");
  EXPECT_EQ(out[2], "");
  EXPECT_EQ(out[3], " ADJUSTED FREQUENCY STATISTICS");
  EXPECT_EQ(out[4], "");
  EXPECT_EQ(out[5].substr(0, 14), "   STA    ITEM");
  std::vector<std::string> means;
  for (const auto& l : out)
    if (l.find("    MEAN") != std::string::npos) means.push_back(l.substr(0, 14));
  EXPECT_EQ(means, (std::vector<std::string>{"    22    MEAN", "    33    MEAN"}));
}

TEST(AdjustedStatisticsPage, NothingWithoutMissingMonths) {
  auto J = completed_job(2, 3);
  J->MISS = 0;
  test::Io io;
  adjusted_statistics_page(*J, io.units);
  EXPECT_EQ(J->ISTAGE, 1);
  EXPECT_EQ(io.report.text(), "");
}

// Coefficients that show where they came from: CORR(m,s,j) = j/10 + m/1000.
std::unique_ptr<Job> punch_job(int nsta) {
  auto J = completed_job(nsta, 3);
  J->IPCHS = 1;
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= nsta; ++s) {
      for (int j = 1; j <= 2 * nsta; ++j) J->CORR(m, s, j) = 0.1 * j + 0.001 * m;
      J->XMEAN(m, s) = s + 0.5;
      J->STDDEV(m, s) = 0.25;
      J->SKEW(m, s) = -0.125;
      J->INCRMT(m, s) = 0.1 * m;
    }
  return J;
}

// Three stations: 3 preceding-month cards for slot 1, 1 + 3 for slot 2, 2 + 3 for slot 3,
// then four statistics cards per station. The first coefficient tells the companion column.
TEST(StatisticsPunch, CardOrderForThreeStations) {
  auto J = punch_job(3);
  test::Io io;
  statistics_punch_and_combinations(*J, io.units);
  const auto cards = test::lines(io.cards.text());
  const std::vector<std::string> expected = {
      "  11  11 0.401", "  11  22 0.501", "  11  33 0.601",                  // slot 1
      "  22  11 0.101", "  22  11 0.401", "  22  22 0.501", "  22  33 0.601", // slot 2
      "  33  11 0.101", "  33  22 0.201",                                  // slot 3, same month
      "  33  11 0.401", "  33  22 0.501", "  33  33 0.601",                  // and preceding
      "      11 1.500", "      11 0.250", "      11-0.125", "      11   0.1",
      "      22 2.500", "      22 0.250", "      22-0.125", "      22   0.1",
      "      33 3.500", "      33 0.250", "      33-0.125", "      33   0.1",
  };
  ASSERT_EQ(cards.size(), expected.size());
  for (std::size_t i = 0; i < cards.size(); ++i)
    EXPECT_EQ(cards[i].substr(0, expected[i].size()), expected[i]) << "card " << i + 1;
  EXPECT_EQ(cards[4], "  22  11 0.401 0.402 0.403 0.404 0.405 0.406 0.407 0.408 0.409 0.410 0.411 0.412");
  EXPECT_EQ(cards[12], "      11 1.500 1.500 1.500 1.500 1.500 1.500 1.500 1.500 1.500 1.500 1.500 1.500");
  EXPECT_EQ(cards[15], "      11   0.1   0.2   0.3   0.4   0.5   0.6   0.7   0.8   0.9   1.0   1.1   1.2");
  EXPECT_EQ(J->ISTAGE, 1);
  EXPECT_EQ(J->IPER, 0);
}

// The punch read as the statistics cards of a job of three stations gives back every value to
// the digits punched.
TEST(StatisticsPunch, ReadsBackAsStatisticsCards) {
  auto J = punch_job(3);
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= 3; ++s) {
      J->XMEAN(m, s) = 1.0 + 0.0137 * m * s;
      J->STDDEV(m, s) = 0.3 - 0.0111 * m;
      J->SKEW(m, s) = -0.4 + 0.0713 * s * m;
      J->INCRMT(m, s) = 0.37 * m * s;
      J->CORR(m, s, s) = 1.0;
      for (int k = 1; k < s; ++k) J->CORR(m, k, s) = J->CORR(m, s, k);  // same-month symmetry
    }
  test::Io out;
  statistics_punch_and_combinations(*J, out.units);

  test::Io in(out.cards.text());
  auto K = std::make_unique<Job>();
  K->NSTA = 3;
  K->IGNRL = 0;
  K->IPASS = 1;
  for (int m = 1; m <= 12; ++m) K->MONTH(m) = m;
  read_statistics_cards(*K, in.units);
  EXPECT_EQ(in.report.text(), "");  // no DATA OUT OF ORDER
  for (int s = 1; s <= 3; ++s) {
    EXPECT_EQ(K->ISTA(s), J->ISTA(s));
    for (int m = 1; m <= 12; ++m) {
      for (int j = 1; j <= 6; ++j)
        EXPECT_NEAR(K->CORR(m, s, j), J->CORR(m, s, j), 0.0005001) << m << " " << s << " " << j;
      EXPECT_NEAR(K->XMEAN(m, s), J->XMEAN(m, s), 0.0005001);
      EXPECT_NEAR(K->STDDEV(m, s), J->STDDEV(m, s), 0.0005001);
      EXPECT_NEAR(K->SKEW(m, s), J->SKEW(m, s), 0.0005001);
      EXPECT_NEAR(K->INCRMT(m, s), J->INCRMT(m, s), 0.05001);
    }
  }
}

TEST(StatisticsPunch, LaterPassPunchesCorrelationsOfAllSlotsStatisticsOfItsOwn) {
  auto J = punch_job(2);
  J->KFIRST = 2;
  test::Io io;
  statistics_punch_and_combinations(*J, io.units);
  const auto cards = test::lines(io.cards.text());
  ASSERT_EQ(cards.size(), 2u + 3u + 4u);
  EXPECT_EQ(cards[5].substr(0, 8), "      22");
  EXPECT_EQ(cards[8].substr(0, 8), "      22");
}

TEST(StatisticsPunch, ValuesTooWideForTheirFieldsAsAsterisks) {
  struct Case { double incrmt, mean; const char* incrmt_field; const char* mean_field; };
  const Case cases[] = {
      {10000.0, 100.0, "******", "******"},
      {9999.94, 99.9994, "9999.9", "99.999"},
      {9999.96, -9.9996, "******", "******"},  // rounds up to 10000.0; to -10.000
      {0.1, -9.9994, "   0.1", "-9.999"},
  };
  for (const auto& c : cases) {
    auto J = punch_job(1);
    J->INCRMT(1, 1) = c.incrmt;
    J->XMEAN(1, 1) = c.mean;
    test::Io io;
    statistics_punch_and_combinations(*J, io.units);
    const auto cards = test::lines(io.cards.text());
    ASSERT_EQ(cards.size(), 5u);
    EXPECT_EQ(cards[1].substr(8, 6), c.mean_field) << c.mean;
    EXPECT_EQ(cards[4].substr(8, 6), c.incrmt_field) << c.incrmt;
    EXPECT_EQ(cards[4].substr(14, 6), "   0.2");  // the next field is unaffected
  }
}

TEST(StatisticsPunch, NothingPunchedWithoutTheSwitch) {
  auto J = punch_job(2);
  J->IPCHS = 0;
  test::Io io;
  statistics_punch_and_combinations(*J, io.units);
  EXPECT_EQ(io.cards.text(), "");
  EXPECT_EQ(io.report.text(), "");
}

// Combination 1 of slots 1 and 2 with factors 0.5 and 2.0, in slot NSTA + 1 = 3; combination 2
// of slot 2 alone with factor 1.5, in slot 4. What the slots held before is replaced.
TEST(CombinationRebuild, WeightedSumsOfTheCompletedFlows) {
  auto J = completed_job(2, 2);
  J->NCOMB = 2;
  J->NSTCMB(1) = 2;
  J->KCOMB(1, 1) = 1;
  J->KCOMB(1, 2) = 2;
  J->RATIO(1, 1) = 0.5;
  J->RATIO(1, 2) = 2.0;
  J->NSTCMB(2) = 1;
  J->KCOMB(2, 1) = 2;
  J->RATIO(2, 1) = 1.5;
  for (int t = 1; t <= 25; ++t) {
    J->Q(t, 1) = 2.0 * t;
    J->Q(t, 2) = 100.0 + t;
    J->Q(t, 3) = -1.0;
    J->Q(t, 4) = -1.0;
  }
  test::Io io;
  statistics_punch_and_combinations(*J, io.units);
  EXPECT_EQ(J->Q(1, 3), -1.0);  // the month before the period is not part of the record
  for (int t = 2; t <= 25; ++t) {
    EXPECT_EQ(J->Q(t, 3), 0.5 * (2.0 * t) + 2.0 * (100.0 + t)) << t;
    EXPECT_EQ(J->Q(t, 4), 1.5 * (100.0 + t)) << t;
  }
}

}  // namespace
}  // namespace flowsynth
