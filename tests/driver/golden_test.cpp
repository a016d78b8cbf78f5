// Whole runs of decks against their reports and card images, checked by hand once and kept
// under tests/golden/ (the stamp is fixed). FLOWSYNTH_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include "support.h"

namespace flowsynth {
namespace {

// A deck (its path under tests/) and the name of its golden files.
struct GoldenDeck {
  const char* deck;
  const char* name;
};
void PrintTo(const GoldenDeck& c, std::ostream* os) { *os << c.deck; }

class Golden : public ::testing::TestWithParam<GoldenDeck> {};

TEST_P(Golden, ReportAndCardsAreUnchanged) {
  const std::string name = GetParam().name;
  const std::string deck = test::read_test_file(GetParam().deck);
  ASSERT_FALSE(deck.empty()) << name;
  auto r = test::run_deck(deck);
  EXPECT_EQ(r.status, 0) << r.diagnostic;
  EXPECT_EQ(test::compare_golden("golden/" + name + ".rpt", r.report), "");
  EXPECT_EQ(test::compare_golden("golden/" + name + ".crd", r.cards), "");
}

INSTANTIATE_TEST_SUITE_P(
    Decks, Golden,
    ::testing::Values(
        // Three gauges of ten years with missing months, a combination, a tandem group, a
        // consistency test, both punches, volumes by periods and generalized statistics.
        GoldenDeck{"decks/golden_three_gauges.dat", "golden_three_gauges"},
        // Two passes: pass 1 of three gauges with missing months, pass 2 keeping two of them
        // and adding two; 50 years of synthetic flows in periods of 20, the last period of 10
        // years listing pass 1 only; both punches of flows.
        GoldenDeck{"decks/pass_two_passes.dat", "pass_two_passes"},
        // The bundled example: four Colorado River gauges over 99 years, a missing stretch,
        // and 200 years of synthetic flows.
        GoldenDeck{"../examples/colorado/colorado.dat", "colorado"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flowsynth
