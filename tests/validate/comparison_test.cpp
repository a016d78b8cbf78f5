// The record against the traces: cutting the generated years into traces, the spread of each
// statistic over them, and the two kinds of warning, on one station of three recorded years.
#include "validate/comparison.h"

#include <gtest/gtest.h>

namespace flowsynth::validate {
namespace {

// A job of one station whose record has three years and whose generated flows are `traces`
// traces of three years; every month of the record is 10 + its position, and every generated
// month of trace k is 10 + its position + k.
JobSeries one_station(int traces, int extra_years = 0) {
  JobSeries job;
  job.labels.job = 1;
  job.labels.first_year = 1950;
  job.labels.opening_month = 10;
  job.labels.record_years = 3;
  job.labels.generated_years = 3 * traces + extra_years;
  StationSeries s;
  s.station = 101;
  for (int y = 0; y < 3; ++y)
    for (int m = 0; m < 12; ++m) s.recorded.push_back(10 + m + y);
  for (int k = 0; k < traces; ++k)
    for (int y = 0; y < 3; ++y)
      for (int m = 0; m < 12; ++m) s.generated.push_back(10 + m + y + k);
  for (int y = 0; y < 12 * extra_years; ++y) s.generated.push_back(1000);
  job.stations.push_back(s);
  return job;
}

std::size_t key_of(const Comparison& c, Statistic st, int at) {
  for (std::size_t i = 0; i < c.keys.size(); ++i)
    if (c.keys[i].statistic == st && c.keys[i].at == at) return i;
  ADD_FAILURE() << "no key";
  return 0;
}

TEST(Traces, AsLongAsTheRecordAndTheRestLeftOver) {
  const JobSeries job = one_station(4, 2);
  EXPECT_EQ(trace_count(job.labels), 4);
  const std::span<const double> t = trace(job.stations[0], 3, 2);
  ASSERT_EQ(t.size(), 36u);
  EXPECT_EQ(t.front(), 12.0);                         // trace 2 (from 0) opens at 10 + 2
  EXPECT_TRUE(trace(job.stations[0], 3, 4).empty());  // the two years left over are no trace

  const Comparison c = compare(job);
  ASSERT_EQ(c.traces.size(), 4u);
  // The mean flow of month position 1 is 11 in the record and 11 + k in trace k: the spread
  // over 11, 12, 13 and 14.
  const std::size_t i = key_of(c, Statistic::FlowMean, 1);
  EXPECT_DOUBLE_EQ(c.recorded[i], 11.0);
  EXPECT_DOUBLE_EQ(c.traces[3][i], 14.0);
  EXPECT_DOUBLE_EQ(c.spread[i][0], 11.075);  // h = 3 x 0.025
  EXPECT_DOUBLE_EQ(c.spread[i][2], 12.5);
  EXPECT_DOUBLE_EQ(c.spread[i][4], 13.925);
  // No 54 consecutive months in three years: undefined in the record and every trace.
  const std::size_t lowest = key_of(c, Statistic::Lowest54, -1);
  EXPECT_TRUE(std::isnan(c.recorded[lowest]));
  EXPECT_TRUE(std::isnan(c.spread[lowest][2]));
}

TEST(OutsideWarnings, OnlyWithEnoughTracesAndOnlyOutsideTheCentral95) {
  // 39 traces: too few to test a recorded value against the central 95%.
  EXPECT_TRUE(outside_warnings(compare(one_station(kTracesForInterval - 1))).empty());

  JobSeries job = one_station(kTracesForInterval);
  // The record's month position 1 rises far above every trace's mean; position 3's mean of 40
  // lies among the traces' (12 .. 51).
  for (int y = 0; y < 3; ++y) job.stations[0].recorded[static_cast<std::size_t>(12 * y)] = 500;
  for (int y = 0; y < 3; ++y) job.stations[0].recorded[static_cast<std::size_t>(12 * y + 2)] = 40;
  const Comparison c = compare(job);
  const std::vector<OutsideWarning> w = outside_warnings(c);
  bool high = false, inside = true;
  for (const OutsideWarning& o : w) {
    const MeasureKey& k = c.keys[o.key];
    if (k.statistic == Statistic::FlowMean && k.at == 1) {
      high = true;
      EXPECT_DOUBLE_EQ(o.recorded, 500.0);
      EXPECT_DOUBLE_EQ(o.low, 11.975);  // 11 + 39 x 0.025 over the means 11 .. 50
      EXPECT_DOUBLE_EQ(o.high, 49.025);
    }
    if (k.statistic == Statistic::FlowMean && k.at == 3) inside = false;
  }
  EXPECT_TRUE(high);
  EXPECT_TRUE(inside) << "a recorded mean of 40 lies within 13.975 .. 51.025";
}

// The warnings sort a statistic by its target: a target outside the traces' central 95% is the
// generation's own fault whatever the record does; a target inside with the record outside is
// the deck's choice; a statistic without a target is tested on its record alone.
TEST(OutsideWarnings, SortedByTheTargetTheGenerationWasBuiltFrom) {
  const double nan = std::nan("");
  struct Case {
    const char* what;
    double recorded, target;
    int traces;
    bool warned;
    Outside kind;
  } cases[] = {
      {"target outside", 5.0, 20.0, 40, true, Outside::TargetNotKept},
      {"target and record outside", 30.0, -3.0, 40, true, Outside::TargetNotKept},
      {"target inside, record outside", 30.0, 5.0, 40, true, Outside::TargetNotRecord},
      {"both inside", 6.0, 5.0, 40, false, Outside::Recorded},
      {"no target, record outside", 30.0, nan, 40, true, Outside::Recorded},
      {"no target, no record", nan, nan, 40, false, Outside::Recorded},
      {"target outside, too few traces", 5.0, 20.0, 39, false, Outside::Recorded},
  };
  for (const Case& t : cases) {
    // One statistic of `traces` traces whose central 95% runs from 0.2 to 9.8.
    Comparison c;
    c.keys = {MeasureKey{Statistic::LogMean, 0, -1, 1}};
    c.recorded = {t.recorded};
    c.target = {t.target};
    for (int k = 0; k < t.traces; ++k) c.traces.push_back({(k + 0.5) / 4.0});
    c.spread = {{0.2, 2.5, 5.0, 7.5, 9.8}};
    const std::vector<OutsideWarning> w = outside_warnings(c);
    ASSERT_EQ(w.size(), t.warned ? 1u : 0u) << t.what;
    if (!t.warned) continue;
    EXPECT_EQ(w[0].kind, t.kind) << t.what;
    EXPECT_EQ(w[0].low, 0.2) << t.what;
    EXPECT_EQ(w[0].high, 9.8) << t.what;
  }
}

// One station whose month positions 1-4 hold the generated flows given, every other month and
// the record rising steadily (no value repeated).
JobSeries heaps(const std::vector<std::vector<double>>& generated_by_month,
                const std::vector<std::vector<double>>& recorded_by_month) {
  JobSeries job;
  job.labels.record_years = 3;
  job.labels.opening_month = 10;
  const int years = static_cast<int>(generated_by_month[0].size());
  job.labels.generated_years = years;
  StationSeries s;
  s.station = 102;
  for (int y = 0; y < 3; ++y)
    for (int m = 0; m < 12; ++m)
      s.recorded.push_back(m < 4 ? recorded_by_month[m][y] : 1000 + 10 * m + y);
  for (int y = 0; y < years; ++y)
    for (int m = 0; m < 12; ++m)
      s.generated.push_back(m < 4 ? generated_by_month[m][y] : 2000 + 100 * m + y);
  job.stations.push_back(s);
  return job;
}

TEST(RepeatedWarnings, AHeapAtTheEdgeThatTheRecordDoesNotShow) {
  // 60 generated years; in each of months 1-4, 10 of them (1 in 6) at one value:
  std::vector<std::vector<double>> gen(4), rec(4);
  for (int y = 0; y < 60; ++y) {
    const bool heap = y % 6 == 0;
    gen[0].push_back(heap ? 112 : 50 + y);      // at the largest: an upper bound
    gen[1].push_back(heap ? 130 : 100 + y);     // in the middle: whole units, not a bound
    gen[2].push_back(heap ? 5 : 10 + y);        // at the smallest: a floor
    gen[3].push_back(heap ? 7 : 1 + y * 0.01);  // at the largest, as often as recorded
  }
  rec[0] = {100, 150, 160};  // two above the bound
  rec[1] = {120, 125, 140};
  rec[2] = {3, 8, 12};
  rec[3] = {7, 7, 2};
  const std::vector<RepeatedWarning> w = repeated_warnings(heaps(gen, rec));
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].position, 1);
  EXPECT_TRUE(w[0].upper);
  EXPECT_EQ(w[0].value, 112);
  EXPECT_EQ(w[0].count, 10);
  EXPECT_EQ(w[0].generated, 60);
  EXPECT_EQ(w[0].recorded_beyond, 2);
  EXPECT_EQ(w[0].recorded_at, 0);
  EXPECT_EQ(w[0].recorded, 3);
  EXPECT_EQ(w[1].position, 3);
  EXPECT_FALSE(w[1].upper);
  EXPECT_EQ(w[1].value, 5);
  EXPECT_EQ(w[1].recorded_beyond, 1);
  EXPECT_EQ(w[1].recorded_at, 0);

  // Below 5% no warning: 2 of 60 at the bound.
  for (int y = 0; y < 60; ++y) gen[0][y] = y % 30 == 0 ? 112 : 50 + y;
  for (int y = 0; y < 60; ++y) gen[2][y] = 10 + y;
  EXPECT_TRUE(repeated_warnings(heaps(gen, rec)).empty());
}

}  // namespace
}  // namespace flowsynth::validate
