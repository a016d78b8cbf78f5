// Monthly frequency statistics of the recorded flows (increments, logarithms, MEAN / STD DEV /
// SKEW, deletion of stations with too few data) and the normal standard deviates.
//
// The expected table values were computed by a short python3 script written from the formulas
// of the statistics, independently of this code: 4-byte reals emulated by rounding through
// struct.pack('f'), sums taken one term at a time in year order, F8.3 by decimal rounding of
// the exact binary value. The columns noted below were also checked by hand.
#include "stats/freq_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stats/stats_fixture.h"
#include "support.h"

namespace flowsynth {
namespace {

using test::empty_pass;
using test::lines;
using test::record;

const std::vector<std::string> kTitle = {
    "",
    " FREQUENCY STATISTICS",
    "",
    "   STA    ITEM     10      11      12       1       2       3       4       5       6"
    "       7       8       9",
};

std::vector<std::string> statistics_report(Job& J) {
  test::Io io;
  frequency_statistics(J, io.units);
  return lines(io.report.text());
}

// Records column m's flows of years 1.. of slot k.
void record_column(Job& J, int k, int m, const std::vector<double>& flows) {
  for (std::size_t y = 0; y < flows.size(); ++y) record(J, k, static_cast<int>(y) + 1, m, flows[y]);
}

std::string twelve(const std::string& field) {
  std::string s;
  for (int m = 1; m <= 12; ++m) s += field;
  return s;
}

std::vector<std::string> with_title(const std::vector<std::vector<std::string>>& blocks) {
  std::vector<std::string> all = kTitle;
  for (const auto& b : blocks) all.insert(all.end(), b.begin(), b.end());
  return all;
}

// Three years of one station, one kind of column each:
//   1  0.9 9.9 9.9: logarithms 0 1 1 (increment 0.1): mean 2/3, std dev sqrt(1/3), skew
//      (9*2 - 3*3*2*2 + 2*8) / (3*2*1*sqrt(1/3)^3) = -sqrt(3)             (by hand)
//   2  0.9 0.9 9.9: logarithms 0 0 1: 1/3, sqrt(1/3), +sqrt(3)            (by hand)
//   3  5 5 5: all equal: mean log10(5.1), std dev 0, skew 0                (by hand)
//   4  -0.5 20.5 40: mean flow 20, increment 0.2 + 0.5 = 0.7               (by hand)
//   5  -0.5 5 10.5: mean flow 5, increment 0.1 + 0.5 = 0.6                 (by hand)
//  11  -0.99 0 0.99: -0.99 is a recorded negative flow: increment 0.1 + 0.99
//  12  0.9 0.9 0.901: a standard deviation of 0.00025, below 0.0005: skew 0 (else +sqrt(3))
const std::vector<std::vector<double>> kColumns = {
    {0.9, 9.9, 9.9}, {0.9, 0.9, 9.9},  {5, 5, 5},        {-0.5, 20.5, 40},
    {-0.5, 5, 10.5}, {100, 200, 400},  {3, 30, 300},     {12, 7, 1},
    {0, 0, 1},       {250, 260, 2000}, {-0.99, 0, 0.99}, {0.9, 0.9, 0.901}};

TEST(FrequencyStatistics, TableOfOneStation) {
  auto J = empty_pass({1234}, 3);
  for (int m = 1; m <= 12; ++m) record_column(*J, 1, m, kColumns[m - 1]);
  J->ISTAGE = 2;
  J->MISS = 1;
  EXPECT_EQ(statistics_report(*J),
            with_title({{
                "",
                "  1234    MEAN   0.667   0.333   0.708   0.746   0.265   2.307   1.528   0.658"
                "  -0.653   2.715  -0.215   0.000",
                "       STD DEV   0.577   0.577   0.000   1.259   1.105   0.297   0.933   0.547"
                "   0.601   0.509   0.694   0.000",
                "          SKEW  -1.732   1.732   0.000  -1.634  -1.592   0.013   0.171  -1.389"
                "   1.732   1.730  -1.419   0.000",
                "        INCRMT   0.10    0.10    0.10    0.70    0.60    2.33    1.11    0.10"
                "    0.10    8.37    1.09    0.10",
                "         YEARS       3       3       3       3       3       3       3       3"
                "       3       3       3       3",
            }}));
  EXPECT_EQ(J->MISS, 0);
  EXPECT_EQ(J->ISTAGE, 0);
  EXPECT_EQ(J->Q(1, 1), BIG);
  EXPECT_NEAR(J->Q(month_index(2, 1), 1), 1.0, 1e-6);  // log10(9.9 + 0.1)
  EXPECT_EQ(J->STDDEV(3, 1), 0.0);
  EXPECT_EQ(J->SKEW(3, 1), 0.0);
  EXPECT_GT(J->STDDEV(12, 1), 0.0);
  EXPECT_EQ(J->SKEW(12, 1), 0.0);
}

// Twenty years of 1000, 1010, .., 1090 in every column: the logarithms lie within 0.04 of 3.02,
// so the sums of their squares and cubes cancel almost completely in the skew. With the sums
// kept in 4-byte reals the skew is -3.675; the same logarithms summed in double precision give
// -0.034.
TEST(FrequencyStatistics, SumsAreAccumulatedInFourByteReals) {
  auto J = empty_pass({1500}, 20);
  for (int iy = 1; iy <= 20; ++iy)
    for (int m = 1; m <= 12; ++m) record(*J, 1, iy, m, 1000 + 10 * ((iy - 1) % 10));
  const auto r = statistics_report(*J);
  ASSERT_EQ(r.size(), 10u);
  EXPECT_EQ(r[5], "  1500    MEAN" + twelve("   3.023"));
  EXPECT_EQ(r[6], "       STD DEV" + twelve("   0.012"));
  EXPECT_EQ(r[7], "          SKEW" + twelve("  -3.675"));
}

// The flow of station 600 + k in column m of year y (all positive, distinct for every station).
double flow(int k, int m, int y) { return 10 * k + m + 5 * y * y; }

const std::vector<std::vector<std::string>> kBlocks = {
    {"",
     "   601    MEAN   1.487   1.503   1.518   1.532   1.546   1.560   1.573   1.585   1.598"
     "   1.609   1.621   1.632",
     "       STD DEV   0.269   0.260   0.251   0.243   0.236   0.229   0.222   0.216   0.211"
     "   0.205   0.200   0.195",
     "          SKEW  -0.157  -0.126  -0.098  -0.072  -0.047  -0.024  -0.002   0.018   0.038"
     "   0.057   0.074   0.090",
     "        INCRMT   0.34    0.35    0.36    0.37    0.38    0.39    0.40    0.41    0.42"
     "    0.43    0.44    0.45",
     "         YEARS       3       3       3       3       3       3       3       3       3"
     "       3       3       3"},
    {"",
     "   602    MEAN   1.621   1.632   1.643   1.653   1.663   1.673   1.683   1.692   1.702"
     "   1.711   1.720   1.728",
     "       STD DEV   0.200   0.195   0.191   0.186   0.182   0.178   0.174   0.171   0.167"
     "   0.164   0.161   0.158",
     "          SKEW   0.074   0.090   0.106   0.120   0.136   0.149   0.162   0.175   0.186"
     "   0.196   0.208   0.219",
     "        INCRMT   0.44    0.45    0.46    0.47    0.48    0.49    0.50    0.51    0.52"
     "    0.53    0.54    0.55",
     "         YEARS       3       3       3       3       3       3       3       3       3"
     "       3       3       3"},
    {"",
     "   603    MEAN   1.720   1.728   1.737   1.745   1.753   1.761   1.769   1.777   1.784"
     "   1.792   1.799   1.806",
     "       STD DEV   0.161   0.158   0.155   0.152   0.149   0.146   0.144   0.142   0.139"
     "   0.137   0.135   0.133",
     "          SKEW   0.208   0.219   0.228   0.238   0.249   0.255   0.263   0.273   0.282"
     "   0.290   0.296   0.304",
     "        INCRMT   0.54    0.55    0.56    0.57    0.58    0.59    0.60    0.61    0.62"
     "    0.63    0.64    0.65",
     "         YEARS       3       3       3       3       3       3       3       3       3"
     "       3       3       3"},
};

// Three years of three stations, every column with exactly three values, except that the
// station of slot `deleted` misses a month of column `column`: two values delete it, the
// stations after it move down a slot and are treated afresh in the slot it left.
struct DeletionCase {
  int deleted;
  int column;
};
void PrintTo(const DeletionCase& c, std::ostream* os) {
  *os << "slot " << c.deleted << ", column " << c.column;
}
class StationDeletion : public testing::TestWithParam<DeletionCase> {};

TEST_P(StationDeletion, TwoValuesDeleteTheStationAndTheOthersMoveDown) {
  const auto [deleted, column] = GetParam();
  auto J = empty_pass({601, 602, 603}, 3);
  for (int k = 1; k <= 3; ++k)
    for (int y = 1; y <= 3; ++y)
      for (int m = 1; m <= 12; ++m)
        record(*J, k, y, m, k == deleted && m == column && y == 2 ? -1.0 : flow(k, m, y));

  std::vector<std::vector<std::string>> expected;
  for (int k = 1; k <= 3; ++k) {
    if (k == deleted)
      expected.push_back(
          {"", " STA   " + std::to_string(600 + k) + "  DELETED, INSUFFICIENT DATA"});
    else
      expected.push_back(kBlocks[k - 1]);
  }
  EXPECT_EQ(statistics_report(*J), with_title(expected));
  EXPECT_EQ(J->NSTA, 2);
  EXPECT_EQ(J->NSTA1, 3);
  EXPECT_EQ(J->NSTA2, 4);
  std::vector<int> kept;
  for (int k = 1; k <= 3; ++k)
    if (k != deleted) kept.push_back(600 + k);
  EXPECT_EQ(J->ISTA(1), kept[0]);
  EXPECT_EQ(J->ISTA(2), kept[1]);
  // The moved station's flows were taken to logarithms in its new slot.
  const int last = kept[1] - 600;
  const double mean = (flow(last, 12, 1) + flow(last, 12, 2) + flow(last, 12, 3)) / 3.0;
  EXPECT_NEAR(J->Q(month_index(3, 12), 2), std::log10(flow(last, 12, 3) + 0.01 * mean), 1e-6);
  // Only the deleted station missed a month, and that still counts.
  EXPECT_EQ(J->MISS, 1);
}

INSTANTIATE_TEST_SUITE_P(Slots, StationDeletion,
                         testing::Values(DeletionCase{1, 12}, DeletionCase{2, 1},
                                         DeletionCase{3, 7}),
                         [](const auto& info) {
                           return "Slot" + std::to_string(info.param.deleted) + "Column" +
                                  std::to_string(info.param.column);
                         });

// A station kept from an earlier pass is taken to logarithms with its stored increments; its
// statistics stand and it has no block. Q(1) is marked missing for the pass's own stations only.
TEST(FrequencyStatistics, CarriedOverStationKeepsItsStatistics) {
  auto J = empty_pass({701, 702}, 3);
  J->NSTAPV = 1;
  J->KFIRST = 2;
  J->Q(1, 1) = 42.0;
  for (int t = 2; t <= 37; ++t) J->Q(t, 1) = 9.9;
  J->Q(month_index(2, 5), 1) = -1.0;
  for (int m = 1; m <= 12; ++m) {
    J->INCRMT(m, 1) = 0.1;
    J->XMEAN(m, 1) = 5.0;
    J->STDDEV(m, 1) = 0.25;
    for (int y = 1; y <= 3; ++y) record(*J, 2, y, m, flow(2, m, y));
  }
  auto expected_block = kBlocks[1];
  expected_block[1].replace(0, 6, "   702");
  EXPECT_EQ(statistics_report(*J), with_title({expected_block}));
  EXPECT_EQ(J->Q(1, 1), 42.0);
  EXPECT_EQ(J->Q(1, 2), BIG);
  EXPECT_NEAR(J->Q(month_index(1, 1), 1), 1.0, 1e-6);
  EXPECT_EQ(J->Q(month_index(2, 5), 1), BIG);
  EXPECT_EQ(J->MISS, 1);
  EXPECT_EQ(J->XMEAN(1, 1), 5.0);
  EXPECT_EQ(J->STDDEV(1, 1), 0.25);
  EXPECT_EQ(J->INCRMT(1, 1), Real(0.1));
}

// The deviate of one month: its logarithm and the column's statistics.
struct DeviateCase {
  const char* what;
  double q, mean, sd, skew;
  double deviate;
};

const DeviateCase kDeviates[] = {
    {"missing", BIG, 1.0, 0.3, 0.5, BIG},
    {"standard deviation 0.0", 2.5, 2.0, 0.0, 0.7, 0.0},
    {"skew 0.0: the standardised value", 2.75, 2.0, 0.25, 0.0, 3.0},
    // u = 2, x = 2: 6 (2^(1/3) - 1) + 1/6
    {"positive skew", 2.0, 0.0, 1.0, 1.0, 1.7261928},
    // u = 1, x = 0.75: 6 (0.75^(1/3) - 1) / -0.5 - 0.5 / 6
    {"negative skew", 1.5, 1.0, 0.5, -0.5, 1.0139431},
    // u = -2, x = -1: the negative cube root, 6 (-1 - 1) / 2 + 2 / 6
    {"negative cube root", 0.0, 1.0, 0.5, 2.0, -6.0 + 1.0 / 3.0},
    // u = -1, x = 0: 6 (0 - 1) / 2 + 2 / 6
    {"cube root of zero", 0.5, 1.0, 0.5, 2.0, -3.0 + 1.0 / 3.0},
};

TEST(NormalDeviates, EachKindOfMonth) {
  constexpr int kCases = sizeof kDeviates / sizeof kDeviates[0];
  auto J = empty_pass({801}, 2);
  for (int m = 1; m <= 12; ++m) {
    const DeviateCase& c = kDeviates[(m - 1) % kCases];
    J->XMEAN(m, 1) = c.mean;
    J->STDDEV(m, 1) = c.sd;
    J->SKEW(m, 1) = c.skew;
  }
  for (int t = 1; t <= 26; ++t) J->QFLAG(t, 1) = 'E';
  for (int iy = 1; iy <= 2; ++iy)
    for (int m = 1; m <= 12; ++m) J->Q(month_index(iy, m), 1) = kDeviates[(m - 1) % kCases].q;
  J->Q(1, 1) = BIG;

  deviates_from_logarithms(*J);
  for (int iy = 1; iy <= 2; ++iy) {
    for (int m = 1; m <= 12; ++m) {
      const DeviateCase& c = kDeviates[(m - 1) % kCases];
      EXPECT_NEAR(J->Q(month_index(iy, m), 1), c.deviate, 2e-6) << c.what;
    }
  }
  // Exact where the arithmetic is exact: the cube root of 1 and of 0.
  EXPECT_EQ(J->Q(month_index(1, 6), 1), Real(-6.0 + 1.0 / 3.0));
  EXPECT_EQ(J->Q(month_index(2, 7), 1), Real(-3.0 + 1.0 / 3.0));
  EXPECT_EQ(J->Q(1, 1), BIG);
  for (int t = 2; t <= 25; ++t) EXPECT_EQ(J->QFLAG(t, 1), ' ') << t;
  EXPECT_EQ(J->QFLAG(1, 1), 'E');
  EXPECT_EQ(J->QFLAG(26, 1), 'E');
}

}  // namespace
}  // namespace flowsynth
