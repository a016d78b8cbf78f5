// Round trips: CSV -> cards -> flowsynth -> punched cards -> CSV, and punched cards -> CSV ->
// cards.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <tuple>

#include "readback/run_cards.h"
#include "csvcards/to_cards.h"
#include "csvcards/to_csv.h"
#include "records/layout.h"
#include "records/record.h"
#include "readback/deck_cards.h"
#include "support.h"

namespace flowsynth::csvcards {
namespace {

std::string to_cards(const std::string& csv, const ToCardsOptions& opt) {
  InUnit in(0, "basin.csv", csv);
  MemoryOut out(0, "cards");
  Messages msg(kProgram);
  EXPECT_TRUE(csv_to_cards(in, opt, out, msg)) << testing::PrintToString(msg.error_lines());
  return out.text();
}

std::string to_csv(const std::string& cards, const ToCsvOptions& opt) {
  InUnit in(0, "basin.crd", cards);
  Messages msg(kProgram);
  std::string csv;
  EXPECT_TRUE(cards_to_csv(in, opt, &csv, msg)) << testing::PrintToString(msg.error_lines());
  return csv;
}

using readback::test_cards::control;

TEST(CsvRoundTrip, CsvThroughFlowsynthAndBackGivesTheFlowsRoundedToWholeUnits) {
  // Two gauges, four complete water years 1950-1953, in acre-feet with 499 or 500 over the
  // thousands so that the rounding to thousands shows.
  std::string csv = "station_id,year,month,flow\n", expected = csv;
  for (const char* id : {"09095500", "09180500"}) {
    for (int wy = 1950; wy <= 1953; ++wy) {
      for (int k = 0; k < 12; ++k) {
        int month = (9 + k) % 12 + 1, year = month >= 10 ? wy : wy + 1;
        int thousands = (id[4] == '9' ? 40 : 90) + 13 * k + 7 * (wy - 1950) + (k * wy) % 11;
        int acre_feet = thousands * 1000 + (k % 2 == 0 ? 499 : 500);  // 0.499 down, 0.500 up
        int rounded = k % 2 == 0 ? thousands : thousands + 1;
        std::string row =
            std::string(id) + "," + std::to_string(year) + "," + std::to_string(month);
        csv += row + "," + std::to_string(acre_feet) + "\n";
        expected += row + "," + std::to_string(rounded) + "\n";
      }
    }
  }
  ToCardsOptions to;
  to.opening_month = 10;
  to.scale = Decimal{1, -3};
  to.scale_text = "0.001";
  to.stations = {{"09095500", 102}, {"09180500", 105}};
  std::string flow_cards = to_cards(csv, to);

  // IYRA 1950, IMNTH 10, IANAL 1, IPCHQ 1; no generation. The second job ends the run.
  std::string deck =
      "A ROUND TRIP OF TWO GAUGES\n\n\n" + control({1950, 10, 1, 0, 0, 0, 1, 1, 0, 0}) + "\n" +
      control({0, 0, 0, 0, 0, 0, 0, 0}) + "\n" + flow_cards + "A END OF RUN\n\n\n" +
      control({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "\n" + control({0, 0, 0, 0, 0, 0, 0, 0}) + "\n";
  test::RunResult run = test::run_deck(deck);
  ASSERT_EQ(run.status, 0) << run.diagnostic;
  ASSERT_EQ(test::lines(run.cards).size(), 8u) << run.report;

  ToCsvOptions back;
  back.opening_month = 10;
  back.stations = to.stations;
  EXPECT_EQ(to_csv(run.cards, back), expected);
}

TEST(CsvRoundTrip, PunchedCardsToCsvAndBackAreTheSameCards) {
  const std::string punched =
      " 1011950    76    63     0    -1    47999999   103   473   700   228   127    88\n"
      " 1011951    59    51    49    47    41    47    93   517   931   450   204   109\n"
      "   71950     1     2     3     4     5     6     7     8     9    10    11    12\n";
  ToCsvOptions back;
  back.opening_month = 4;
  ToCardsOptions to;
  to.opening_month = 4;
  std::string cards = to_cards(to_csv(punched, back), to);
  // The same cards, the missing month kept, then the end card; station numbers 1-999 given as
  // identifiers keep their numbers.
  EXPECT_EQ(cards, punched + "   0\n");

  static const Layout kDeckFlowCard("(1X,I3,I4,12F6.0)");
  InUnit in(1, "deck", cards);
  RecordReader r(in, kDeckFlowCard, "a flow card");
  EXPECT_EQ(r.i(), 101);
  EXPECT_EQ(r.i(), 1950);
  std::vector<float> flows;
  for (int p = 1; p <= 12; ++p) flows.push_back(r.f());
  EXPECT_EQ(flows, (std::vector<float>{76, 63, 0, -1, 47, 999999, 103, 473, 700, 228, 127, 88}));
}

// The fields of a CSV line without quotes.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  std::stringstream ss(line);
  for (std::string x; std::getline(ss, x, ',');) f.push_back(x);
  if (!line.empty() && line.back() == ',') f.emplace_back();
  return f;
}

// The example's own pipeline, CSV -> flow cards -> flowsynth -> its card file -> CSV with the
// deck: the recorded flows come back in acre-feet, each rounded to the thousands that the
// cards hold, and the months the deck left out come back as reconstituted.
TEST(CsvRoundTrip, TheColoradoTableThroughItsDeckAndBackGivesAcreFeet) {
  // examples/colorado/make-deck.sh: the Glenwood gauge left out, the Dolores record taken to
  // start in October 1926.
  std::string table;
  std::map<std::tuple<std::string, int, int>, long> acre_feet;
  for (const std::string& line :
       test::lines(test::read_test_file("../examples/colorado/colorado_us_monthly.csv"))) {
    std::vector<std::string> f = fields(line);
    if (f[0] == "09072500") continue;
    if (f[0] == "station_id") {
      table += line + "\n";
      continue;
    }
    const int year = std::stoi(f[1]), month = std::stoi(f[2]);
    if (f[0] == "09180000" && (year < 1926 || (year == 1926 && month < 10))) {
      table += f[0] + "," + f[1] + "," + f[2] + ",\n";
      continue;
    }
    table += line + "\n";
    acre_feet[{f[0], year, month}] = std::stol(f[3]);
  }
  ToCardsOptions to;
  to.opening_month = 10;
  to.scale = Decimal{1, -3};
  to.scale_text = "0.001";
  to.first_year = 1921;
  to.last_year = 2019;
  to.stations = {{"09095500", 102}, {"09152500", 103}, {"09180000", 104}, {"09180500", 105}};
  const std::string flow_cards = to_cards(table, to);
  const std::string deck = test::read_test_file("../examples/colorado/colorado.dat");
  ASSERT_NE(deck.find(flow_cards), std::string::npos) << "the example deck holds other cards";

  test::RunResult run = test::run_deck(deck);
  ASSERT_EQ(run.status, 0) << run.diagnostic;
  InUnit deck_unit(1, "colorado.dat", deck);
  readback::RunCards cards(deck_unit);
  InUnit punched(0, "colorado.crd", run.cards);
  MemoryOut csv(0, "flows.csv");
  Messages msg(kProgram);
  ToCsvOptions back;
  back.scale = to.scale;
  back.stations = to.stations;
  RunTables tables(back, csv, nullptr, msg);
  ASSERT_TRUE(cards.read(punched, &tables, msg)) << testing::PrintToString(msg.error_lines());

  long recorded = 0, reconstituted = 0;
  for (const std::string& line : test::lines(csv.text())) {
    std::vector<std::string> f = fields(line);
    if (f[3] == "kind" || f[3] == "generated") continue;
    const auto key = std::make_tuple(f[2], std::stoi(f[5]), std::stoi(f[6]));
    if (f[3] == "reconstituted") {
      ++reconstituted;
      EXPECT_EQ(acre_feet.count(key), 0u) << line;
      continue;
    }
    ++recorded;
    ASSERT_EQ(acre_feet.count(key), 1u) << line;
    const long v = acre_feet[key];
    const long thousands = v >= 0 ? (v + 500) / 1000 : -((-v + 500) / 1000);
    EXPECT_EQ(f[7], std::to_string(thousands * 1000)) << line << " from " << v;
  }
  EXPECT_EQ(recorded, 4 * 99 * 12 - 60);
  EXPECT_EQ(reconstituted, 60);  // October 1921 - September 1926 of the Dolores
}

}  // namespace
}  // namespace flowsynth::csvcards
