// The flow cards and the station table: slot set-up, recorded and missing months, the order of
// the cards, the year and size tests, and the station numbers replaced by slots.
#include "deck/flow_cards.h"

#include <gtest/gtest.h>

#include "deck/pass_fixture.h"

namespace flowsynth {
namespace {

using test::Control;
using test::flow_card;
using test::group_card;
using test::kEndCard;
using test::Pass;

// Twelve flows "base" .. "base + 11".
std::vector<std::string> rising(int base) {
  std::vector<std::string> f;
  // Each month holds one more than the month before, so a flow stored under the wrong month shows
  // up as a wrong value.
  for (int m = 0; m < 12; ++m) f.push_back(std::to_string(base + m));
  return f;
}

// Leftovers are placed on both sides of KFIRST to show that only slots 3 to 5 are emptied. The
// pass number decides about NYRS: pass 2 keeps it, pass 1 sets it back to 0.
TEST(SlotSetup, EmptiesTheSlotsOfThePass) {
  Pass p("");
  Job& J = p.J;
  J.IPASS = 2;
  J.KFIRST = 3;
  J.NYRS = 10;
  J.ISTA(2) = 101;
  J.Q(5, 2) = 7.0;
  J.NYEARS(1, 2) = 4;
  J.NUPST(2) = 1;
  J.ISTA(3) = 103;
  // Months are indexed as 12 * (year - 1) + month + 1, so 1201 is the twelfth month of year 100. A
  // leftover there shows that clearing reaches far into the series.
  J.Q(1201, 5) = 7.0;
  J.NUPST(4) = 2;
  J.INCRMT(12, 5) = 3.0;
  setup_slots(J);
  EXPECT_EQ(J.NYRS, 10);  // fixed after the first pass
  // Slots kept from earlier passes are left alone.
  EXPECT_EQ(J.ISTA(2), 101);
  EXPECT_EQ(J.Q(5, 2), 7.0);
  EXPECT_EQ(J.NYEARS(1, 2), 4);
  EXPECT_EQ(J.NUPST(2), 1);
  for (int k = 3; k <= 5; ++k) {
    // An empty slot carries the placeholder 1000 - k, here 997, 996 and 995, so the empty slots
    // differ from one another.
    EXPECT_EQ(J.ISTA(k), 1000 - k);
    EXPECT_EQ(J.NUPST(k), 0);
    for (int t = 1; t <= MAXMOS; ++t) ASSERT_EQ(J.Q(t, k), -1.0) << t << " " << k;
    for (int m = 1; m <= 12; ++m) {
      EXPECT_EQ(J.NYEARS(m, k), 0);
      EXPECT_EQ(J.INCRMT(m, k), 0.0);
      // Starting from BIG lets the first recorded flow become the minimum.
      EXPECT_EQ(J.QMIN(m, k), BIG);
    }
  }
  J.IPASS = 1;
  setup_slots(J);
  EXPECT_EQ(J.NYRS, 0);
}

// A value of -1 or less marks a missing month; anything above -1 is a recorded flow, even a
// negative one, so -0.99 is kept and -1.01 is not. A blank field reads as 0 and counts as
// recorded.
TEST(FlowCards, RecordedAndMissingMonths) {
  struct Month {
    const char* field;
    bool recorded;
    float value;
  } months[12] = {
      {"", true, 0.0f},       {"-1", false, 0},       {"-1.0", false, 0},  {"-5", false, 0},
      {"-0.9", true, -0.9f},  {"12.", true, 12.0f},   {"12", true, 12.0f}, {"2.5 ", true, 2.5f},
      {"1.5E2", true, 150.0f}, {"-1.01", false, 0},   {"-.99", true, -0.99f}, {"0", true, 0.0f},
  };
  std::vector<std::string> fields;
  for (const auto& m : months) fields.push_back(m.field);
  Pass p(test::deck({flow_card(101, 1950, fields), kEndCard}));
  ASSERT_TRUE(p.start()) << p.report();
  const Job& J = p.J;
  for (int i = 1; i <= 12; ++i) {
    const Month& m = months[i - 1];
    const int t = month_index(1, i);
    if (m.recorded) {
      // -0.9 has no exact binary form, so the stored flow is taken as a float and compared with a
      // float literal.
      EXPECT_EQ(J.Q(t, 1).f(), m.value) << m.field;
      EXPECT_EQ(J.NYEARS(i, 1), 1) << m.field;
      EXPECT_EQ(J.INCRMT(i, 1).f(), m.value) << m.field;
      EXPECT_EQ(J.QMIN(i, 1).f(), m.value) << m.field;
    } else {
      // A missing month must leave all four tables as the slot set-up left them.
      EXPECT_EQ(J.Q(t, 1), -1.0) << m.field;
      EXPECT_EQ(J.NYEARS(i, 1), 0) << m.field;
      EXPECT_EQ(J.INCRMT(i, 1), 0.0) << m.field;
      EXPECT_EQ(J.QMIN(i, 1), BIG) << m.field;
    }
  }
  EXPECT_EQ(p.report(), "");
}

TEST(FlowCards, BlankFlowsAreAYearOfZeroFlows) {
  // All twelve fields blank, and a card that ends after the year.
  for (const std::string& card : {flow_card(101, 1950, ""), std::string(" 1011950")}) {
    Pass p(test::deck({card, kEndCard}));
    ASSERT_TRUE(p.start()) << p.report();
    // Columns past the end of a short card read as blanks, so both cards give recorded zeros: the
    // count is 1 and the minimum is 0, not BIG.
    for (int i = 1; i <= 12; ++i) {
      EXPECT_EQ(p.J.Q(month_index(1, i), 1), 0.0);
      EXPECT_EQ(p.J.NYEARS(i, 1), 1);
      EXPECT_EQ(p.J.QMIN(i, 1), 0.0);
    }
  }
}

// The later card overwrites Q but adds to the running figures. Month 2 gets 11 and then 25: Q
// holds 25, the count is 2, the sum is 36 and the minimum stays 11.
TEST(FlowCards, SecondCardOfAYearReplacesOnlyItsRecordedMonths) {
  std::vector<std::string> second(12, "-1");
  second[1] = "25";
  second[2] = "5";
  Pass p(test::deck({flow_card(101, 1950, rising(10)), flow_card(101, 1950, second), kEndCard}));
  ASSERT_TRUE(p.start()) << p.report();
  const Job& J = p.J;
  EXPECT_EQ(J.NSTA, 1);
  EXPECT_EQ(J.Q(month_index(1, 1), 1), 10.0);  // a missing month does not erase
  EXPECT_EQ(J.NYEARS(1, 1), 1);
  EXPECT_EQ(J.Q(month_index(1, 2), 1), 25.0);
  EXPECT_EQ(J.NYEARS(2, 1), 2);
  EXPECT_EQ(J.INCRMT(2, 1), 11.0 + 25.0);
  EXPECT_EQ(J.QMIN(2, 1), 11.0);
  // Month 3 goes from 12 to 5, so here the later card lowers the minimum as well.
  EXPECT_EQ(J.Q(month_index(1, 3), 1), 5.0);
  EXPECT_EQ(J.QMIN(3, 1), 5.0);
}

TEST(FlowCards, AnyCardOrderGivesTheSameFlows) {
  const std::string a50 = flow_card(101, 1950, rising(10)), a51 = flow_card(101, 1951, rising(30));
  const std::string b50 = flow_card(102, 1950, rising(50)), b51 = flow_card(102, 1951, rising(70));
  Pass first(test::deck({a50, a51, b50, b51, kEndCard}));
  Pass second(test::deck({b51, a50, b50, a51, kEndCard}));
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(second.start());
  // Slots in the order of first appearance.
  EXPECT_EQ(first.J.ISTA(1), 101);
  EXPECT_EQ(first.J.ISTA(2), 102);
  EXPECT_EQ(second.J.ISTA(1), 102);
  EXPECT_EQ(second.J.ISTA(2), 101);
  EXPECT_EQ(first.J.NYRS, 2);
  EXPECT_EQ(second.J.NYRS, 2);
  for (int s = 1; s <= 2; ++s) {
    const int other = 3 - s;  // the same station in the second deck
    // The range runs from the month before the period to one month past the second year, indexes 1
    // to 26, so a stray flow at either edge is caught too.
    for (int t = 1; t <= month_index(2, 12) + 1; ++t)
      EXPECT_EQ(first.J.Q(t, s), second.J.Q(t, other)) << t << " " << s;
  }
  // Two empty tables would also compare equal, so one flow is checked by value: station 102 opens
  // 1951 with 70.
  EXPECT_EQ(first.J.Q(month_index(2, 1), 2), 70.0);
}

TEST(FlowCards, YearsOfTheAnalysisPeriod) {
  std::vector<std::string> cards;
  // The years come in falling order, so the first card already makes NYRS 1959 - 1950 + 1 = 10,
  // and the earlier years must not lower it.
  for (int y = 1959; y >= 1950; --y) cards.push_back(flow_card(101, y, rising(y - 1900)));
  cards.push_back(kEndCard);
  Pass p(test::deck(cards));
  ASSERT_TRUE(p.start());
  EXPECT_EQ(p.J.NYRS, 10);
  for (int t = 2; t <= 13; ++t) EXPECT_EQ(p.J.Q(t, 1), 50.0 + (t - 2)) << t;  // the year 1950
  EXPECT_EQ(p.J.Q(14, 1), 51.0);
  EXPECT_EQ(p.J.Q(1, 1), -1.0);  // the month before the period
  EXPECT_EQ(p.J.NSTAP(1), 1);
  EXPECT_EQ(p.J.NSTA1, 2);
  EXPECT_EQ(p.J.NSTA2, 2);
}

// A station field that is blank, zero or negative ends the flow cards, even with a year punched
// behind it. The end card is used up and takes no slot.
TEST(FlowCards, EndOfTheFlowCards) {
  for (const std::string end : {"", "   0", "  -5", "    1950"}) {
    Pass p(test::deck({flow_card(101, 1950, rising(1)), end, "NEXT CARD"}));
    ASSERT_TRUE(p.start()) << "[" << end << "]";
    EXPECT_EQ(p.next_card(), "NEXT CARD") << "[" << end << "]";
    EXPECT_EQ(p.J.NSTA, 1);
  }
}

TEST(FlowCards, DataErrors) {
  struct Case {
    const char* name;
    int ncomb;
    std::vector<std::string> cards;
    std::string report;
  };
  std::vector<std::string> six;
  // These cards are for 1951, the second year of the period, which is why the expected message
  // shows NYRS 2.
  for (int s = 101; s <= 106; ++s) six.push_back(flow_card(s, 1951, rising(1)));
  std::vector<std::string> five_and_combination = {group_card({1, 101}), " 0.0     1.0"};
  for (int s = 101; s <= 105; ++s) five_and_combination.push_back(flow_card(s, 1950, rising(1)));
  // A combination needs a slot of its own, so five stations and one combination ask for six slots
  // although NSTA is only 5.
  five_and_combination.push_back(kEndCard);
  const Case cases[] = {
      {"year before the period", 0,
       {flow_card(101, 1950, rising(1)), flow_card(101, 1949, rising(1)), kEndCard},
       "\n UNACCEPTABLE YEAR 1949\n"},
      {"a sixth station", 0, six,
       "\n DIMENSION EXCEEDED     NYRS   2     NSTA  6     NCOMB  0     IPASS  1\n"},
      {"five stations and a combination", 1, five_and_combination,
       "\n COMB 1  STA       1     101\n       RATIO           1.000\n"
       "\n DIMENSION EXCEEDED     NYRS   1     NSTA  5     NCOMB  1     IPASS  1\n"},
      {"no station", 0, {kEndCard},
       "\n DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  0     IPASS  1\n"},
      {"a year beyond the series", 0,
       {flow_card(101, 1950, rising(1)), flow_card(101, 2050, rising(1)), kEndCard},
       "\n DIMENSION EXCEEDED     NYRS 101     NSTA  1     NCOMB  0     IPASS  1\n"},
  };
  for (const auto& c : cases) {
    Control ctl;
    ctl.NCOMB = c.ncomb;
    Pass p(test::deck(c.cards), ctl);
    EXPECT_FALSE(p.start()) << c.name;
    EXPECT_EQ(p.report(), c.report) << c.name;
  }
}

// The year 2050 is number 101, and its first month would have index 1202. Reading goes on after
// it, so NYRS ends at 2150 - 1950 + 1 = 201 while the tables stay empty.
TEST(FlowCards, YearBeyondTheSeriesStoresNothing) {
  Pass p(test::deck({flow_card(101, 2050, rising(1)), flow_card(101, 2150, rising(1)), kEndCard}));
  EXPECT_FALSE(p.start());
  EXPECT_EQ(p.J.NYRS, 201);
  for (int t = 1; t <= MAXMOS; ++t) ASSERT_EQ(p.J.Q(t, 1), -1.0) << t;
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(p.J.NYEARS(m, 1), 0);
}

// A later pass: the kept stations hold the first slots, new stations follow them, and the
// number of years is that of the first pass.
TEST(FlowCards, LaterPass) {
  // Sets up the state of a second pass by hand: stations 101 and 102 kept in slots 1 and 2, new
  // ones from slot 3, and two years fixed.
  auto later_pass = [](const std::vector<std::string>& cards) {
    auto p = std::make_unique<Pass>(test::deck(cards));
    Job& J = p->J;
    J.IPASS = 2;
    J.NSTAPV = 2;
    J.KFIRST = 3;
    J.NYRS = 2;
    J.ISTA(1) = 101;
    J.ISTA(2) = 102;
    J.NSTAP(1) = 2;
    return p;
  };
  auto p = later_pass({flow_card(103, 1950, rising(1)), flow_card(101, 1951, rising(1)), kEndCard});
  ASSERT_TRUE(p->start()) << p->report();
  EXPECT_EQ(p->J.NSTA, 4);
  EXPECT_EQ(p->J.ISTA(3), 103);
  EXPECT_EQ(p->J.ISTA(4), 101);  // only the slots of the pass are searched
  EXPECT_EQ(p->J.NYRS, 2);
  EXPECT_EQ(p->J.NSTAP(1), 2);
  // NSTAP holds the last slot used by each pass: two kept stations plus two new ones give 4.
  EXPECT_EQ(p->J.NSTAP(2), 4);

  // 1952 would be a third year. A later pass cannot extend the period, so the card is refused as
  // an unacceptable year and not as a dimension error.
  auto late = later_pass({flow_card(103, 1952, rising(1)), kEndCard});
  EXPECT_FALSE(late->start());
  EXPECT_EQ(late->report(), "\n UNACCEPTABLE YEAR 1952\n");
}

// The whole run: the job is abandoned after the end card and the run goes on with the next.
TEST(FlowCards, FiveStationsAndACombinationInARun) {
  auto r = test::run_deck(test::read_test_file("decks/deck_flows_five_comb.txt"));
  EXPECT_EQ(r.status, kExitJobsCut) << r.diagnostic;
  auto L = test::lines(r.report);
  // The exact line count shows that the cut job prints nothing further between its message and the
  // page break before the next job.
  ASSERT_EQ(L.size(), 18u) << r.report;
  EXPECT_EQ(L[8], "");
  EXPECT_EQ(L[9], " COMB 1  STA       2     101     102");
  EXPECT_EQ(L[10], "       RATIO           1.000   1.000");
  EXPECT_EQ(L[11], "");
  EXPECT_EQ(L[12], " DIMENSION EXCEEDED     NYRS   1     NSTA  5     NCOMB  1     IPASS  1");
  EXPECT_EQ(L[13], "\f");
  EXPECT_EQ(L[15].substr(0, 12), " ENDING JOB ");
}

}  // namespace
}  // namespace flowsynth
