// Whole jobs of two stations through the adjustment and completed-record stages: what appears
// with and without missing months.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support.h"

namespace flowsynth {
namespace {

// A job of stations 101 and 102 over 1950-1953 (a year opening in January) with one
// consistency test 101 -> 102, IPCHS = 1 and the given IGNRL; when `missing`, 102 misses one
// month. Then the ending job.
std::string two_station_deck(bool missing, int ignrl) {
  std::vector<std::string> cards = {"A TWO STATIONS", " T2", " T3"};
  char c[128];
  std::snprintf(c, sizeof c, " %7d%8d%8d%8d%8d%8d%8d%8d%8d%8d", 1950, 1, 1, 0, 0, 0, 1, 0, 1, 0);
  cards.push_back(c);
  std::snprintf(c, sizeof c, " %7d%8d%8d%8d%8d%8d%8d%8d", 0, 0, 1, ignrl, 0, 0, 0, 0);
  cards.push_back(c);
  std::snprintf(c, sizeof c, " %7d%8d", 101, 102);
  cards.push_back(c);
  for (int st : {101, 102}) {
    for (int y = 1950; y <= 1953; ++y) {
      std::string card;
      std::snprintf(c, sizeof c, " %3d%4d", st, y);
      card = c;
      for (int m = 1; m <= 12; ++m) {
        int q = (st - 90) * 10 + ((y * 7 + m * 13 + st) % 17) * 3;
        if (missing && st == 102 && y == 1951 && m == 4) q = -1;
        std::snprintf(c, sizeof c, "%6d", q);
        card += c;
      }
      cards.push_back(card);
    }
  }
  cards.push_back("");
  for (const char* e : {"A END", "", "", "       0       0", "       0"}) cards.push_back(e);
  return test::deck(cards);
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(CompletedRecordRun, NothingOfTheAdjustmentWithoutMissingMonths) {
  for (int ignrl : {0, 2}) {
    auto r = test::run_deck(two_station_deck(false, ignrl));
    ASSERT_EQ(r.status, 0) << r.diagnostic;
    EXPECT_EQ(count(r.report, "AFTER ADJUSTMENTS"), 0);
    EXPECT_EQ(count(r.report, "ADJUSTED FREQUENCY STATISTICS"), 0);
    EXPECT_EQ(r.cards, "");  // no statistics punch, whatever IPCHS says
    EXPECT_EQ(count(r.report, " GENERALIZED STATISTICS"), ignrl == 2 ? 1 : 0);
  }
}

// One missing month: the AFTER ADJUSTMENTS table (there is a consistency test), the ADJUSTED
// page, and one statistics punch of 2 + 3 correlation cards and 4 + 4 statistics cards; the
// second visit of the punch stage after the generalized statistics punches nothing.
TEST(CompletedRecordRun, MissingMonthsBringTheAdjustedStatisticsAndOnePunch) {
  for (int ignrl : {0, 2}) {
    auto r = test::run_deck(two_station_deck(true, ignrl));
    ASSERT_EQ(r.status, 0) << r.diagnostic;
    EXPECT_EQ(count(r.report, " FREQUENCY STATISTICS AFTER ADJUSTMENTS"), 1);
    EXPECT_EQ(count(r.report, " ADJUSTED FREQUENCY STATISTICS"), 1);
    const auto cards = test::lines(r.cards);
    ASSERT_EQ(cards.size(), 13u) << ignrl;
    EXPECT_EQ(cards[0].substr(0, 8), " 101 101");
    EXPECT_EQ(cards[2].substr(0, 8), " 102 101");
    EXPECT_EQ(cards[5].substr(0, 8), "     101");
    EXPECT_EQ(cards[12].substr(0, 8), "     102");
  }
}

}  // namespace
}  // namespace flowsynth
