// Punched flow cards back into CSV tables.
#include "csvcards/to_csv.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "readback/run_cards.h"
#include "support.h"

namespace flowsynth::csvcards {
namespace {

// A flow card as flowsynth punches it: station in columns 1-4, year in 5-8, twelve flows in
// 6-column fields.
std::string punched(int station, int year, const std::vector<int>& flows) {
  // The eight key columns and twelve fields of six make 80 characters, so 128 leaves room for the
  // terminating null.
  char buf[128];
  int n = std::snprintf(buf, sizeof buf, "%4d%4d", station, year);
  // n is both the write position and the space used. The width in "%6d" is a minimum: a number of
  // seven or more characters would shift the later fields to the right, so callers pass flows of
  // at most six, such as 999999.
  for (int q : flows)
    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "%6d", q);
  return std::string(buf) + "\n";
}

// The field has to be six characters long, padding included, so that twelve of them fill columns
// 9-80 like the flows of a punched card.
std::string twelve(const char* field) {
  std::string s;
  for (int k = 0; k < 12; ++k) s += field;
  return s;
}

// Statistics cards of the same card-image file: correlation, mean and increment cards.
const std::string kStatistics = " 101 102" + twelve(" 0.523") + "\n" + "     101" +
                                twelve(" 2.345") + "\n" + "     101" + twelve("  12.5") + "\n";

// Holds copies of the messages, because the Messages object they come from ends with convert().
struct Converted {
  bool ok = false;
  std::string csv;
  std::vector<std::string> errors, notes;
};

// Runs cards_to_csv on text in memory. The unit's name, basin.crd, is what the expected error
// texts quote, and an empty ids list leaves the card's station number as the station_id.
Converted convert(const std::string& cards, int opening, std::vector<StationNumber> ids = {}) {
  InUnit in(0, "basin.crd", cards);
  ToCsvOptions opt;
  opt.opening_month = opening;
  opt.stations = std::move(ids);
  Messages msg(kProgram);
  Converted c;
  c.ok = cards_to_csv(in, opt, &c.csv, msg);
  c.errors = msg.error_lines();
  c.notes = msg.notes();
  return c;
}

// With opening month 10, a card's first three flows belong to its punched year and the other nine
// to the next: the 1950 card runs from 1950-10 to 1951-09. The second card holds the edge values:
// 0 is a real flow, -1 and -3 become empty, and 999999 fills its field yet stays a number. The
// statistics cards between the two flow cards must add no rows.
TEST(CsvToCsv, PunchedCardsGiveOneRowPerCalendarMonth) {
  Converted c = convert(punched(101, 1950, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) + kStatistics +
                            punched(102, 1951, {0, -1, -3, 999999, 0, 0, 0, 0, 0, 0, 0, 7}),
                        10);
  ASSERT_TRUE(c.ok) << testing::PrintToString(c.errors);
  EXPECT_EQ(c.csv,
            "station_id,year,month,flow\n"
            "101,1950,10,1\n101,1950,11,2\n101,1950,12,3\n101,1951,1,4\n101,1951,2,5\n"
            "101,1951,3,6\n101,1951,4,7\n101,1951,5,8\n101,1951,6,9\n101,1951,7,10\n"
            "101,1951,8,11\n101,1951,9,12\n"
            "102,1951,10,0\n102,1951,11,\n102,1951,12,\n102,1952,1,999999\n102,1952,2,0\n"
            "102,1952,3,0\n102,1952,4,0\n102,1952,5,0\n102,1952,6,0\n102,1952,7,0\n"
            "102,1952,8,0\n102,1952,9,7\n");
  EXPECT_EQ(c.notes,
            (std::vector<std::string>{
                "flowsynth-cards: 2 flow cards of 2 stations, months from opening month 10",
                "flowsynth-cards: 2 months of -1 or less, which a flow card holds as "
                "missing, written as empty flows",
                "flowsynth-cards: 3 cards with decimal points (statistics cards) skipped"}));
}

// Opening in January keeps all twelve months in the punched year, here year 1. The id replaces the
// card number as text, so 09072500 keeps its leading zero. Station 105 is named but has no card,
// and gets no row; the closing line with station 0 and the blank line are no error either.
TEST(CsvToCsv, OpeningInJanuaryAndNamedStations) {
  Converted c = convert(punched(101, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) + "   0\n\n", 1,
                        {{"09072500", 101}, {"Cisco, UT", 105}});
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.csv,
            "station_id,year,month,flow\n"
            "09072500,1,1,1\n09072500,1,2,2\n09072500,1,3,3\n09072500,1,4,4\n09072500,1,5,5\n"
            "09072500,1,6,6\n09072500,1,7,7\n09072500,1,8,8\n09072500,1,9,9\n09072500,1,10,10\n"
            "09072500,1,11,11\n09072500,1,12,12\n");
  Converted q = convert(punched(105, 1950, std::vector<int>(12, 1)), 1, {{"Cisco, UT", 105}});
  ASSERT_TRUE(q.ok);
  // rfind with position 0 matches at the start or not at all, so this is a prefix test. The id
  // contains a comma and must be quoted to remain one column.
  EXPECT_EQ(q.csv.rfind("station_id,year,month,flow\n\"Cisco, UT\",1950,1,1\n", 0), 0u);
}

TEST(CsvToCsv, ErrorsNameTheFileTheLineAndWhatIsWrong) {
  const std::string good = punched(101, 1950, std::vector<int>(12, 5));
  std::string stars = good;
  // Offset 20 is column 21: eight key columns and two flows of six come before it, which makes
  // this the third month position.
  stars.replace(20, 6, "******");
  std::string letter = good;
  // Offset 4 is column 5, where the year begins.
  letter.replace(4, 4, "19x0");
  struct Case {
    const char* what;
    std::string cards;
    std::vector<std::string> errors;
  } cases[] = {
      {"asterisks",
       stars,
       {"flowsynth-cards: basin.crd, line 1: columns 21-26 (flow of month position 3): "
        "\"******\": the flow was too wide for its field when it was punched"}},
      {"a year that is not a number",
       letter,
       {"flowsynth-cards: basin.crd, line 1: columns 5-8 (year): \"19x0\" is not a whole number"}},
      {"a short card",
       good.substr(0, 40) + "\n",
       {"flowsynth-cards: basin.crd, line 1: the card has 40 columns; a punched flow card has 80"}},
      {"a second card for a station and year: generated flows, read with their deck",
       good + kStatistics + good + good,
       {"flowsynth-cards: basin.crd, line 5: a second card for station 101, year 1950 (the first "
        "is line 1): the file holds generated flows or more than one job; give the deck of the "
        "run with --deck, which tells every card's job, pass, kind and year"}},
      {"a synthetic year of 10,000 or more",
       good + punched(101, 9999, std::vector<int>(12, 5)).replace(4, 4, "****"),
       {"flowsynth-cards: basin.crd, line 2: columns 5-8 (year): \"****\": a year of 10,000 or "
        "more, which only a synthetic year reaches: the file holds generated flows; give the "
        "deck of the run with --deck, which tells every card's job, pass, kind and year"}},
      {"statistics cards only",
       kStatistics,
       {"flowsynth-cards: basin.crd: no punched flow card in the file (3 cards with decimal "
        "points, statistics cards, skipped)"}},
      {"an empty file", "", {"flowsynth-cards: basin.crd: no punched flow card in the file"}},
      {"a CSV file given by mistake",
       "station_id,year,month,flow\n09072500,1921,1,49619\n",
       {"flowsynth-cards: basin.crd, line 1: the card has 26 columns; a punched flow card has 80",
        "flowsynth-cards: basin.crd, line 2: the card has 21 columns; a punched flow card has 80"}},
  };
  for (const Case& k : cases) {
    Converted c = convert(k.cards, 10);
    EXPECT_FALSE(c.ok) << k.what;
    // No partial table may be left behind, even where a good card was read before the bad one.
    EXPECT_EQ(c.csv, "") << k.what;
    // The whole list is compared, so an extra message fails the test as much as a missing one.
    EXPECT_EQ(c.errors, k.errors) << k.what;
  }
}

// A run whose generated flows, from statistics cards, do not all fit the 6 columns of a card:
// the table has their rows with an empty flow, and a note says how many and where they are.
TEST(CsvRunTables, FlowsTooWideForTheirCardAreEmptyWithANote) {
  const std::string deck = test::read_test_file("../fuzz/corpus/stats_two.dat");
  test::RunResult run = test::run_deck(deck);
  // Without at least one field of asterisks the comparison of counts below would hold as 0 == 0
  // and prove nothing.
  ASSERT_NE(run.cards.find("******"), std::string::npos);
  // The deck tells the reader what the run's cards are, which generated flow cards don't say
  // themselves.
  InUnit deck_unit(1, "stats_two.dat", deck);
  readback::RunCards cards(deck_unit);
  InUnit punched(0, "stats_two.crd", run.cards);
  MemoryOut csv(0, "flows.csv");
  Messages msg(kProgram);
  ToCsvOptions opt;
  RunTables tables(opt, csv, nullptr, msg);
  ASSERT_TRUE(cards.read(punched, &tables, msg)) << testing::PrintToString(msg.error_lines());
  long empty = 0, rows = 0;
  for (const std::string& line : test::lines(csv.text())) {
    ++rows;
    // The flow is the last column, so a row that ends in a comma has an empty flow. The header
    // ends in a letter and counts as a row only.
    empty += line.back() == ',';
  }
  long stars = 0;
  // Stepping by the field width counts neighbouring fields one by one: twelve asterisks in a row
  // are two flows, not seven overlapping matches.
  for (std::size_t at = 0; (at = run.cards.find("******", at)) != std::string::npos; at += 6)
    ++stars;
  EXPECT_EQ(empty, stars);
  // One header and twelve rows for each line the run punched, so a flow too wide for its card
  // still keeps its row.
  EXPECT_EQ(rows, 1 + 12 * static_cast<long>(test::lines(run.cards).size()));
  // Stops the test here if there are no notes, since front() on an empty vector is undefined.
  ASSERT_FALSE(msg.notes().empty());
  EXPECT_EQ(msg.notes().front(),
            "flowsynth-cards: " + std::to_string(stars) +
                " flows too wide for the 6 columns of a card when punched (asterisks) written as "
                "empty flows; the report lists them");
}

}  // namespace
}  // namespace flowsynth::csvcards
