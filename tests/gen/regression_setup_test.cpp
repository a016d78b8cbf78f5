// The regression set-up of the generation model: coefficients and residual scale from CORR, the
// messages of inadmissible and negative regressions, and the repair and new set-up.
#include <gtest/gtest.h>

#include <cmath>

#include "gen/gen_fixture.h"
#include "gen/generation.h"
#include "records/errors.h"

namespace flowsynth {
namespace {

using test::generation_job;
using test::same_month;

TEST(RegressionSetup, OneStationRegressesOnItsOwnPrecedingMonth) {
  const double lag[12] = {0.5, -0.3, 0.0, 0.9, 0.1, 0.2, 0.3, 0.4, 0.6, 0.7, 0.8, -0.9};
  auto J = generation_job(1);
  for (int m = 1; m <= 12; ++m) J->CORR(m, 1, 2) = lag[m - 1];
  test::Io io;
  regression_setup(*J, io.units);
  EXPECT_EQ(io.report.text(), "");
  for (int m = 1; m <= 12; ++m) {
    const float r = static_cast<float>(lag[m - 1]);
    EXPECT_EQ(J->COEF(m, 1, 1).f(), r) << m;
    EXPECT_NEAR(J->RESID(m, 1), std::sqrt(1.0 - double(r) * r), 1e-7) << m;
  }
}

// Station 1 regresses on both stations in the preceding month; station 2 on station 1 in the
// same month and itself in the preceding month. Month 12's same-month correlation is the one
// between the predictors of station 1 in month 1.
TEST(RegressionSetup, TwoStationsUseTheModelsPredictors) {
  auto J = generation_job(2);
  for (int m = 1; m <= 12; ++m) {
    same_month(*J, m, 1, 2, 0.6);
    J->CORR(m, 1, 3) = 0.5;  // station 1 with itself in the preceding month
    J->CORR(m, 1, 4) = 0.2;  // station 1 with station 2 in the preceding month
    J->CORR(m, 2, 3) = 0.3;  // not a predictor of the model
    J->CORR(m, 2, 4) = 0.5;  // station 2 with itself in the preceding month
  }
  same_month(*J, 12, 1, 2, 0.0);
  test::Io io;
  regression_setup(*J, io.units);
  EXPECT_EQ(io.report.text(), "");
  struct Case {
    int m, s;
    double b1, b2, resid;
  } cases[] = {
      {1, 1, 0.5, 0.2, std::sqrt(0.71)},                   // predictors uncorrelated in month 12
      {2, 1, 0.38 / 0.64, -0.1 / 0.64, std::sqrt(0.734375)},
      {2, 2, 0.5 / 0.96, 0.38 / 0.96, std::sqrt(1.0 - 0.3125 - 0.38 / 0.96 * 0.5)},
      {12, 2, -0.1 / 0.96, 0.5 / 0.96, std::sqrt(1.0 - 0.25 / 0.96)},  // no same-month link
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(J->COEF(c.m, c.s, 1), c.b1, 1e-6) << c.m << "," << c.s;
    EXPECT_NEAR(J->COEF(c.m, c.s, 2), c.b2, 1e-6) << c.m << "," << c.s;
    EXPECT_NEAR(J->RESID(c.m, c.s), c.resid, 1e-6) << c.m << "," << c.s;
  }
}

// Two preceding-month series with correlation 1.0 give a vanishing pivot in the regression of
// station 1 in month 1: the message names month column 1 and slot 1, ISTAGE becomes 2, the
// matrices are repaired (the six lines of the adjustment) and the set-up runs again on the
// repaired CORR without a second message.
TEST(RegressionSetup, InadmissibleRegressionIsRepairedAndSetUpAgain) {
  auto J = generation_job(2, 0.2);
  for (int m = 1; m <= 12; ++m) same_month(*J, m, 1, 2, 0.3);
  same_month(*J, 12, 1, 2, 1.0);
  J->CORR(1, 1, 3) = 0.5;
  J->CORR(1, 1, 4) = 0.5;
  test::Io io;
  regression_setup(*J, io.units);
  auto L = test::lines(io.report.text());
  ASSERT_EQ(L.size(), 13u);
  EXPECT_EQ(L[0], " INCONSTSTENT CORREL MATRIX FOR I=  1  K= 1  DTRMC= 1.500");
  for (int k = 1; k < 13; k += 2) {
    EXPECT_EQ(L[k], "");
    EXPECT_EQ(L[k + 1], " INCONSISTENT CORREL MATRIX ADJUSTED   0   1   1       1.500");
  }
  EXPECT_EQ(J->ISTAGE, 2);
  // Repaired: predictors correlated 0.975, both correlated 0.525 with the target.
  EXPECT_NEAR(J->COEF(1, 1, 1), 0.525 / 1.975, 1e-6);
  EXPECT_NEAR(J->COEF(1, 1, 2), 0.525 / 1.975, 1e-6);
  EXPECT_NEAR(J->RESID(1, 1), std::sqrt(1.0 - 2 * 0.525 * 0.525 / 1.975), 1e-6);
}

// Correlations above 1.0 (as statistics cards can hold them) that leave no small pivot can
// give a negative explained variance: each such regression prints month column, slot and
// DTRMC, and its residual scale is 1.0.
TEST(RegressionSetup, NegativeExplainedVarianceIsTakenAsZero) {
  auto J = generation_job(2, 0.0);
  for (int m = 1; m <= 12; ++m) {
    same_month(*J, m, 1, 2, 1.5);
    J->CORR(m, 1, 3) = 0.5;
    J->CORR(m, 1, 4) = 1.5;
    J->CORR(m, 2, 4) = 0.5;
  }
  test::Io io;
  regression_setup(*J, io.units);
  auto L = test::lines(io.report.text());
  ASSERT_EQ(L.size(), 24u);
  EXPECT_EQ(L[0], "   1   1-0.200");
  EXPECT_EQ(L[1], "   1   2-0.200");
  EXPECT_EQ(L[23], "  12   2-0.200");
  EXPECT_EQ(J->ISTAGE, 0);
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= 2; ++s) EXPECT_EQ(J->RESID(m, s).f(), 1.0f);
  EXPECT_NEAR(J->COEF(1, 1, 1), 1.4, 1e-6);  // the coefficients stay as solved
  EXPECT_NEAR(J->COEF(1, 1, 2), -0.6, 1e-6);
}

TEST(RegressionSetup, NothingToGenerateEndsTheJob) {
  auto J = generation_job(1);
  J->NYRG = 0;
  J->NPROJ = 0;
  test::Io io;
  EXPECT_TRUE(test::ends_the_job(*J, io, [&] { regression_setup(*J, io.units); }));
  EXPECT_EQ(io.report.text(), "");
}

}  // namespace
}  // namespace flowsynth
