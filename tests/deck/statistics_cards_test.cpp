// The statistics cards of a job that works from statistics: card order, the station table
// learned from the cards, the tables filled, DATA OUT OF ORDER, and the generalized statistics.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "deck/group_cards.h"
#include "deck/pass_fixture.h"

namespace flowsynth {
namespace {

using test::Control;
using test::Pass;

Control statistics_job(int nsta, int ignrl = 0) {
  Control c;
  c.IANAL = 0;
  c.NSTA = nsta;
  c.IGNRL = ignrl;
  return c;
}

// Correlation card n of the decks holds 0.n01 .. 0.n12 (card 4 negated); card 1 has "   250",
// without a point, in month 12.
float card_value(int n, int month) {
  if (n == 1 && month == 12) return 0.25f;
  float v = static_cast<float>((100.0 * n + month) / 1000.0);
  return n == 4 ? -v : v;
}

TEST(StatisticsCards, TwoStationsInCardOrder) {
  Pass p(test::read_test_file("decks/deck_stats_two.txt"), statistics_job(2));
  ASSERT_TRUE(p.start()) << p.report();
  const Job& J = p.J;
  EXPECT_EQ(p.report(), "");  // nothing of the statistics cards is echoed
  EXPECT_EQ(p.next_card(), "NEXT CARD");
  EXPECT_EQ(J.ISTA(1), 11);
  EXPECT_EQ(J.ISTA(2), 12);

  // (card, slot, companion): the preceding-month companions of 2 stations are 3 and 4.
  const int where[][3] = {{1, 1, 3}, {2, 1, 4}, {3, 2, 1}, {3, 1, 2}, {4, 2, 3}, {5, 2, 4}};
  for (const auto& w : where)
    for (int m = 1; m <= 12; ++m)
      EXPECT_FLOAT_EQ(J.CORR(m, w[1], w[2]), card_value(w[0], m))
          << "card " << w[0] << " month " << m;
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(J.CORR(m, 1, 1), 1.0);
    EXPECT_EQ(J.CORR(m, 2, 2), 1.0);
  }
  EXPECT_FLOAT_EQ(J.RAV(2, 1), 0.301f);

  EXPECT_FLOAT_EQ(J.XMEAN(1, 1), 2.5f);
  EXPECT_FLOAT_EQ(J.XMEAN(12, 1), 3.2f);
  EXPECT_FLOAT_EQ(J.STDDEV(1, 1), 0.201f);
  EXPECT_FLOAT_EQ(J.SKEW(3, 1), -0.13f);
  EXPECT_FLOAT_EQ(J.INCRMT(12, 1), 112.5f);
  EXPECT_FLOAT_EQ(J.XMEAN(6, 2), 3.6f);
  EXPECT_FLOAT_EQ(J.STDDEV(12, 2), 0.312f);
  EXPECT_FLOAT_EQ(J.SKEW(1, 2), 0.11f);
  EXPECT_FLOAT_EQ(J.INCRMT(1, 2), 201.5f);

  // The first five means are the generalized statistics; months 2 and 8 of a year that opens in
  // October are positions 5 and 11, months 9 and 10 positions 12 and 1.
  EXPECT_FLOAT_EQ(J.AVMX(1), 2.5f);
  EXPECT_FLOAT_EQ(J.AVMN(1), 1.5f);
  EXPECT_FLOAT_EQ(J.SDAV(1), 0.3f);
  EXPECT_EQ(J.MAXMO(1), 5);
  EXPECT_EQ(J.MINMO(1), 11);
  EXPECT_EQ(J.MAXMO(2), 12);
  EXPECT_EQ(J.MINMO(2), 1);
}

TEST(StatisticsCards, GeneralizedStatisticsHaveOneCardEach) {
  Pass p(test::read_test_file("decks/deck_stats_general.txt"), statistics_job(2, 1));
  ASSERT_TRUE(p.start()) << p.report();
  const Job& J = p.J;
  EXPECT_EQ(p.next_card(), "NEXT CARD");  // no standard-deviation, skew or increment cards
  EXPECT_EQ(J.ISTA(1), 11);
  EXPECT_EQ(J.ISTA(2), 12);  // from columns 2-4 of its current-month card
  EXPECT_FLOAT_EQ(J.RAV(1, 1), 0.101f);
  EXPECT_FLOAT_EQ(J.RAV(2, 1), 0.301f);
  EXPECT_FLOAT_EQ(J.RAV(2, 2), 0.501f);
  for (int m = 1; m <= 12; ++m) {
    EXPECT_FLOAT_EQ(J.CORR(m, 1, 3), card_value(1, m));
    EXPECT_FLOAT_EQ(J.CORR(m, 1, 2), card_value(3, m));
    EXPECT_FLOAT_EQ(J.CORR(m, 2, 4), card_value(5, m));
  }
  EXPECT_FLOAT_EQ(J.AVMX(2), 3.5f);
  EXPECT_FLOAT_EQ(J.AVMN(2), 2.5f);
  EXPECT_FLOAT_EQ(J.SDAV(2), 0.4f);
  EXPECT_EQ(J.MAXMO(2), 12);
  EXPECT_EQ(J.MINMO(2), 1);
}

TEST(StatisticsCards, StationOutOfOrder) {
  const auto good = test::lines(test::read_test_file("decks/deck_stats_two.txt"));
  auto with = [&](auto change) {
    auto cards = good;
    change(cards);
    return cards;
  };
  struct Case {
    const char* name;
    std::vector<std::string> cards;
  } cases[] = {
      {"second and third cards swapped", with([](auto& c) { std::swap(c[1], c[2]); })},
      {"first card with two stations", with([](auto& c) { c[0].replace(5, 3, " 12"); })},
      {"current-month card with another companion", with([](auto& c) { c[2].replace(5, 3, " 13"); })},
      {"preceding-month card of slot 2 for slot 1", with([](auto& c) { c[4].replace(1, 3, " 11"); })},
      {"mean card of slot 2 from slot 1", with([](auto& c) { c[9].replace(1, 7, "     11"); })},
      {"increment card of another station", with([](auto& c) { c[8].replace(1, 7, "     13"); })},
  };
  for (const auto& c : cases) {
    Pass p(test::deck(c.cards), statistics_job(2));
    EXPECT_FALSE(p.start()) << c.name;
    EXPECT_EQ(p.report(), "\n DATA OUT OF ORDER\n") << c.name;
  }
}

TEST(StatisticsCards, MonthsOfTheGeneralizedStatistics) {
  struct Case {
    int imnth;
    const char *maxmo_field, *minmo_field;
    int maxmo, minmo;
  } cases[] = {
      {10, "2.0", "8.0", 5, 11},
      {1, "1.0", "12.0", 1, 12},
      {10, "9.0", "10.0", 12, 1},
      {10, "1.95", "  2000", 5, 5},  // 1.95 + 0.1 truncates to 2; 2000 without a point is 2.0
      {10, "0.0", "13.0", 3, 4},     // outside 1..12: 0 as December, 13 as January
      {10, "-5.0", "99.0", 11, 6},    // -4.9 truncates to -4: as August; 99 as March
  };
  for (const auto& c : cases) {
    Control ctl = statistics_job(1, 1);
    ctl.IMNTH = c.imnth;
    std::string mean = "      11 2.500 1.500 0.300";
    mean += std::string(6 - std::string(c.maxmo_field).size(), ' ') + c.maxmo_field;
    mean += std::string(6 - std::string(c.minmo_field).size(), ' ') + c.minmo_field;
    Pass p(test::deck({"  11  11", mean}), ctl);
    ASSERT_TRUE(p.start()) << p.report();
    EXPECT_EQ(p.J.MAXMO(1), c.maxmo) << c.maxmo_field;
    EXPECT_EQ(p.J.MINMO(1), c.minmo) << c.minmo_field;
  }
  // A month far beyond any integer still ends in the year.
  Pass p(test::deck({"  11  11", "      11 2.500 1.500 0.300  1E30 -1E30"}), statistics_job(1, 1));
  ASSERT_TRUE(p.start());
  EXPECT_GE(p.J.MAXMO(1), 1);
  EXPECT_LE(p.J.MAXMO(1), 12);
  EXPECT_GE(p.J.MINMO(1), 1);
  EXPECT_LE(p.J.MINMO(1), 12);
}

TEST(StatisticsCards, StationCountOutsideTheTable) {
  struct Case {
    int nsta;
    const char* report;
  } cases[] = {
      {0, "\n DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  0     IPASS  1\n"},
      {6, "\n DIMENSION EXCEEDED     NYRS   0     NSTA  6     NCOMB  0     IPASS  1\n"},
      {-1, "\n DIMENSION EXCEEDED     NYRS   0     NSTA -1     NCOMB  0     IPASS  1\n"},
  };
  for (const auto& c : cases) {
    Pass p(test::deck({"  11  11", "NEXT CARD"}), statistics_job(c.nsta));
    EXPECT_FALSE(p.start()) << c.nsta;
    EXPECT_EQ(p.report(), c.report);
    EXPECT_EQ(p.next_card(), "  11  11");
  }
}

// A tandem group acts on the flows of flow cards: in a job from statistics cards it is echoed
// and nothing more, and the generated flows are those of the same job without it. (Its
// stations turned into slots once made station 12 carry at least station 11's flows.)
TEST(StatisticsCards, TandemGroupLeavesTheGeneratedFlowsAlone) {
  const std::string with_group = test::read_test_file("decks/stats_tandem_group.dat");
  ASSERT_FALSE(with_group.empty());
  std::string without = with_group;
  const std::string counts = "       0       1       0       0       0       0       0       0\n"
                             "      12       1      11\n";
  const std::size_t at = without.find(counts);
  ASSERT_NE(at, std::string::npos);
  without.replace(at, counts.size(),
                  "       0       0       0       0       0       0       0       0\n");
  const auto a = test::run_deck(with_group), b = test::run_deck(without);
  ASSERT_EQ(a.status, 0) << a.diagnostic;
  ASSERT_EQ(b.status, 0) << b.diagnostic;
  const auto generated = [](const std::string& report) {
    const std::size_t from = report.find(" GENERATED FLOWS FOR PERIOD");
    return from == std::string::npos ? std::string() : report.substr(from);
  };
  EXPECT_NE(a.report.find(" TANDEM GROUP  1      DOWNSTREAM STA   12      UPSTREAM STA(S)   11"),
            std::string::npos);
  EXPECT_FALSE(generated(a.report).empty());
  EXPECT_EQ(generated(a.report), generated(b.report));
  EXPECT_EQ(a.cards, b.cards);
}

}  // namespace
}  // namespace flowsynth
