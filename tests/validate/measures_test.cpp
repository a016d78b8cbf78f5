// The statistics of one sample: the moments, quantiles and correlations, and every kind of
// statistic the validation report compares, on a fixture of two stations over five years.
//
// The reference values were computed by a short python3 script written from the definitions
// of the statistics (the raw-sum formulas of the program's frequency statistics for the
// moments, the Wilson-Hilferty deviates, the product-moment correlation from raw sums, the
// windows and quantiles by brute force), independently of this code. The moments of 1, 2, 6
// were also worked by hand.
#include "validate/measures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace flowsynth::validate {
namespace {

constexpr double N = kUndefined;
constexpr double kTight = 1e-9;

TEST(SampleStatistics, MomentsQuantilesCorrelationAndDeviate) {
  const std::vector<double> x = {1, N, 2, 6};
  const Moments m = moments(x);
  EXPECT_EQ(m.n, 3);
  EXPECT_DOUBLE_EQ(m.mean, 3.0);
  EXPECT_NEAR(m.std_dev, 2.6457513110645907, kTight);
  EXPECT_NEAR(m.skew, 1.4578629673213048, kTight);
  // Below the floor the skew is left at 0; a constant sample has no spread and no skew.
  EXPECT_EQ(moments(x, 3.0).skew, 0.0);
  const Moments flat = moments(std::vector<double>{4, 4, 4});
  EXPECT_EQ(flat.std_dev, 0.0);
  EXPECT_EQ(flat.skew, 0.0);
  // Too few values: each moment needs 1, 2 and 3 of them.
  const Moments two = moments(std::vector<double>{1, 3});
  EXPECT_DOUBLE_EQ(two.mean, 2.0);
  EXPECT_DOUBLE_EQ(two.std_dev, std::sqrt(2.0));
  EXPECT_TRUE(std::isnan(two.skew));
  EXPECT_TRUE(std::isnan(moments(std::vector<double>{N}).mean));

  const std::vector<double> sorted = {1, 2, 4, 8};
  EXPECT_DOUBLE_EQ(quantile(sorted, 0.25), 1.75);
  EXPECT_DOUBLE_EQ(quantile(sorted, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(quantile(sorted, 1.0), 8.0);
  EXPECT_DOUBLE_EQ(quantile(sorted, 0.5), 3.0);
  EXPECT_TRUE(std::isnan(quantile({}, 0.5)));

  EXPECT_NEAR(correlation(std::vector<double>{1, 2, 3, 4}, std::vector<double>{2, 1, 4, 3}), 0.6,
              kTight);
  // Pairs with a missing side are left out; fewer than three pairs give no coefficient, a
  // constant series gives 0.
  EXPECT_NEAR(correlation(std::vector<double>{1, 2, 3, 4, 9}, std::vector<double>{2, 1, 4, 3, N}),
              0.6, kTight);
  EXPECT_TRUE(std::isnan(correlation(std::vector<double>{1, 2}, std::vector<double>{2, 1})));
  EXPECT_EQ(correlation(std::vector<double>{1, 2, 3}, std::vector<double>{5, 5, 5}), 0.0);

  Moments skewed;
  skewed.mean = 1.0;
  skewed.std_dev = 0.5;
  skewed.skew = 0.6;
  EXPECT_NEAR(normal_deviate(1.5, skewed), 1.0139288306110594, kTight);
  // A deviate far below a positive skew's bound takes the negative cube root.
  EXPECT_NEAR(normal_deviate(1.0 - 0.5 * 5.0, skewed), 6.0 * (-std::cbrt(0.5) - 1.0) / 0.6 + 0.1,
              kTight);
  skewed.skew = 0.0;
  EXPECT_DOUBLE_EQ(normal_deviate(1.5, skewed), 1.0);
  skewed.std_dev = 0.0;
  EXPECT_EQ(normal_deviate(1.5, skewed), 0.0);
  EXPECT_TRUE(std::isnan(normal_deviate(N, skewed)));
}

TEST(SampleStatistics, IncrementIsAHundredthOfTheMeanAtLeastATenthRaisedByTheLeastFlow) {
  std::vector<double> record(36, 1000.0);
  record[0] = -0.5, record[12] = 20.5, record[24] = 40.0;  // month 1: mean 20
  record[1] = 2.0, record[13] = N, record[25] = 4.0;       // month 2: mean 3
  const std::array<double, 12> inc = increments(record);
  EXPECT_NEAR(inc[0], 0.7, kTight);
  EXPECT_NEAR(inc[1], 0.1, kTight);
  EXPECT_NEAR(inc[2], 10.0, kTight);
}

// Two stations, five years; station B misses year 1 month 2 and year 3 month 7.
const std::vector<double> kA = {
    39,  33,  22, 22,  14,  33,  51, 217, 263, 103, 40, 48,  27,  34, 14, 26,  21,  26,  59, 191,
    156, 135, 67, 43,  40,  24,  25, 17,  20,  15,  35, 110, 209, 86, 52, 33,  49,  26,  11, 12,
    24,  33,  80, 253, 125, 118, 39, 24,  31,  27,  29, 26,  11,  23, 83, 126, 235, 140, 33, 59};
const std::vector<double> kB = {18, N,  12,  11, 8,   14,  32, 131, 130, 58, 27, 29,  15, 19,  6,
                                11, 10, 14,  27, 109, 115, 65, 29,  23,  24, 16, 10,  7,  10,  11,
                                N,  84, 110, 37, 25,  14,  27, 15,  10,  7,  13, 14,  33, 103, 104,
                                48, 25, 19,  20, 12,  12,  12, 6,   11,  46, 60, 126, 62, 22,  28};

class FiveYears : public testing::Test {
 protected:
  void SetUp() override {
    samples_ = {{kA, increments(kA)}, {kB, increments(kB)}};
    keys_ = measure_keys(2);
    values_ = measure(samples_, 5);
  }
  double at(Statistic st, int station, int at = -1, int other = -1) const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      const MeasureKey& k = keys_[i];
      if (k.statistic == st && k.station == station && k.at == at && k.other == other)
        return values_[i];
    }
    ADD_FAILURE() << "no key " << statistic_name(st) << " " << station << " " << at;
    return N;
  }
  std::vector<StationSample> samples_;
  std::vector<MeasureKey> keys_;
  std::vector<double> values_;
};

TEST_F(FiveYears, KeysAndValuesLineUp) {
  // 7 monthly statistics x 12 months x 2 stations, 12 same-month pairs, 8 volumes and annual
  // statistics x 2, 15 duration points x 2.
  EXPECT_EQ(keys_.size(), 2u * 7 * 12 + 12 + 2 * 8 + 2 * 15);
  EXPECT_EQ(values_.size(), keys_.size());
}

TEST_F(FiveYears, MonthlyMomentsOfFlowsAndLogarithms) {
  struct Case {
    Statistic st;
    int station, month;
    double want;
  } cases[] = {
      {Statistic::FlowMean, 0, 1, 37.2},
      {Statistic::FlowStdDev, 0, 1, 8.555699854482965},
      {Statistic::FlowSkew, 0, 1, 0.24701520788328277},
      {Statistic::LogMean, 0, 1, 1.5657194397994434},
      {Statistic::LogStdDev, 0, 1, 0.10011951714428549},
      {Statistic::LogSkew, 0, 1, -0.11283775766296557},
      {Statistic::FlowMean, 0, 7, 61.6},
      {Statistic::FlowStdDev, 0, 7, 20.144478151592814},
      {Statistic::FlowSkew, 0, 7, -0.20387468988627774},
      {Statistic::LogMean, 0, 7, 1.7737005910360264},
      {Statistic::LogStdDev, 0, 7, 0.15224616323771453},
      {Statistic::LogSkew, 0, 7, -0.6561078160123784},
      // Station B's month 7 has four recorded years.
      {Statistic::FlowMean, 1, 7, 34.5},
      {Statistic::FlowStdDev, 1, 7, 8.103497187428813},
      {Statistic::FlowSkew, 1, 7, 1.3530537188419873},
      {Statistic::LogMean, 1, 7, 1.5339296728591394},
      {Statistic::LogStdDev, 1, 7, 0.09585241776893128},
      {Statistic::LogSkew, 1, 7, 1.0403775340104333},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(at(c.st, c.station, c.month), c.want, kTight)
        << statistic_name(c.st) << " station " << c.station << " month " << c.month;
}

TEST_F(FiveYears, CorrelationsOfTheDeviates) {
  struct Case {
    Statistic st;
    int station, month, other;
    double want;
  } cases[] = {
      // Month 1 pairs with month 12 of the year before: four pairs in five years.
      {Statistic::LagOne, 0, 1, -1, -0.16591272021921408},
      {Statistic::LagOne, 0, 8, -1, 0.3645354744346029},
      {Statistic::LagOne, 1, 1, -1, -0.8386718557465824},
      // Station B's missing month 7 of year 3 drops one pair.
      {Statistic::LagOne, 1, 8, -1, -0.7368244493065919},
      {Statistic::SameMonth, 0, 2, 1, 0.5536618989641825},
      {Statistic::SameMonth, 0, 7, 1, 0.6725142309165351},
      {Statistic::SameMonth, 0, 8, 1, 0.741979887552763},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(at(c.st, c.station, c.month, c.other), c.want, kTight)
        << statistic_name(c.st) << " station " << c.station << " month " << c.month;
}

TEST_F(FiveYears, VolumesAnnualTotalsAndDurations) {
  struct Case {
    Statistic st;
    int station, at;
    double want;
  } cases[] = {
      {Statistic::Lowest12, 0, -1, 658},
      {Statistic::Lowest24, 0, -1, 1451},
      {Statistic::Lowest54, 0, -1, 3291},
      // A window never spans a missing month: B has no 54 months in a row.
      {Statistic::Lowest12, 1, -1, 375},
      {Statistic::Lowest24, 1, -1, 783},
      {Statistic::Lowest54, 1, -1, N},
      {Statistic::AnnualMean, 0, -1, 793.4},
      {Statistic::AnnualStdDev, 0, -1, 79.88929840723378},
      {Statistic::AnnualSkew, 0, -1, -1.0403752509535664},
      {Statistic::AnnualLagOne, 0, -1, -0.04887693346508225},
      {Statistic::AnnualLowest, 0, -1, 666},
      // Only years 2, 4 and 5 of B are complete: no three pairs of consecutive years.
      {Statistic::AnnualMean, 1, -1, 426.0},
      {Statistic::AnnualStdDev, 1, -1, 14.730919862656235},
      {Statistic::AnnualSkew, 1, -1, 1.7230755931005237},
      {Statistic::AnnualLagOne, 1, -1, N},
      {Statistic::AnnualLowest, 1, -1, 417},
      // Exceeded in 1%, 50% and 99% of the months (kDurationPercent 0, 7 and 14).
      {Statistic::Duration, 0, 0, 257.1},
      {Statistic::Duration, 0, 7, 34.5},
      {Statistic::Duration, 0, 14, 11.0},
      {Statistic::Duration, 1, 0, 130.43},
      {Statistic::Duration, 1, 7, 21.0},
      {Statistic::Duration, 1, 14, 6.0},
  };
  for (const Case& c : cases) {
    const double v = at(c.st, c.station, c.at);
    if (std::isnan(c.want))
      EXPECT_TRUE(std::isnan(v)) << statistic_name(c.st) << " station " << c.station;
    else
      EXPECT_NEAR(v, c.want, 1e-9) << statistic_name(c.st) << " station " << c.station;
  }
}

// Whole flows are sorted by their digits, any other by comparison: flows shifted by a quarter,
// below 0, into four digits (both passes of the digits at work) or beyond six give the same
// duration points shifted alike.
TEST_F(FiveYears, DurationsOfFlowsThatAreNotWholeOrAreWide) {
  for (const double shift : {0.25, -100.0, 2000.0, 2.0e6}) {
    std::vector<double> moved = kA;
    for (double& q : moved) q += shift;
    const std::vector<StationSample> one = {{moved, increments(moved)}};
    const std::vector<double> v = measure(one, 5);
    const std::vector<MeasureKey> keys = measure_keys(1);
    int seen = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].statistic != Statistic::Duration) continue;
      EXPECT_NEAR(v[i], at(Statistic::Duration, 0, keys[i].at) + shift, 1e-6) << shift;
      ++seen;
    }
    EXPECT_EQ(seen, 15);
  }
}

TEST(SampleStatistics, AFlatMonthHasNoCorrelation) {
  // Station A's month 3 never changes: its correlations with other stations and with the month
  // before are 0, and so is the lag-one correlation of month 4, which has it as the month before.
  std::vector<double> a = kA, b = kB;
  for (int y = 0; y < 5; ++y) a[12 * y + 2] = 25.0;
  const std::vector<StationSample> s = {{a, increments(a)}, {b, increments(b)}};
  const std::vector<MeasureKey> keys = measure_keys(2);
  const std::vector<double> v = measure(s, 5);
  int seen = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const MeasureKey& k = keys[i];
    const bool lag = k.statistic == Statistic::LagOne && k.station == 0 && (k.at == 3 || k.at == 4);
    const bool same = k.statistic == Statistic::SameMonth && k.at == 3;
    if (!lag && !same) continue;
    EXPECT_EQ(v[i], 0.0) << statistic_name(k.statistic) << " month " << k.at;
    ++seen;
  }
  EXPECT_EQ(seen, 3);
}

}  // namespace
}  // namespace flowsynth::validate
