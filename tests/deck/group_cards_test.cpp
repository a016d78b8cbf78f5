// The month table and the station-group cards of a pass: what is echoed, what is stored, how
// many cards are read, and the counts that do not fit their tables.
#include "deck/group_cards.h"

#include <gtest/gtest.h>

#include "deck/pass_fixture.h"

namespace flowsynth {
namespace {

using test::Control;
using test::group_card;
using test::Pass;

// The table starts at the punched month and wraps after December, as (punched + i - 2) % 12 + 1.
// With 10 punched, entry 4 is 12 % 12 + 1 = 1, January.
TEST(MonthTable, RunsThroughTheYearFromThePunchedMonth) {
  struct Case {
    int punched;
    int month[12];
  } cases[] = {
      {10, {10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {12, {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const auto& c : cases) {
    Control ctl;
    ctl.IMNTH = c.punched;
    Pass p("", ctl);
    build_month_table(p.J);
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(p.J.MONTH(i), c.month[i - 1]) << c.punched << " " << i;
  }
}

// The two readers take their cards from the same unit, so they must be called in deck order:
// combinations and tandem groups first, then the consistency tests.
TEST(GroupCards, EchoesAndTables) {
  Control ctl;
  ctl.NCOMB = 2;
  ctl.NTNDM = 1;
  ctl.NCSTY = 2;
  Pass p(test::read_test_file("decks/deck_groups.txt"), ctl);
  read_group_cards(p.J, p.io.units);
  read_consistency_cards(p.J, p.io.units);

  // The long runs of blanks in the consistency lines are built by length, since a miscounted blank
  // in a literal would be hard to see.
  const std::string sp13(13, ' '), sp8(8, ' ');
  EXPECT_EQ(test::lines(p.report()),
            (std::vector<std::string>{
                "",
                " COMB 1  STA       3     101     102     103",
                "       RATIO           1.000   0.500   2.000",
                "",
                " COMB 2  STA       1     104",
                "       RATIO           0.250",
                "",
                " TANDEM GROUP  1      DOWNSTREAM STA  105      UPSTREAM STA(S)  101  102",
                "",
                "                              STATIONS",
                " CONSISTENCY TEST     INDEPENDENT   DEPENDENT",
                sp13 + "  1" + sp8 + "  101" + sp8 + "  102",
                sp13 + "  2" + sp8 + "  103" + sp8 + "  105",
            }));
  const Job& J = p.J;
  // The first index is the combination or tandem group, the second the station within it.
  EXPECT_EQ(J.NSTCMB(1), 3);
  EXPECT_EQ(J.ICOMB(1, 1), 101);
  EXPECT_EQ(J.ICOMB(1, 2), 102);
  EXPECT_EQ(J.ICOMB(1, 3), 103);
  EXPECT_EQ(J.RATIO(1, 1), 1.0);
  EXPECT_EQ(J.RATIO(1, 2), 0.5);
  EXPECT_EQ(J.RATIO(1, 3), 2.0);  // punched without a point: a whole number
  EXPECT_EQ(J.NSTCMB(2), 1);
  EXPECT_EQ(J.ICOMB(2, 1), 104);
  EXPECT_EQ(J.RATIO(2, 1).f(), 0.25f);
  EXPECT_EQ(J.IDSTA(1), 105);
  EXPECT_EQ(J.NUSTA(1), 2);
  EXPECT_EQ(J.IUSTA(1, 1), 101);
  EXPECT_EQ(J.IUSTA(1, 2), 102);
  EXPECT_EQ(J.INDEP(1), 101);
  EXPECT_EQ(J.IDEP(1), 102);
  EXPECT_EQ(J.INDEP(2), 103);
  EXPECT_EQ(J.IDEP(2), 105);
  // Getting this card next proves that the readers took exactly the cards their counts call for,
  // no more and no fewer.
  EXPECT_EQ(p.next_card(), "NEXT CARD");
}

// The default control values leave the counts at zero, so even the heading of the consistency
// table must not appear.
TEST(GroupCards, NoCountsReadNothingAndEchoNothing) {
  Pass p("NEXT CARD\n");
  read_group_cards(p.J, p.io.units);
  read_consistency_cards(p.J, p.io.units);
  EXPECT_EQ(p.report(), "");
  EXPECT_EQ(p.next_card(), "NEXT CARD");
}

// With a count of 0 the ratio card is still read, or it would be taken for the next card of the
// deck. Its 5.0 is ignored and the RATIO line is echoed without values.
TEST(GroupCards, CombinationWithoutStations) {
  Control ctl;
  ctl.NCOMB = 1;
  Pass p(test::deck({group_card({0}), " 1.0     5.0", "NEXT CARD"}), ctl);
  read_group_cards(p.J, p.io.units);
  EXPECT_EQ(p.report(), "\n COMB 1  STA       0\n       RATIO\n");
  EXPECT_EQ(p.J.NSTCMB(1), 0);
  EXPECT_EQ(p.next_card(), "NEXT CARD");
}

// A count beyond its table, or below zero, abandons the job before anything of it is read
// beyond the count itself; the echoes of the cards before it stay.
TEST(GroupCards, CountsBeyondTheirTablesAreDimensionErrors) {
  struct Case {
    const char* name;
    Control ctl;
    std::vector<std::string> cards;
    std::string report;
  };
  // This is the echo of a valid combination, expected ahead of the message when the error comes
  // only with the tandem groups.
  const std::string comb = "\n COMB 1  STA       1     101\n       RATIO           1.000\n";
  auto ctl = [](int ncomb, int ntndm, int ncsty) {
    Control c;
    c.NCOMB = ncomb;
    c.NTNDM = ntndm;
    c.NCSTY = ncsty;
    return c;
  };
  // NYRS and NSTA are 0 throughout because these errors arise before any flow card is read. The
  // message has no field for tandem, upstream or consistency counts, so five cases expect the same
  // text and only the case name tells them apart.
  const Case cases[] = {
      {"three combinations", ctl(3, 0, 0), {},
       "\n DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  3     IPASS  1\n"},
      {"negative combinations", ctl(-1, 0, 0), {},
       "\n DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB -1     IPASS  1\n"},
      {"six stations in a combination", ctl(1, 0, 0), {group_card({6, 1, 2, 3, 4, 5, 6})},
       "\n DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  1     IPASS  1\n"},
      {"negative stations in a combination", ctl(1, 0, 0), {group_card({-1})},
       "\n DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  1     IPASS  1\n"},
      {"six tandem groups", ctl(1, 6, 0), {group_card({1, 101}), " 0.0     1.0"},
       comb + "\n DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  1     IPASS  1\n"},
      {"negative tandem groups", ctl(0, -1, 0), {},
       "\n DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  0     IPASS  1\n"},
      {"six upstream stations", ctl(0, 1, 0), {group_card({7, 6, 1, 2, 3, 4, 5, 6})},
       "\n DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  0     IPASS  1\n"},
      {"negative upstream stations", ctl(0, 1, 0), {group_card({7, -2})},
       "\n DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  0     IPASS  1\n"},
      {"six consistency tests", ctl(0, 0, 6), {},
       "\n DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  0     IPASS  1\n"},
      {"negative consistency tests", ctl(0, 0, -3), {},
       "\n DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  0     IPASS  1\n"},
  };
  for (const auto& c : cases) {
    auto cards = c.cards;
    // A card behind the faulty count means that the failure cannot come from the deck simply
    // running out.
    cards.push_back("NEXT CARD");
    Pass p(test::deck(cards), c.ctl);
    EXPECT_FALSE(p.start()) << c.name;
    EXPECT_EQ(p.report(), c.report) << c.name;
  }
}

// The whole run: the job with too many combinations ends at its message, and the run goes on
// with the next job, skipping the cards between.
TEST(GroupCards, DimensionErrorAbandonsOnlyTheJob) {
  // The second control card asks for three combinations, so the job is cut before its combination
  // and ratio cards are read. Those two must be passed over until the title card that opens the
  // next job.
  auto r = test::run_deck(test::deck({
      "ATOO MANY COMBINATIONS", " T2", " T3",
      group_card({1950, 10, 1, 0, 0, 0, 0, 0, 0, 0}), group_card({3, 0, 0, 0, 0, 0, 0, 0}),
      group_card({1, 101}), " 0.0     1.0",
      "AENDING JOB", " T2", " T3", group_card({1950, 10, 0, 0, 0}), group_card({0}),
  }));
  EXPECT_EQ(r.status, kExitJobsCut) << r.diagnostic;
  auto L = test::lines(r.report);
  // There are three lines fewer than in the run with five stations and a combination, because no
  // combination is echoed here before the message.
  ASSERT_EQ(L.size(), 15u) << r.report;
  EXPECT_EQ(L[8], "");
  EXPECT_EQ(L[9], " DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  3     IPASS  1");
  EXPECT_EQ(L[10], "\f");
  // Only the start of the title line is compared; the rest of it is left open.
  EXPECT_EQ(L[12].substr(0, 12), " ENDING JOB ");
}

// An unreadable field ends the run with a diagnostic that opens with unit 1, the file, the card,
// the columns and the name of the field.
TEST(DeckFields, UnreadableFieldsAreFatal) {
  struct Case {
    const char* name;
    std::vector<int> control1, control2;
    std::vector<std::string> cards;
    std::string opening;
  };
  // Three title cards and two control cards come first, so the first card of each case is card 6.
  // Fields on the group cards end at columns 8, 16, 24 and so on, with column 1 left out of the
  // first. Flow fields are six columns wide from column 9, so the third is 21 to 26; with the year
  // starting in October, that month is December.
  const Case cases[] = {
      {"combination count", {1950, 10, 1}, {1}, {"      X3     101"},
       "unit 1 (deck), card 6, columns 2-8 (number of stations of combination 1): "},
      {"ratio", {1950, 10, 1}, {1}, {group_card({1, 101}), " " + std::string(7, ' ') + "     1.O"},
       "unit 1 (deck), card 7, columns 9-16 (ratio of station 1): "},
      {"upstream station", {1950, 10, 1}, {0, 1}, {group_card({105, 1}) + "     1O1"},
       "unit 1 (deck), card 6, columns 17-24 (upstream station 1): "},
      {"flow", {1950, 10, 1}, {0}, {test::flow_card(101, 1950, {"1", "2", "3.."})},
       "unit 1 (deck), card 6, columns 21-26 (flow of the 3rd month, December): "},
      {"statistics station", {1950, 10, 0, 0, 1, 0, 0, 0, 0, 1}, {0}, {" 1X1  11"},
       "unit 1 (deck), card 6, columns 2-4 (station number): "},
  };
  for (const auto& c : cases) {
    // The control cards differ by case because their counts decide which reader meets the bad
    // field: {1} calls for a combination, {0, 1} for a tandem group.
    std::vector<std::string> cards = {"AJOB", " T2", " T3", group_card(c.control1),
                                      group_card(c.control2)};
    cards.insert(cards.end(), c.cards.begin(), c.cards.end());
    auto r = test::run_deck(test::deck(cards));
    // Unlike a dimension error, which cuts one job and ends with kExitJobsCut, an unreadable field
    // gives the run its own status.
    EXPECT_EQ(r.status, kExitInput) << c.name;
    // Only the opening is compared, so the wording after the colon may change without breaking the
    // test.
    EXPECT_EQ(r.diagnostic.substr(0, c.opening.size()), c.opening) << c.name << ": " << r.diagnostic;
  }
}

}  // namespace
}  // namespace flowsynth
