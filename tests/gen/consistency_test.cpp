// The repair of inconsistent correlation matrices: triangle bounds, the tightening safety
// factor, the shrink of a failing regression system, and the ways the repair gives up.
#include "gen/consistency.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gen/gen_fixture.h"
#include "records/errors.h"

namespace flowsynth {
namespace {

using test::generation_job;
using test::same_month;

const std::string kAdjusted = " INCONSISTENT CORREL MATRIX ADJUSTED";

// The report lines that are not empty.
std::vector<std::string> printed(test::Io& io) {
  std::vector<std::string> out;
  for (auto& l : test::lines(io.report.text()))
    if (!l.empty()) out.push_back(l);
  return out;
}

// Every coefficient of slots 1..NSTA that differs between two jobs, as "m,s,j".
std::vector<std::string> changed_places(const Job& a, const Job& b) {
  std::vector<std::string> out;
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= a.NSTA; ++s)
      for (int j = 1; j <= 2 * a.NSTA; ++j)
        if (a.CORR(m, s, j).f() != b.CORR(m, s, j).f())
          out.push_back(std::to_string(m) + "," + std::to_string(s) + "," + std::to_string(j));
  return out;
}

TEST(ConsistencyAdjustment, ConsistentMatricesPassUnchangedAndSilently) {
  for (int nsta : {1, 2, 3, 5}) {
    auto J = generation_job(nsta, 0.4);
    const Job before = *J;
    test::Io io;
    consistency_adjustment(*J, io.units);
    EXPECT_EQ(io.report.text(), "") << nsta << " stations";
    EXPECT_TRUE(changed_places(before, *J).empty()) << nsta << " stations";
  }
}

// Three series with r12 = r13 = 0.9 and r23 = -0.5: r23 is raised to its lower bound
// 0.9 * 0.9 - sqrt(0.19) * sqrt(0.19) = 0.62. Here they are station 2 in month 1 and the two
// stations in month 12, so r23 is a same-month pair of month 12, held in two places; no
// regression of the model uses all three series, so no regression is near the bound.
TEST(ConsistencyAdjustment, TriangleRaisesTheSmallestToItsBound) {
  auto J = generation_job(2, 0.1);
  for (int m = 1; m <= 12; ++m) {
    same_month(*J, m, 1, 2, 0.3);
    J->CORR(m, 2, 3) = 0.2;
    J->CORR(m, 2, 4) = 0.2;
  }
  J->CORR(1, 2, 3) = 0.9;
  J->CORR(1, 2, 4) = 0.9;
  same_month(*J, 12, 1, 2, -0.5);
  const Job before = *J;
  test::Io io;
  consistency_adjustment(*J, io.units);
  EXPECT_EQ(io.report.text(), "");
  EXPECT_NEAR(J->CORR(12, 1, 2), 0.62, 1e-6);
  EXPECT_EQ(J->CORR(12, 2, 1).f(), J->CORR(12, 1, 2).f());
  EXPECT_EQ(changed_places(before, *J), (std::vector<std::string>{"12,1,2", "12,2,1"}));
}

// The coefficient tested is the smallest of the three; on ties r13 goes before r23 (when
// r12 > r13) and r12 before r23 (when r12 <= r13). The triple is the one of the triangle example.
// A raised coefficient makes its triple singular, so the others may move by a few units of the
// last digit in later sweeps; the tolerance allows for that.
TEST(ConsistencyAdjustment, TiesChooseTheCoefficientToTest) {
  struct Case {
    double r12, r13, r23;     // before
    double e12, e13, e23;     // after
  } cases[] = {
      {0.9, -0.99, -0.99, 0.9, -0.952491, -0.99},   // r13, not r23
      {-0.99, 0.9, -0.99, -0.952491, 0.9, -0.99},   // r12, not r23
      {-0.9, -0.9, -0.9, 0.62, -0.9, -0.9},         // all equal: r12
      {0.5, 0.5, 0.5, 0.5, 0.5, 0.5},               // within the bounds
  };
  for (const auto& c : cases) {
    auto J = generation_job(2, 0.0);
    J->CORR(1, 2, 3) = c.r12;
    J->CORR(1, 2, 4) = c.r13;
    same_month(*J, 12, 1, 2, c.r23);
    test::Io io;
    consistency_adjustment(*J, io.units);
    EXPECT_EQ(io.report.text(), "");
    EXPECT_NEAR(J->CORR(1, 2, 3), c.e12, 1e-4) << c.r12 << " " << c.r13 << " " << c.r23;
    EXPECT_NEAR(J->CORR(1, 2, 4), c.e13, 1e-4) << c.r12 << " " << c.r13 << " " << c.r23;
    EXPECT_NEAR(J->CORR(12, 1, 2), c.e23, 1e-4) << c.r12 << " " << c.r13 << " " << c.r23;
    EXPECT_EQ(J->CORR(12, 2, 1).f(), J->CORR(12, 1, 2).f());
  }
}

// A regression of station 1 on two preceding-month series that are identical (correlation
// 1.0) has a vanishing pivot: DTRMC = 1.5 in every test, whatever the factor. The first line
// shows ITRY = 0; the factor 1.0 and its five tighter values 0.8, 0.6, 0.4, 0.2 and 3.0E-8 each
// fail once, and the sixth failure shrinks the system with the weight 0.1 on its average.
TEST(ConsistencyAdjustment, VanishingPivotIsShrunkWithWeightOneTenth) {
  auto J = generation_job(2, 0.2);
  for (int m = 1; m <= 12; ++m) same_month(*J, m, 1, 2, 0.3);
  same_month(*J, 12, 1, 2, 1.0);
  J->CORR(1, 1, 3) = 0.5;
  J->CORR(1, 1, 4) = 0.5;
  test::Io io;
  consistency_adjustment(*J, io.units);
  std::vector<std::string> expect(6, kAdjusted + "   0   1   1       1.500");
  EXPECT_EQ(printed(io), expect);
  auto L = test::lines(io.report.text());
  ASSERT_EQ(L.size(), 12u);
  EXPECT_EQ(L[0], "");  // each line follows an empty one

  // Average of the off-diagonal elements (1.0 + 0.5 + 1.0 + 0.5) / 4 = 0.75; each element
  // becomes 0.9 * itself + 0.1 * 0.75, in both places of the same-month pair of month 12.
  EXPECT_NEAR(J->CORR(12, 1, 2), 0.975, 1e-6);
  EXPECT_NEAR(J->CORR(12, 2, 1), 0.975, 1e-6);
  EXPECT_NEAR(J->CORR(1, 1, 3), 0.525, 1e-6);
  EXPECT_NEAR(J->CORR(1, 1, 4), 0.525, 1e-6);
}

// The second test regresses each station on the other stations in the same month and on its
// own preceding month. Station 2 in month 1 identical to station 1 in month 12 passes every
// test of the model's predictors but fails this one; the shrink writes the target coefficient
// of station 2 back to both places of the same-month pair.
TEST(ConsistencyAdjustment, SecondTestUsesTheSameMonthPredictors) {
  auto J = generation_job(2, 0.2);
  J->CORR(1, 2, 3) = 1.0;
  same_month(*J, 1, 1, 2, 0.5);
  J->CORR(1, 1, 3) = 0.5;
  test::Io io;
  consistency_adjustment(*J, io.units);
  EXPECT_EQ(printed(io), std::vector<std::string>(6, kAdjusted + "   0   1   1       1.500"));
  EXPECT_NEAR(J->CORR(1, 2, 3), 0.975, 1e-6);
  EXPECT_NEAR(J->CORR(1, 1, 3), 0.525, 1e-6);
  EXPECT_NEAR(J->CORR(1, 1, 2), 0.525, 1e-6);
  EXPECT_NEAR(J->CORR(1, 2, 1), 0.525, 1e-6);
}

// DTRMC = 1.05 gives the weight 0.05. A lag-one coefficient above 1.0 (as statistics cards can
// hold) makes the one-station part of the system explain 1.05 of the variance; its bounds are
// not defined, so only the shrink can repair it. Every other series is uncorrelated, so that
// no tightened bound moves anything; the average of the system is 1.0247 / 4.
TEST(ConsistencyAdjustment, SlightExcessIsShrunkWithItsOwnWeight) {
  auto J = generation_job(2, 0.0);
  const double a = std::sqrt(1.05);
  J->CORR(1, 1, 3) = a;
  J->CORR(1, 1, 4) = 0.0;
  test::Io io;
  consistency_adjustment(*J, io.units);
  auto out = printed(io);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], kAdjusted + "   0   1   1       1.050");
  EXPECT_NEAR(J->CORR(12, 1, 2), 0.05 * a / 4, 1e-7);
  EXPECT_NEAR(J->CORR(1, 1, 4), 0.05 * a / 4, 1e-7);
  EXPECT_NEAR(J->CORR(1, 1, 3), 0.95 * a + 0.05 * a / 4, 1e-6);
}

// One station: no triple exists, the regression has the one predictor of the station's own
// preceding month, and a system of one predictor is its own average: shrinking cannot change
// it. After the six tests of the factor come ten shrinks, each with its line, and the job ends
// without a further message.
TEST(ConsistencyAdjustment, OneStationSystemThatCannotBeShrunkEndsTheJobSilently) {
  auto J = generation_job(1, 0.5);
  J->CORR(3, 1, 2) = 1.2;
  test::Io io;
  EXPECT_TRUE(test::ends_the_job(*J, io, [&] { consistency_adjustment(*J, io.units); }));
  auto out = printed(io);
  ASSERT_EQ(out.size(), 16u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(out[k], kAdjusted + "   0   3   1       1.440");
  for (int k = 1; k <= 10; ++k) {
    char want[80];
    std::snprintf(want, sizeof want, "%s%4d   3   1       1.440", kAdjusted.c_str(), k);
    EXPECT_EQ(out[5 + k], want);
  }
  EXPECT_NEAR(J->CORR(3, 1, 2), 1.2, 1e-6);
}

// Sweeps with a factor near zero hold every coefficient to at least the product of the other
// two. Month 6 has the same-month pairs 0.5 and every pair of a current and a preceding-month
// series -0.5: the products push these toward zero by a factor of about 0.5 each time, without
// ever reaching it, and after 24 sweeps (12 x NSTA) the job ends. The factor gets that low
// because the pivot of month 1 keeps failing whatever the bounds.
TEST(ConsistencyAdjustment, SweepsThatNeverSettleEndTheJobWithTheMessage) {
  auto J = generation_job(2, 0.2);
  for (int m = 1; m <= 12; ++m) same_month(*J, m, 1, 2, 0.3);
  same_month(*J, 12, 1, 2, 1.0);
  J->CORR(1, 1, 3) = 0.5;
  J->CORR(1, 1, 4) = 0.5;
  same_month(*J, 5, 1, 2, 0.5);
  same_month(*J, 6, 1, 2, 0.5);
  for (int s = 1; s <= 2; ++s)
    for (int j = 3; j <= 4; ++j) J->CORR(6, s, j) = -0.5;
  test::Io io;
  EXPECT_TRUE(test::ends_the_job(*J, io, [&] { consistency_adjustment(*J, io.units); }));
  auto out = printed(io);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.back(), " CORRELATION MATRIX INCONSISTENT");
  out.pop_back();
  // The factors 1.0, 0.8, 0.6, 0.4 and 0.2 each fail once; the sweeps at about 3.0E-8 never
  // settle.
  EXPECT_EQ(out.size(), 5u);
  for (auto& l : out) EXPECT_EQ(l, kAdjusted + "   0   1   1       1.500");
  // The line follows the last one of the adjustment directly, without an empty line.
  auto L = test::lines(io.report.text());
  EXPECT_NE(L[L.size() - 2], "");
}

}  // namespace
}  // namespace flowsynth
