// A whole run of two stations with a few missing months: the listing flags exactly the months
// that were missing, keeps every recorded flow, and the punched flow cards read back as flow
// cards to the listed integers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "records/record.h"
#include "support.h"

namespace flowsynth {
namespace {

using Key = std::tuple<int, int>;  // station, year

// The flow cards of the deck: station and year to the twelve fields as punched.
std::map<Key, std::vector<double>> deck_flows(const std::string& deck) {
  std::map<Key, std::vector<double>> flows;
  const auto cards = test::lines(deck);
  for (std::size_t k = 5; k < cards.size(); ++k) {
    const std::string& c = cards[k];
    // The end card: a blank station field.
    if (c.size() < 80 || c.substr(1, 3) == "   ") break;
    const int station = std::stoi(c.substr(1, 3));
    std::vector<double> v;
    for (int m = 0; m < 12; ++m) v.push_back(std::stod(c.substr(8 + 6 * m, 6)));
    flows[{station, std::stoi(c.substr(4, 4))}] = v;
  }
  return flows;
}

// The year rows of the first RECORDED AND RECONSTITUTED FLOWS listing of a report.
std::vector<std::string> listing_rows(const std::string& report) {
  std::vector<std::string> rows;
  bool in = false;
  for (const auto& l : test::lines(report)) {
    if (l == " RECORDED AND RECONSTITUTED FLOWS") { in = true; continue; }
    if (!in) continue;
    if (!l.empty() && l[0] == '\f') break;
    if (l.size() == 118 && l.compare(0, 5, "  STA") != 0) rows.push_back(l);
  }
  return rows;
}

int month_flow(const std::string& row, int m) { return std::stoi(row.substr(19 + 8 * (m - 1) - 7, 7)); }
char month_flag(const std::string& row, int m) { return row[19 + 8 * (m - 1)]; }

TEST(ReconstitutionExample, FlagsExactlyTheMissingMonthsAndPunchesWhatItLists) {
  const std::string deck = test::read_test_file("decks/deck_two_stations_missing.txt");
  ASSERT_FALSE(deck.empty());
  const auto flows = deck_flows(deck);
  ASSERT_EQ(flows.size(), 16u);
  const auto run = test::run_deck(deck);
  ASSERT_EQ(run.status, 0) << run.diagnostic;
  const auto rows = listing_rows(run.report);
  ASSERT_EQ(rows.size(), 16u) << run.report;

  int missing = 0;
  for (const auto& row : rows) {
    const Key key{std::stoi(row.substr(1, 4)), std::stoi(row.substr(5, 6))};
    ASSERT_TRUE(flows.count(key)) << row;
    const auto& punched = flows.at(key);
    for (int m = 1; m <= 12; ++m) {
      if (punched[m - 1] <= -1.0) {
        ++missing;
        EXPECT_EQ(month_flag(row, m), 'E') << row << " month " << m;
        EXPECT_GE(month_flow(row, m), 0) << "no negative flow was recorded";
      } else {
        EXPECT_EQ(month_flag(row, m), ' ') << row << " month " << m;
        EXPECT_EQ(month_flow(row, m), punched[m - 1]) << row << " month " << m;
      }
    }
  }
  EXPECT_EQ(missing, 5);

  // The card images, read with the flow-card layout, give the listed integers back.
  InUnit cards(13, "cards", run.cards);
  const Layout kFlowCard("(1X,I3,I4,12F6.0)");
  for (const auto& row : rows) {
    RecordReader r(cards, kFlowCard, "a punched flow card");
    EXPECT_EQ(r.i(), std::stoi(row.substr(1, 4)));
    EXPECT_EQ(r.i(), std::stoi(row.substr(5, 6)));
    for (int m = 1; m <= 12; ++m)
      EXPECT_EQ(r.f(), static_cast<float>(month_flow(row, m))) << row << " month " << m;
  }
  std::string_view rest;
  EXPECT_FALSE(cards.next(&rest)) << "one card per listed year, nothing else";
}

TEST(ReconstitutionExample, TheSameJobTwiceFillsTheSameValues) {
  // Every job starts the random sequence afresh, so a repeated job lists the same flows.
  const std::string deck = test::read_test_file("decks/deck_two_stations_missing.txt");
  const auto lines = test::lines(deck);
  std::string job, end;
  for (std::size_t k = 0; k < lines.size(); ++k)
    (k + 5 < lines.size() ? job : end) += lines[k] + "\n";
  const auto run = test::run_deck(job + job + end);
  ASSERT_EQ(run.status, 0) << run.diagnostic;
  const auto first = listing_rows(run.report);
  const auto pos = run.report.find(" RECORDED AND RECONSTITUTED FLOWS");
  const auto second = listing_rows(run.report.substr(pos + 10));
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace flowsynth
