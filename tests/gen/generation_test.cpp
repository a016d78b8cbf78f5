// The generation model at work: the starting states, the month-by-month generation of deviates
// and the conversion of a generated deviate to a flow.
#include "gen/generation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "correl/uniran.h"
#include "gen/gen_fixture.h"
#include "records/errors.h"

namespace flowsynth {
namespace {

using test::generation_job;

// A period of `years` years from year index 1, every month generated.
void set_period(Job& J, int years) {
  J.IYBEG = 1;
  J.NYPER = years;
  J.ITLAST = 0;
  J.IYEAR = 0;
}

// With no regression the deviates are the normal deviates of the job's sequence, one per
// station and month, stations inner: the sequence goes on from where the reconstitution left
// it (here after five deviates), and a kept month draws none.
TEST(GeneratePeriod, DrawsOneDeviatePerStationAndMonthInOrder) {
  auto J = generation_job(2);
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= 2; ++s) {
      J->RESID(m, s) = 1.0;
      for (int j = 1; j <= 2; ++j) J->COEF(m, s, j) = 0.0;
    }
  J->ISEED = 0;
  for (int k = 0; k < 5; ++k) normal_deviate(*J);
  auto expected = std::make_unique<Job>(*J);  // the generator state to draw from by hand

  set_period(*J, 2);
  J->ITLAST = 4;  // months 2..4 of year 1 are kept
  J->Q(3, 1) = 123.0;
  test::generate(*J);
  EXPECT_EQ(J->Q(3, 1).f(), 123.0f);
  for (int t = 5; t <= 25; ++t)
    for (int s = 1; s <= 2; ++s) {
      const Real x = static_cast<double>(normal_deviate(*expected)) * 1.0;
      ASSERT_EQ(J->Q(t, s).f(), x.f()) << t << "," << s;
    }
  EXPECT_EQ(J->IYRAN, expected->IYRAN);
}

// Each deviate is its random part plus COEF times the latest deviate of every slot: a slot
// before s has already been generated in this month, s itself and the slots after it still
// hold the preceding month. Without a random part the series follow from the starting state.
TEST(GeneratePeriod, RegressionSeesEarlierSlotsOfTheSameMonth) {
  auto J = generation_job(2);
  for (int m = 1; m <= 12; ++m) {
    J->RESID(m, 1) = J->RESID(m, 2) = 0.0;
    J->COEF(m, 1, 1) = 0.5;  // station 1 on itself, one month back
    J->COEF(m, 1, 2) = 0.0;
    J->COEF(m, 2, 1) = 1.0;  // station 2 on station 1, this month
    J->COEF(m, 2, 2) = 0.25; // and on itself, one month back
  }
  J->ZVAL(1) = 1.0;
  J->ZVAL(2) = 2.0;
  set_period(*J, 1);
  test::generate(*J);
  double z1 = 1.0, z2 = 2.0;
  for (int t = 2; t <= 13; ++t) {
    z1 = 0.5 * z1;
    z2 = z1 + 0.25 * z2;
    EXPECT_NEAR(J->Q(t, 1), z1, 1e-9) << t;
    EXPECT_NEAR(J->Q(t, 2), z2, 1e-7) << t;
  }
  EXPECT_EQ(J->ZVAL(1).f(), J->Q(13, 1).f());  // the state the next period starts from
  EXPECT_EQ(J->ZVAL(2).f(), J->Q(13, 2).f());
}

// For every number of stations, the series of a period is the regression of the text evaluated
// step by step on the job's normal deviates: the random part first, then each station's term in
// order, each sum rounded to a 4-byte real, bit for bit.
class RegressionChain : public testing::TestWithParam<int> {};

TEST_P(RegressionChain, IsRoundedAfterEveryTerm) {
  const int n = GetParam();
  auto J = generation_job(n);
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= n; ++s) {
      J->RESID(m, s) = 0.6 + 0.01 * m - 0.03 * s;
      for (int j = 1; j <= n; ++j) J->COEF(m, s, j) = 0.37 / (1 + m + s * j) - 0.05 * (j == s);
    }
  for (int s = 1; s <= MAXSTA; ++s) J->ZVAL(s) = 0.1 * s - 0.2;
  set_period(*J, 3);
  auto model = std::make_unique<Job>(*J);  // the state to draw the deviates from by hand
  test::generate(*J);

  float z[MAXSTA + 1];
  for (int s = 1; s <= n; ++s) z[s] = model->ZVAL(s).f();
  for (int t = 2; t <= 1 + 36; ++t) {
    const int m = (t - 2) % 12 + 1;
    for (int s = 1; s <= n; ++s) {
      const float e = normal_deviate(*model);
      float x = static_cast<float>(double(e) * double(model->RESID(m, s).f()));
      for (int j = 1; j <= n; ++j)
        x = static_cast<float>(double(model->COEF(m, s, j).f()) * double(z[j]) + double(x));
      z[s] = x;
      ASSERT_EQ(J->Q(t, s).f(), x) << "t " << t << " s " << s;
    }
  }
  for (int s = 1; s <= n; ++s) EXPECT_EQ(J->ZVAL(s).f(), z[s]) << s;
}

INSTANTIATE_TEST_SUITE_P(Stations, RegressionChain, testing::Range(1, MAXSTA + 1),
                         testing::PrintToStringParamName());

// The period statistics are the mean and the standard deviation (divisor n) of each month
// column over the years of the period.
TEST(GeneratePeriod, PeriodStatisticsOfEachMonthColumn) {
  auto J = generation_job(1);
  for (int m = 1; m <= 12; ++m) {
    J->RESID(m, 1) = 0.0;
    J->COEF(m, 1, 1) = -1.0;  // the sign alternates month by month
  }
  J->ZVAL(1) = 1.5;
  set_period(*J, 4);
  test::generate(*J);
  period_statistics(generation_model(*J), period_place(*J), job_tables(*J));
  EXPECT_EQ(J->YRSG.f(), 4.0f);
  for (int m = 1; m <= 12; ++m) {
    EXPECT_NEAR(J->GMEAN(m, 1), m % 2 == 1 ? -1.5 : 1.5, 1e-7) << m;
    EXPECT_NEAR(J->GSD(m, 1), 0.0, 1e-3) << m;
  }
}

struct Conversion {
  const char* what;
  double deviate, skew, stddev, xmean, incrmt, qmin, yrsg, gmean, gsd;
  double flow;
};

// Month column 1 of slot 1 at month index 2.
double convert(const Conversion& c) {
  auto J = generation_job(1);
  J->SKEW(1, 1) = c.skew;
  J->STDDEV(1, 1) = c.stddev;
  J->XMEAN(1, 1) = c.xmean;
  J->INCRMT(1, 1) = c.incrmt;
  J->QMIN(1, 1) = c.qmin;
  J->YRSG = c.yrsg;
  J->GMEAN(1, 1) = c.gmean;
  J->GSD(1, 1) = c.gsd;
  J->Q(2, 1) = c.deviate;
  SlotConversion(generation_model(*J), job_tables(*J), 1).convert_months(J->Q, 2, 2);
  return J->Q(2, 1);
}

TEST(ConvertGeneratedMonth, DeviateToFlow) {
  const Conversion cases[] = {
      // Skew 0.0: the deviate is K, neither rescaled nor bounded: 10^(1.0 * 0.2 + 2.0).
      {"no skew", 1.0, 0.0, 0.2, 2.0, 0.0, 0.0, 25, 0.5, 2.0, 158.4893},
      {"no skew, no bound", -13.0, 0.0, 0.1, 2.0, 0.0, 0.0, 10, 0, 1, 5.011872},
      // Skew -0.5: a deviate of 17.9167 gives K = 4.5, above the bound -2 / -0.5 = 4.0; K = 4.0,
      // and with STDDEV 0.4 the damping gives (4.0 - 2.0) * 0.3 / 0.4 + 2.0 = 3.5: 10^2.4.
      {"upper bound, damped", 215.0 / 12, -0.5, 0.4, 1.0, 0.0, 0.0, 10, 0, 1, 251.1886},
      // STDDEV 0.3 is not above 0.3: K = 4.0 is kept, 10^(4.0 * 0.3 + 1.0).
      {"upper bound, not damped", 13.0, -0.5, 0.3, 1.0, 0.0, 0.0, 10, 0, 1, 158.4893},
      // Skew 0.5: the lower bound -4.0.
      {"lower bound", -13.0, 0.5, 0.2, 2.0, 0.0, 0.0, 10, 0, 1, 15.84893},
      // Wilson-Hilferty of 1.0 with skew 0.5: K = 0.988473.
      {"skewed", 1.0, 0.5, 0.2, 2.0, 0.0, 0.0, 19, 1.0, 2.0, 157.6502},
      // Twenty years: rescaled to (3.0 - 1.0) / 2.0 = 1.0 first.
      {"rescaled", 3.0, 0.5, 0.2, 2.0, 0.0, 0.0, 20, 1.0, 2.0, 157.6502},
      // Damping of a deviate without skew: K = 3.0 with STDDEV 0.6 becomes 2.5.
      {"damped", 3.0, 0.0, 0.6, 0.0, 0.0, 0.0, 10, 0, 1, 31.62278},
      // 10^-1 - 10 is negative: 0.0 where no negative flow was recorded, kept otherwise.
      {"limited at zero", -1.0, 0.0, 1.0, 0.0, 10.0, 0.0, 10, 0, 1, 0.0},
      {"negative kept", -1.0, 0.0, 1.0, 0.0, 10.0, -2.0, 10, 0, 1, -9.9},
  };
  for (const auto& c : cases) {
    const double q = convert(c);
    EXPECT_NEAR(q, c.flow, std::fabs(c.flow) * 2e-6 + 1e-9) << c.what;
  }
}

// A downstream station is raised to the sum of its upstream stations' flows as they stand, and
// limited at zero after that.
TEST(ConvertGeneratedMonth, TandemLimitThenZero) {
  auto J = generation_job(3);
  J->NUPST(3) = 2;
  J->KUSTA(3, 1) = 1;
  J->KUSTA(3, 2) = 2;
  J->Q(2, 1) = 300.0;
  J->Q(2, 2) = 200.5;
  J->Q(2, 3) = 0.0;  // a deviate: 10^2.0 = 100 at the downstream station
  SlotConversion(generation_model(*J), job_tables(*J), 3).convert_months(J->Q, 2, 2);
  EXPECT_EQ(J->Q(2, 3).f(), 500.5f);

  // Upstream flows summing to -500 and a downstream flow of 100 - 1000 = -900: raised to -500,
  // then limited at zero unless the column recorded negative flows.
  for (double qmin : {10.0, -1.0}) {
    J->INCRMT(1, 3) = 1000.0;
    J->QMIN(1, 3) = qmin;
    J->Q(2, 1) = -300.0;
    J->Q(2, 2) = -200.0;
    J->Q(2, 3) = 0.0;
    SlotConversion(generation_model(*J), job_tables(*J), 3).convert_months(J->Q, 2, 2);
    EXPECT_EQ(J->Q(2, 3).f(), qmin < 0.0 ? -500.0f : 0.0f);
  }
}

// The analysis period opens in January 1950 (IYRA and IMNTH held as 1949 and 0), or in
// October 1950 (1949 and 9). Recorded flow 1000 in the month kept last: its logarithm 3.0 is
// (3.0 - 2.0) / 0.2 = 5.0 standard deviations above the mean.
TEST(ProjectionStart, PeriodAndStateFromTheRecordedMonthBefore) {
  struct Case {
    int imnth, iyrpj, mthpj, lyrpj;
    int iybeg, nyper, itlast, column;  // column: month column of the month kept last
  } cases[] = {
      {0, 1960, 4, 1969, 11, 20, 124, 3},
      {0, 1960, 1, 1969, 11, 20, 121, 12},  // first month of the analysis year: the year before
      {9, 1960, 10, 1962, 11, 13, 121, 12},
      {9, 1960, 9, 1962, 11, 13, 132, 11},
  };
  for (const auto& c : cases) {
    auto J = generation_job(2);
    J->IMNTH = c.imnth;
    J->IYRPJ = c.iyrpj;
    J->MTHPJ = c.mthpj;
    J->LYRPJ = c.lyrpj;
    J->Q(c.itlast, 1) = 1000.0;
    J->Q(c.itlast, 2) = 1000.0;
    J->STDDEV(c.column, 2) = 0.0;  // no spread: the state is 0.0
    projection_start(*J);
    EXPECT_EQ(J->IYBEG, c.iybeg);
    EXPECT_EQ(J->NYPER, c.nyper);
    EXPECT_EQ(J->ITLAST, c.itlast);
    EXPECT_EQ(J->IYEAR, c.iyrpj - 1);
    EXPECT_NEAR(J->ZVAL(1), 5.0, 1e-5) << c.mthpj;
    EXPECT_EQ(J->ZVAL(2).f(), 0.0f);
  }
}

TEST(ProjectionStart, SkewedStateAndTheFirstMonthOfTheRecord) {
  struct Case {
    double skew, zval;
  } cases[] = {
      {0.5, (std::cbrt(2.25) - 1.0) * 12.0 + 0.5 / 6},    // x = 0.5 * 0.5 * 5 + 1
      {-0.5, (std::cbrt(0.25) + 1.0) * 12.0 - 0.5 / 6},   // x = -0.25 taken as 0.25, sign -1
  };
  for (const auto& c : cases) {
    auto J = generation_job(1);
    J->IYRPJ = 1960;
    J->MTHPJ = 4;
    J->LYRPJ = 1969;
    J->SKEW(3, 1) = c.skew;
    J->Q(124, 1) = 1000.0;
    projection_start(*J);
    EXPECT_NEAR(J->ZVAL(1), c.zval, 1e-4) << c.skew;
  }
  // A projection from the first month of the record starts from 0.0.
  auto J = generation_job(1);
  J->IYRPJ = 1950;
  J->MTHPJ = 1;
  J->LYRPJ = 1960;
  J->Q(1, 1) = 1000.0;
  J->ZVAL(1) = 7.0;
  projection_start(*J);
  EXPECT_EQ(J->ITLAST, 1);
  EXPECT_EQ(J->ZVAL(1).f(), 0.0f);
}

// A projection that would start before the analysis period, or in a month that is no month,
// would read outside the flow table: the job ends with DIMENSION EXCEEDED.
TEST(ProjectionStart, OutsideTheFlowTableEndsTheJob) {
  struct Case {
    int iyrpj, mthpj;
  } cases[] = {{1949, 6}, {1940, 1}, {1960, 20}, {1960, -20}, {1949, 13}};
  for (const auto& c : cases) {
    auto J = generation_job(1);
    J->IYRPJ = c.iyrpj;
    J->MTHPJ = c.mthpj;
    J->LYRPJ = 1969;
    test::Io io;
    EXPECT_TRUE(test::ends_the_job(*J, io, [&] { projection_start(*J); }))
        << c.iyrpj << " " << c.mthpj;
    EXPECT_EQ(test::lines(io.report.text()).at(1).substr(0, 19), " DIMENSION EXCEEDED");
  }
}

// Every month of the period is combined, kept months included, with each station's factor.
TEST(CombinationFlows, EveryMonthOfThePeriod) {
  auto J = generation_job(2);
  J->NCOMB = 1;
  J->NSTCMB(1) = 2;
  J->KCOMB(1, 1) = 1;
  J->KCOMB(1, 2) = 2;
  J->RATIO(1, 1) = 0.5;
  J->RATIO(1, 2) = 2.0;
  J->IYBEG = 2;
  J->NYPER = 3;
  J->ITLAST = 20;
  for (int t = 1; t <= 40; ++t) {
    J->Q(t, 1) = 10.0 * t;
    J->Q(t, 2) = t;
    J->Q(t, 3) = -1.0;
  }
  combination_flows(generation_model(*J), period_place(*J), job_tables(*J));
  EXPECT_EQ(J->Q(13, 3).f(), -1.0f);  // year 1 is not in the period
  for (int t = 14; t <= 37; ++t) EXPECT_EQ(J->Q(t, 3).f(), 7.0f * t) << t;
  EXPECT_EQ(J->Q(38, 3).f(), -1.0f);
}

}  // namespace
}  // namespace flowsynth
