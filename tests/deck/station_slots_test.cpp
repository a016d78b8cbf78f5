// The station numbers of the combination, tandem-group and consistency-test tables replaced by
// slots once the flow cards are read, including stations that have no flow cards.
#include <gtest/gtest.h>

#include "deck/flow_cards.h"
#include "deck/pass_fixture.h"

namespace flowsynth {
namespace {

using test::Control;
using test::flow_card;
using test::group_card;
using test::kEndCard;
using test::Pass;

const std::string kRatioBlank(8, ' ');

TEST(StationSlots, GroupsAndTestsBecomeSlots) {
  Control ctl;
  ctl.NCOMB = 2;
  ctl.NTNDM = 3;
  ctl.NCSTY = 4;
  const std::vector<std::string> flows(12, "1");
  Pass p(test::deck({
             group_card({3, 101, 107, 103}), kRatioBlank + "     1.0     2.0     3.0",
             group_card({1, 102}), kRatioBlank + "     0.5",
             group_card({103, 3, 101, 109, 102}),  // 109 has no flow cards
             group_card({108, 1, 101}),            // nor has the downstream station 108
             group_card({102, 1, 107}),
             group_card({101, 102}),
             group_card({102, 109}),
             group_card({103, 103}),
             group_card({104, 101}),
             flow_card(103, 1950, flows), flow_card(101, 1950, flows), flow_card(102, 1950, flows),
             kEndCard,
         }),
         ctl);
  ASSERT_TRUE(p.start()) << p.report();
  const Job& J = p.J;
  ASSERT_EQ(J.NSTA, 3);

  // Combination 1 keeps 101 and 103, in card order; its factors stay as punched.
  EXPECT_EQ(J.NSTCMB(1), 2);
  EXPECT_EQ(J.KCOMB(1, 1), 2);
  EXPECT_EQ(J.KCOMB(1, 2), 1);
  EXPECT_EQ(J.RATIO(1, 1), 1.0);
  EXPECT_EQ(J.RATIO(1, 2), 2.0);
  EXPECT_EQ(J.RATIO(1, 3), 3.0);
  EXPECT_EQ(J.NSTCMB(2), 1);
  EXPECT_EQ(J.KCOMB(2, 1), 3);

  // Group 1 heads slot 1 with the upstream slots of 101 and 102; group 2 heads no slot; group 3
  // heads slot 3 without upstream stations.
  EXPECT_EQ(J.IDSTA(1), 1);
  EXPECT_EQ(J.IDSTA(2), 0);
  EXPECT_EQ(J.IDSTA(3), 3);
  const int nupst[] = {2, 0, 0, 0, 0};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(J.NUPST(k), nupst[k - 1]) << k;
  EXPECT_EQ(J.KUSTA(1, 1), 2);
  EXPECT_EQ(J.KUSTA(1, 2), 3);

  // Test 1 is a real test; a test naming a station without flow cards, or one station twice,
  // compares a station with itself.
  const int tests[][2] = {{2, 3}, {1, 1}, {1, 1}, {1, 1}};
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(J.INDEP(j), tests[j - 1][0]) << j;
    EXPECT_EQ(J.IDEP(j), tests[j - 1][1]) << j;
  }
}

// Each slot is compared with the current values of the test, INDEP first: with stations
// numbered like slots a replaced number can be matched again.
TEST(StationSlots, ConsistencyTestsCompareWithTheCurrentNumbers) {
  Control ctl;
  ctl.NCSTY = 2;
  Pass p(test::deck({group_card({2, 1}), group_card({1, 2}), flow_card(2, 1950, "1"),
                     flow_card(1, 1950, "1"), kEndCard}),
         ctl);
  ASSERT_TRUE(p.start()) << p.report();
  ASSERT_EQ(p.J.ISTA(1), 2);
  ASSERT_EQ(p.J.ISTA(2), 1);
  // Test 1: slot 1 turns INDEP 2 into 1, which slot 2 (station 1) then matches again.
  EXPECT_EQ(p.J.INDEP(1), 2);
  EXPECT_EQ(p.J.IDEP(1), 1);
  EXPECT_EQ(p.J.INDEP(2), 2);
  EXPECT_EQ(p.J.IDEP(2), 1);
}

}  // namespace
}  // namespace flowsynth
