// Reconstitution of missing months: the predictors chosen, the elimination of the weakest one,
// the random component and its draws, and the correlations updated as months are filled.
#include "correl/reconstitute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "correl/correlation.h"
#include "correl/linsol.h"
#include "correl/uniran.h"

namespace flowsynth {
namespace {

// A job of `nsta` stations and `nyrs` years whose deviates are all present (a gentle pattern)
// except the month before the period; unit standard deviations; every correlation 0.0 and no
// pairs in the sums, so that the coefficients a test sets stay until three pairs are reached.
std::unique_ptr<Job> deviates_job(int nsta, int nyrs) {
  auto J = std::make_unique<Job>();
  J->NSTA = nsta;
  J->NYRS = nyrs;
  for (int s = 1; s <= nsta; ++s) {
    J->Q(1, s) = BIG;
    for (int t = 2; t <= 12 * nyrs + 1; ++t) {
      J->Q(t, s) = std::sin(0.7 * t + s) * (1.0 + 0.1 * s);
      J->QFLAG(t, s) = ' ';
    }
    for (int m = 1; m <= 12; ++m) {
      J->STDDEV(m, s) = 1.0;
      for (int j = 1; j <= 2 * nsta; ++j) J->CORR(m, s, j) = 0.0;
      J->CORR(m, s, s) = 1.0;
    }
  }
  return J;
}

// Sets the same-month coefficient of slots s and j in column m, both ways.
void set_corr(Job& J, int m, int s, int j, double r) { J.CORR(m, s, j) = J.CORR(m, j, s) = r; }

// The first n normal deviates of a job's sequence.
std::vector<float> deviates(int n) {
  Job K;
  std::vector<float> e;
  for (int k = 0; k < n; ++k) e.push_back(normal_deviate(K));
  return e;
}

// The estimate from one predictor of value x and correlation r, with random deviate e:
// sqrt(1 - r^2) * e + r * x in 4-byte steps.
float one_predictor(double x, float r, float e) {
  const float dtrmc = static_cast<float>(static_cast<double>(r) * r);
  const float sefac = static_cast<float>(std::sqrt(1.0 - dtrmc));
  const float v = static_cast<float>(static_cast<double>(sefac) * e);
  return static_cast<float>(x * r + v);
}

TEST(ReconstituteRandomComponent, DummyPredictorAtTheFirstMonth) {
  // Nothing present at t = 2 and no preceding month: the estimate is sqrt(1 - r^2) * e with r
  // the station's lag-one correlation.
  auto J = deviates_job(1, 1);
  J->Q(2, 1) = BIG;
  J->CORR(1, 1, 2) = 0.6;
  reconstitute(*J);
  const float e = deviates(1)[0];
  EXPECT_EQ(e, -0.0910015404f);
  EXPECT_EQ(J->Q(2, 1).f(), one_predictor(0.0, 0.6f, e));
  EXPECT_NEAR(J->Q(2, 1), 0.8 * -0.0910015404, 1e-7);
  EXPECT_EQ(J->QFLAG(2, 1), 'E');
}

TEST(ReconstituteRandomComponent, TwelveUniformNumbersPerFilledMonth) {
  auto J = deviates_job(2, 2);
  J->Q(5, 1) = BIG;
  J->Q(5, 2) = BIG;
  J->Q(20, 2) = BIG;
  reconstitute(*J);
  Job K;
  for (int k = 0; k < 36; ++k) UNIRAN(K.ISEED, K.IYRAN);
  EXPECT_EQ(J->IYRAN, K.IYRAN);
  for (int s = 1; s <= 2; ++s)
    for (int t = 2; t <= 25; ++t) {
      const bool filled = (t == 5) || (t == 20 && s == 2);
      EXPECT_EQ(J->QFLAG(t, s), filled ? 'E' : ' ') << "t " << t << " slot " << s;
      EXPECT_NE(J->Q(t, s), BIG);
    }
}

TEST(ReconstitutePredictors, LowerSlotFilledFirstPredictsTheHigher) {
  auto J = deviates_job(2, 1);
  J->Q(2, 1) = BIG;
  J->Q(2, 2) = BIG;
  J->CORR(1, 1, 3) = 0.5;  // slot 1 with its own preceding month: the dummy predictor
  set_corr(*J, 1, 1, 2, 0.7);
  reconstitute(*J);
  const auto e = deviates(2);
  const float q1 = one_predictor(0.0, 0.5f, e[0]);
  EXPECT_EQ(J->Q(2, 1).f(), q1);
  EXPECT_EQ(J->Q(2, 2).f(), one_predictor(q1, 0.7f, e[1]));
  // The pair (slot 2, slot 1) joined the sums, seen from both stations.
  EXPECT_EQ(J->NPAIR(1, 2, 1), 1);
  EXPECT_EQ(J->NPAIR(1, 1, 2), 1);
  EXPECT_EQ(J->SUMX(1, 1, 2), J->SUMY(1, 2, 1));
  EXPECT_EQ(J->SUMX(1, 2, 1), J->Q(2, 2));
}

TEST(ReconstitutePredictors, OtherStationsNowAndItsOwnPrecedingMonth) {
  // Slot 2 of three missing in month 5: slots 1 and 3 give current values, slot 2 its own
  // preceding month; the matrix takes each pair's coefficient by where its values come from.
  auto J = deviates_job(3, 1);
  const int t = 6, m = 5;
  J->Q(t, 2) = BIG;
  set_corr(*J, m, 2, 1, 0.5);
  set_corr(*J, m, 2, 3, 0.4);
  J->CORR(m, 2, 5) = 0.3;  // slot 2 with its own preceding month
  set_corr(*J, m, 1, 3, 0.2);
  J->CORR(m, 1, 5) = 0.1;  // slot 1 now with slot 2 a month before
  J->CORR(m, 3, 5) = 0.15;
  reconstitute(*J);
  // Expected: the regression of the three predictors (values x1, x2, x3) with the solver.
  Job K;
  K.SOLV.NIND = 3;
  const double c[3][4] = {{1.0, 0.1f, 0.2f, 0.5}, {0.1f, 1.0, 0.15f, 0.3f}, {0.2f, 0.15f, 1.0, 0.4f}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) K.CMAT(i, j) = static_cast<float>(c[i - 1][j - 1]);
  LINSOL(K);
  ASSERT_LE(K.SOLV.DTRMC, 1.0);
  const double x[3] = {J->Q(t, 1), J->Q(t - 1, 2), J->Q(t, 3)};
  const float sefac = static_cast<float>(std::sqrt(1.0 - K.SOLV.DTRMC));
  float v = static_cast<float>(static_cast<double>(sefac) * deviates(1)[0]);
  for (int i = 0; i < 3; ++i) v = static_cast<float>(x[i] * K.SOLV.BCOEF[i] + v);
  EXPECT_EQ(J->Q(t, 2).f(), v);
}

TEST(ReconstitutePlausibility, RangesBySignOfTheTargetCorrelation) {
  struct Case { double r, b; bool ok; };
  const Case cases[] = {
      {0.3, 1.6, false}, {0.3, 1.4, true},  {0.3, -0.49, true}, {0.3, -0.5, false},
      {-0.3, 0.49, true}, {-0.3, 0.5, false}, {-0.3, -1.49, true}, {-0.3, -1.5, false},
      {0.0, -1.4, true},  {0.0, 1.4, true},   {0.0, 1.5, false},   {0.0, -1.5, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plausible_coefficient(c.r, c.b), c.ok) << "r " << c.r << " b " << c.b;
}

TEST(ReconstituteElimination, PerfectlyCorrelatedPredictorsLoseTheWeaker) {
  // Slot 3 missing at t = 2: slots 1 and 2 are its only predictors, and they are perfectly
  // correlated, so the solver fails; the one with the smaller |target| goes (the later on a tie).
  struct Case { float r1, r2; int kept; };
  const Case cases[] = {{0.6f, 0.4f, 1}, {0.3f, -0.6f, 2}, {0.5f, 0.5f, 1}};
  for (const auto& c : cases) {
    auto J = deviates_job(3, 1);
    J->Q(2, 3) = BIG;
    set_corr(*J, 1, 1, 2, 1.0);
    set_corr(*J, 1, 3, 1, c.r1);
    set_corr(*J, 1, 3, 2, c.r2);
    reconstitute(*J);
    const float r = c.kept == 1 ? c.r1 : c.r2;
    EXPECT_EQ(J->Q(2, 3).f(), one_predictor(J->Q(2, c.kept), r, deviates(1)[0]))
        << "targets " << c.r1 << ", " << c.r2;
  }
}

TEST(ReconstituteElimination, LastPredictorOutsideTheUnitRangeStillGivesAnEstimate) {
  // One station: a column with too few consecutive pairs keeps the mark -4.0 as its lag-one
  // correlation. The predictor explains nothing and the estimate is the random deviate alone.
  {
    auto J = deviates_job(1, 1);
    J->Q(5, 1) = BIG;
    J->CORR(4, 1, 2) = -4.0;
    reconstitute(*J);
    EXPECT_EQ(J->Q(5, 1).f(), deviates(1)[0]);
    EXPECT_EQ(J->QFLAG(5, 1), 'E');
  }
  {  // the same mark on the dummy predictor at t = 2
    auto J = deviates_job(1, 1);
    J->Q(2, 1) = BIG;
    J->CORR(1, 1, 2) = -4.0;
    reconstitute(*J);
    EXPECT_EQ(J->Q(2, 1).f(), deviates(1)[0]);
  }
  {  // two undefined predictors: one is dropped, never both
    auto J = deviates_job(2, 1);
    J->Q(5, 2) = BIG;
    set_corr(*J, 4, 2, 1, -4.0);
    J->CORR(4, 2, 4) = -4.0;
    reconstitute(*J);
    EXPECT_EQ(J->Q(5, 2).f(), deviates(1)[0]);
  }
  {  // a perfect correlation rounded just above 1.0 copies its predictor
    auto J = deviates_job(1, 1);
    J->Q(5, 1) = BIG;
    J->CORR(4, 1, 2) = std::nextafter(1.0f, 2.0f);
    reconstitute(*J);
    EXPECT_EQ(J->Q(5, 1), J->Q(4, 1));
  }
  // And the run goes on: the draws continue, one deviate per filled month.
  auto J = deviates_job(1, 1);
  J->Q(5, 1) = BIG;
  J->Q(9, 1) = BIG;
  J->CORR(4, 1, 2) = -4.0;
  reconstitute(*J);
  EXPECT_TRUE(std::isfinite(J->Q(9, 1).f()));
  EXPECT_EQ(J->Q(5, 1).f(), deviates(1)[0]);
}

TEST(ReconstituteUpdates, FilledMonthJoinsItsOwnAndTheNextMonthsSums) {
  auto J = deviates_job(2, 4);
  const int t = month_index(4, 1);  // slot 2, year 4, month 1
  J->Q(t, 2) = BIG;
  compute_correlations(*J);
  ASSERT_EQ(J->NPAIR(1, 2, 1), 3);
  ASSERT_EQ(J->NPAIR(2, 1, 4), 3);
  // Sentinels: the update must recompute these.
  set_corr(*J, 1, 2, 1, 0.123);
  J->CORR(1, 2, 4) = 0.123;
  J->CORR(2, 1, 4) = 0.123;
  J->CORR(2, 2, 4) = 0.123;
  reconstitute(*J);
  // Year 1 has no preceding month, so the preceding-month pairs reach three only now.
  EXPECT_EQ(J->NPAIR(1, 2, 1), 4);
  EXPECT_EQ(J->NPAIR(1, 1, 2), 4);
  EXPECT_EQ(J->NPAIR(1, 2, 4), 3) << "its own preceding month";
  EXPECT_EQ(J->NPAIR(1, 2, 3), 3) << "slot 1's preceding month";
  Real r;
  ASSERT_TRUE(correlation_from_sums(*J, 1, 2, 1, &r));
  EXPECT_EQ(J->CORR(1, 2, 1), r);
  EXPECT_EQ(J->CORR(1, 1, 2), r);
  ASSERT_TRUE(correlation_from_sums(*J, 1, 2, 4, &r));
  EXPECT_EQ(J->CORR(1, 2, 4), r);
  // The next month sees the filled value as slot 2's preceding month, at both stations.
  EXPECT_EQ(J->NPAIR(2, 1, 4), 4);
  EXPECT_EQ(J->NPAIR(2, 2, 4), 4);
  ASSERT_TRUE(correlation_from_sums(*J, 2, 1, 4, &r));
  EXPECT_EQ(J->CORR(2, 1, 4), r);
  EXPECT_NE(J->CORR(2, 1, 4), Real(0.123));
  EXPECT_EQ(J->SUMY(2, 2, 4), J->SUMY(2, 1, 4)) << "both received y = v";
}

TEST(ReconstituteUpdates, FlatColumnsAndUndefinedFormula) {
  {  // slot 1 flat in month 1: the coefficient of the pair becomes 0.0
    auto J = deviates_job(2, 4);
    const int t = month_index(4, 1);
    J->Q(t, 2) = BIG;
    compute_correlations(*J);
    J->STDDEV(1, 1) = 0.5E-4;
    set_corr(*J, 1, 2, 1, 0.123);
    J->CORR(2, 1, 4) = 0.123;
    J->STDDEV(2, 1) = 0.5E-4;  // the next month's station flat as well
    reconstitute(*J);
    EXPECT_EQ(J->CORR(1, 2, 1), 0.0);
    EXPECT_EQ(J->CORR(1, 1, 2), 0.0);
    EXPECT_EQ(J->CORR(2, 1, 4), 0.0);
  }
  {  // slot 1's values in month 1 all equal: the formula gives no value, the coefficient stays
    auto J = deviates_job(2, 4);
    for (int iy = 1; iy <= 4; ++iy) J->Q(month_index(iy, 1), 1) = 0.5;
    const int t = month_index(4, 1);
    J->Q(t, 2) = BIG;
    compute_correlations(*J);
    set_corr(*J, 1, 2, 1, 0.123);
    reconstitute(*J);
    EXPECT_EQ(J->NPAIR(1, 2, 1), 4);
    EXPECT_EQ(J->CORR(1, 2, 1), Real(0.123));
    EXPECT_EQ(J->CORR(1, 1, 2), Real(0.123));
  }
}

}  // namespace
}  // namespace flowsynth
