// Whole runs of decks against their reports and card images, checked by hand once and kept
// under tests/golden/ (the stamp is fixed). FLOWSYNTH_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include "support.h"

namespace flowsynth {
namespace {

class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, ReportAndCardsAreUnchanged) {
  const std::string name = GetParam();
  const std::string deck = test::read_test_file("decks/" + name + ".dat");
  ASSERT_FALSE(deck.empty()) << name;
  auto r = test::run_deck(deck);
  EXPECT_EQ(r.status, 0) << r.diagnostic;
  EXPECT_EQ(test::compare_golden("golden/" + name + ".rpt", r.report), "");
  EXPECT_EQ(test::compare_golden("golden/" + name + ".crd", r.cards), "");
}

// golden_three_gauges: three gauges of ten water years with missing months, a combination, a
// tandem group, a consistency test, both punches, volumes by periods and generalized statistics.
INSTANTIATE_TEST_SUITE_P(Decks, Golden, ::testing::Values("golden_three_gauges"));

}  // namespace
}  // namespace flowsynth
