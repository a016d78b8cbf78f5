// The regression solver and the random numbers against the worked examples of their contracts.
#include <gtest/gtest.h>

#include "correl/linsol.h"
#include "correl/uniran.h"

namespace flowsynth {
namespace {

// Checks the regression solver and the random number routines against fixed results. Each solver
// row fills a fresh Job, runs LINSOL and compares the coefficients, DTRMC and the untouched input
// matrix. The random tests depend on call order, because every draw rewrites both the switch and
// the state that the next draw starts from.
struct SolverCase {
  const char* name;
  int n;
  double cmat[5][6];
  double bcoef[5];
  float dtrmc;
};

TEST(Linsol, WorkedExamples) {
  const SolverCase cases[] = {
      {"one predictor", 1, {{1.0, 0.6}}, {0.6}, 0.36f},
      {"two predictors", 2, {{1, 0.5, 0.7}, {0.5, 1, 0.6}}, {0.5333333333333333, 0.3333333333333333},
       0.5733333f},
      {"three predictors", 3, {{1, 0.5, 0.2, 0.7}, {0.5, 1, 0.3, 0.6}, {0.2, 0.3, 1, 0.4}},
       {0.5191176470588235, 0.2764705882352941, 0.2132352941176471}, 0.6145588f},
      {"identical predictors", 2, {{1, 1, 0.5}, {1, 1, 0.5}}, {0.0, 0.0}, 1.5f},
  };
  for (const auto& c : cases) {
    Job J;
    J.SOLV.NIND = c.n;
    for (int i = 1; i <= c.n; ++i)
      for (int j = 1; j <= c.n + 1; ++j) J.CMAT(i, j) = c.cmat[i - 1][j - 1];
    auto before = J.CMAT;
    LINSOL(J);
    for (int i = 0; i < c.n; ++i) EXPECT_NEAR(J.SOLV.BCOEF[i], c.bcoef[i], 1e-12) << c.name << " b" << i + 1;
    // DTRMC is the sum of coefficient times right-hand correlation: for two predictors 0.5333 *
    // 0.7 + 0.3333 * 0.6 = 0.5733. Identical predictors have no unique solution, and that row
    // expects zero coefficients with 1.5.
    EXPECT_EQ(J.SOLV.DTRMC.f(), c.dtrmc) << c.name;
    for (int i = 1; i <= c.n; ++i)
      for (int j = 1; j <= c.n + 1; ++j) EXPECT_EQ(J.CMAT(i, j), before(i, j)) << "CMAT changed";
  }
}

TEST(Uniran, SequenceAfterRestart) {
  std::int32_t seed = 0, state = 12345;
  EXPECT_EQ(UNIRAN(seed, state), 0.188958183f);
  EXPECT_EQ(state, 405784615);
  EXPECT_EQ(seed, 759821);
  EXPECT_EQ(UNIRAN(seed, state), 0.130564749f);
  EXPECT_EQ(state, 280385653);
  EXPECT_EQ(UNIRAN(seed, state), 0.0827647895f);
  EXPECT_EQ(state, 177736031);
  float v = 0;
  for (int k = 4; k <= 12; ++k) v = UNIRAN(seed, state);
  EXPECT_EQ(v, 0.135239035f);
  EXPECT_EQ(state, 290423613);
}

TEST(Uniran, AnyOtherSwitchRestarts) {
  // Only the exact value 759821 continues a sequence; its negative and its neighbour restart it,
  // whatever the state holds.
  for (std::int32_t sw : {0, 1, -759821, 759822}) {
    std::int32_t state = 77;
    std::int32_t seed = 759821;
    UNIRAN(seed, state);  // continues from state 77
    seed = sw;
    EXPECT_EQ(UNIRAN(seed, state), 0.188958183f) << sw;
  }
}

TEST(NormalDeviate, FirstOfAJob) {
  Job J;
  J.ISEED = 0;
  EXPECT_EQ(normal_deviate(J), -0.0910015404f);
  Job K;  // a second job starting from its own reset draws the same
  // K inherits J's advanced state, so an equal draw proves that ISEED 0 discards it.
  K.IYRAN = J.IYRAN;
  K.ISEED = 0;
  EXPECT_EQ(normal_deviate(K), -0.0910015404f);
}

}  // namespace
}  // namespace flowsynth
