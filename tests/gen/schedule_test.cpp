// The generation schedule of a job of one pass: warm-up, periods and their volume tables,
// projections, and what the generated flows reproduce.
#include "gen/schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "gen/gen_fixture.h"
#include "gen/generation.h"
#include "records/errors.h"

namespace flowsynth {
namespace {

using test::generation_job;
using test::same_month;

// A job of `nsta` stations with its regressions set up, the random sequence started afresh.
std::unique_ptr<Job> ready_job(int nsta, int nyrg, int nymxg) {
  auto J = generation_job(nsta, 0.4);
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= nsta; ++s) J->CORR(m, s, nsta + s) = 0.6;  // own preceding month
  test::Io io;
  regression_setup(*J, io.units);
  J->NYRG = nyrg;
  J->NYMXG = nymxg;
  J->ISEED = 0;
  return J;
}

struct Listing {
  std::vector<std::string> periods;   // the " GENERATED FLOWS FOR PERIOD" lines
  std::vector<std::string> volumes;   // the " MAXIMUM VOLUMES FOR PERIOD" lines
  std::vector<int> years;             // the year of every row, in order
  int control_lines = 0;
};

Listing scan(const std::string& report) {
  Listing out;
  for (const auto& l : test::lines(report)) {
    if (l.rfind(" GENERATED FLOWS FOR PERIOD", 0) == 0) out.periods.push_back(l);
    else if (l.rfind(" MAXIMUM VOLUMES FOR PERIOD", 0) == 0) out.volumes.push_back(l);
    else if (l.rfind(" STA 10", 0) == 0) ++out.control_lines;
    else if (l.size() == 117 && l.rfind("  10", 0) == 0) out.years.push_back(std::stoi(l.substr(5, 6)));
  }
  return out;
}

std::vector<int> range(int a, int b) {
  std::vector<int> v;
  for (int y = a; y <= b; ++y) v.push_back(y);
  return v;
}

TEST(GenerationSchedule, PeriodsOfNymxgYearsAndAShortLastPeriod) {
  auto J = ready_job(1, 250, 100);
  test::Io io;
  generation_schedule(*J, io.units);
  auto r = scan(io.report.text());
  EXPECT_EQ(r.periods, (std::vector<std::string>{" GENERATED FLOWS FOR PERIOD  1",
                                                 " GENERATED FLOWS FOR PERIOD  2",
                                                 " GENERATED FLOWS FOR PERIOD  3"}));
  EXPECT_EQ(r.volumes,
            (std::vector<std::string>{
                " MAXIMUM VOLUMES FOR PERIOD  1 OF 100 YEARS OF SYNTHETIC FLOWS",
                " MAXIMUM VOLUMES FOR PERIOD  2 OF 100 YEARS OF SYNTHETIC FLOWS"}));
  EXPECT_EQ(r.years, range(1, 250));  // the warm-up years -1 and 0 are not listed
  EXPECT_EQ(r.control_lines, 36);
  EXPECT_EQ(J->NYRG, 0);
  EXPECT_EQ(J->ISTAGE, 0);
  // The short last period is the end of the report.
  EXPECT_EQ(test::lines(io.report.text()).back().substr(0, 11), "  101   250");
}

TEST(GenerationSchedule, NymxgZeroGivesPeriodsOfHundredYearsWithoutVolumes) {
  auto J = ready_job(1, 150, 0);
  test::Io io;
  generation_schedule(*J, io.units);
  auto r = scan(io.report.text());
  EXPECT_EQ(r.periods.size(), 2u);
  EXPECT_TRUE(r.volumes.empty());
  EXPECT_EQ(r.years, range(1, 150));
  EXPECT_EQ(J->NYRG, 0);
}

// Two projections of 1960-04 to 1962 from an analysis period that opens in January 1950:
// the months up to March 1960 keep their recorded flows, each projection starts again from
// the recorded March flow, and the random sequence goes on from one to the next.
TEST(GenerationSchedule, ProjectionsRepeatTheSameYears) {
  auto J = ready_job(1, 0, 0);
  J->NPROJ = 2;
  J->IYRPJ = 1960;
  J->MTHPJ = 4;
  J->LYRPJ = 1962;
  J->IPCHQ = 1;
  for (int t = 1; t <= 160; ++t) J->Q(t, 1) = 70.0;
  J->Q(122, 1) = 51.0;  // January to March 1960, year index 11
  J->Q(123, 1) = 60.0;
  J->Q(124, 1) = 1000.0;
  test::Io io;
  generation_schedule(*J, io.units);
  auto r = scan(io.report.text());
  EXPECT_EQ(r.periods, (std::vector<std::string>{" GENERATED FLOWS FOR PERIOD  1",
                                                 " GENERATED FLOWS FOR PERIOD  2"}));
  EXPECT_EQ(r.years, (std::vector<int>{1960, 1961, 1962, 1960, 1961, 1962}));
  auto cards = test::lines(io.cards.text());
  ASSERT_EQ(cards.size(), 6u);
  EXPECT_EQ(cards[0].substr(0, 26), " 1011960    51    60  1000");
  EXPECT_EQ(cards[3].substr(0, 26), " 1011960    51    60  1000");
  EXPECT_NE(cards[0], cards[3]);  // generated from April on, with further random numbers
  EXPECT_EQ(J->Q(124, 1).f(), 1000.0f);
  EXPECT_EQ(J->IPER, 2);
}

TEST(GenerationSchedule, ProjectionsNeedAJobOfOnePass) {
  auto J = ready_job(1, 10, 10);
  J->NPASS = 2;
  J->NPROJ = 1;
  test::Io io;
  EXPECT_TRUE(test::ends_the_job(*J, io, [&] { generation_schedule(*J, io.units); }));
  EXPECT_EQ(io.report.text(), "\n PROJECTIONS NEED A JOB OF ONE PASS\n");
  EXPECT_EQ(io.cards.text(), "");
}

// NYMXG above 100 would make a period longer than the flow table holds.
TEST(GenerationSchedule, PeriodLongerThanTheFlowTableEndsTheJob) {
  auto J = ready_job(1, 150, 150);
  test::Io io;
  EXPECT_TRUE(test::ends_the_job(*J, io, [&] { generation_schedule(*J, io.units); }));
  EXPECT_NE(io.report.text().find(" DIMENSION EXCEEDED"), std::string::npos);
}

TEST(GenerationSchedule, SameJobSameFlows) {
  std::string report[2], cards[2];
  for (int k = 0; k < 2; ++k) {
    auto J = ready_job(2, 30, 30);
    J->IPCHQ = 1;
    test::Io io;
    generation_schedule(*J, io.units);
    report[k] = io.report.text();
    cards[k] = io.cards.text();
  }
  EXPECT_EQ(report[0], report[1]);
  EXPECT_EQ(cards[0], cards[1]);
  EXPECT_EQ(test::lines(cards[0]).size(), 60u);
}

// A long generation reproduces what it was generated from: over 1,000 years in periods of 100
// the control lines average a mean near 0 and a standard deviation near 1 in every month, and
// the deviates keep the correlations of the model: each station with the other in the same
// month and with both stations in the preceding month (except station 2 with station 1 in the
// preceding month, which the model does not hold).
TEST(GenerationSchedule, LongGenerationReproducesTheStatistics) {
  auto J = generation_job(2, 0.0);
  for (int m = 1; m <= 12; ++m) {
    same_month(*J, m, 1, 2, 0.2 + 0.05 * m);  // 0.25 .. 0.8 over the year
    J->CORR(m, 1, 3) = 0.5;
    J->CORR(m, 1, 4) = 0.2;
    J->CORR(m, 2, 3) = 0.2;
    J->CORR(m, 2, 4) = 0.6;
    for (int s = 1; s <= 2; ++s) J->SKEW(m, s) = 0.4;
  }
  test::Io setup;
  regression_setup(*J, setup.units);
  ASSERT_EQ(setup.report.text(), "");

  // The control lines of the whole schedule.
  auto run = std::make_unique<Job>(*J);
  run->NYRG = 1000;
  run->NYMXG = 100;
  test::Io io;
  generation_schedule(*run, io.units);
  std::map<std::pair<int, int>, std::vector<double>> mean, sd;
  for (const auto& l : test::lines(io.report.text())) {
    if (l.rfind(" STA 10", 0) != 0) continue;
    const auto key = std::make_pair(std::stoi(l.substr(4, 4)), std::stoi(l.substr(16, 3)));
    mean[key].push_back(std::stod(l.substr(26, 6)));
    sd[key].push_back(std::stod(l.substr(42, 5)));
  }
  ASSERT_EQ(mean.size(), 24u);
  for (const auto& [key, v] : mean) {
    ASSERT_EQ(v.size(), 10u);
    double m = 0, s = 0;
    for (int p = 0; p < 10; ++p) m += v[p] / 10, s += sd[key][p] / 10;
    EXPECT_NEAR(m, 0.0, 0.1) << key.first << " month " << key.second;
    EXPECT_NEAR(s, 1.0, 0.1) << key.first << " month " << key.second;
  }

  // The correlations of the deviates, period after period as the schedule generates them.
  double sx[12][4] = {}, sxx[12][4] = {}, sxy[12][4] = {}, syy[12][4] = {}, sy[12][4] = {};
  int n[12] = {};
  J->IYEAR = 0;
  J->IYBEG = 1;
  J->NYPER = 100;
  J->ITLAST = 0;
  J->ISEED = 0;
  for (int s = 1; s <= 5; ++s) J->ZVAL(s) = 0.0;
  for (int period = 0; period < 10; ++period) {
    test::generate(*J);
    for (int t = 3; t <= 1201; ++t) {
      const int m = month_of(t) - 1;
      const double x1 = J->Q(t, 1), x2 = J->Q(t, 2), p1 = J->Q(t - 1, 1), p2 = J->Q(t - 1, 2);
      const double x[4] = {x1, x1, x1, x2}, y[4] = {x2, p1, p2, p2};
      for (int k = 0; k < 4; ++k) {
        sx[m][k] += x[k], sy[m][k] += y[k];
        sxx[m][k] += x[k] * x[k], syy[m][k] += y[k] * y[k], sxy[m][k] += x[k] * y[k];
      }
      ++n[m];
    }
  }
  for (int m = 0; m < 12; ++m) {
    const double want[4] = {J->CORR(m + 1, 1, 2), J->CORR(m + 1, 1, 3), J->CORR(m + 1, 1, 4),
                            J->CORR(m + 1, 2, 4)};
    for (int k = 0; k < 4; ++k) {
      const double c = sxy[m][k] - sx[m][k] * sy[m][k] / n[m];
      const double r = c / std::sqrt((sxx[m][k] - sx[m][k] * sx[m][k] / n[m]) *
                                     (syy[m][k] - sy[m][k] * sy[m][k] / n[m]));
      EXPECT_NEAR(r, want[k], 0.1) << "month " << m + 1 << " pair " << k;
    }
  }
}

}  // namespace
}  // namespace flowsynth
