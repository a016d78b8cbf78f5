// CSV tables of monthly flows into the flow cards of a deck.
#include "csvcards/to_cards.h"

#include <gtest/gtest.h>

#include <functional>

#include "records/layout.h"
#include "records/record.h"
#include "support.h"

namespace flowsynth::csvcards {
namespace {

// What one conversion left behind. The cards are kept for a refused table too, so that tests can
// check that none were written. Warnings arrive among the notes.
struct Converted {
  bool ok = false;
  std::string cards;
  std::vector<std::string> errors, notes;
};

// The name basin.csv is what the expected messages quote. Without options the analysis year opens
// in January, and the tests that pass none count on that: January 1900 lands in the first field.
Converted convert(const std::string& csv, const ToCardsOptions& opt = {}) {
  InUnit in(0, "basin.csv", csv, InUnit::kLongLine);
  MemoryOut out(0, "cards");
  Messages msg(kProgram);
  Converted c;
  c.ok = csv_to_cards(in, opt, out, msg);
  c.cards = out.text();
  c.errors = msg.error_lines();
  c.notes = msg.notes();
  return c;
}

// Options for years that open in October. The number and its text are stored separately: the
// conversion uses one, the messages quote the other, and they have to agree. The check is an
// EXPECT because a fatal assertion cannot be used in a function that returns a value.
ToCardsOptions water_years(const char* scale = "1") {
  ToCardsOptions opt;
  opt.opening_month = 10;
  const char* why = nullptr;
  EXPECT_TRUE(parse_decimal(scale, &opt.scale, &why));
  opt.scale_text = scale;
  return opt;
}

// One flow card as the deck reads it.
struct Card {
  int station = 0, year = 0;
  // Twelve flows counted from the opening month, not from January: in a year that opens in
  // October, index 0 is October and index 11 is September.
  std::vector<float> flows;
};

// Reads cards the way flowsynth reads its flow cards, up to and including the end card.
std::vector<Card> read_as_deck(const std::string& text) {
  // One blank, three columns of station, four of year and twelve fields of six make the 80 columns
  // of a card.
  static const Layout kDeckFlowCard("(1X,I3,I4,12F6.0)");
  InUnit in(1, "deck", text);
  std::vector<Card> cards;
  // Only a station number of zero or less ends the loop, so the text must carry an end card. That
  // card is returned as well, which is why the expected sizes below are one more than the number
  // of flow cards.
  for (;;) {
    // A new reader for each turn takes the next card. Its calls consume the fields from left to
    // right, so the order station, year, flows must follow the layout.
    RecordReader r(in, kDeckFlowCard, "a flow card");
    Card c;
    c.station = r.i();
    c.year = r.i();
    for (int p = 1; p <= 12; ++p) c.flows.push_back(r.f());
    cards.push_back(c);
    if (c.station <= 0) return cards;
  }
}

constexpr float M = -1.0f;  // a missing month as the deck reads it

TEST(CsvToCards, WaterYearsAtAScaleReadBackThroughTheDeckLayout) {
  ToCardsOptions opt = water_years("0.001");
  // Only one of the two stations is given a number; the other, 09072500, is numbered automatically
  // and gets 1.
  opt.stations = {{"09180500", 105}};
  Converted c = convert(
      "station_id,year,month,flow\n"
      "09072500,1950,10,76000\n"
      "09072500,1950,11,1500\n"  // 1.5 thousand: rounds to 2
      "09072500,1950,12,\n"      // missing
      "09072500,1951,1,2499.9\n"
      "09072500,1951,9,999999000\n"  // the widest flow a card holds
      "09180500,1950,12,400\n"       // 0.4 thousand: a recorded 0
      "09180500,1951,10,12345678\n"
      "09180500,1951,11,0\n",
      opt);
  ASSERT_TRUE(c.ok) << testing::PrintToString(c.errors);
  // The cards are punched flow cards: whole numbers without decimal points.
  EXPECT_EQ(test::lines(c.cards)[0],
            "   11950    76     2    -1     2    -1    -1    -1    -1    -1    -1    -1999999");
  std::vector<Card> cards = read_as_deck(c.cards);
  // Three flow cards and the end card. Station 09072500 has no row from October 1951 on, so it
  // gets no card for 1951, not a card of twelve missing months.
  ASSERT_EQ(cards.size(), 4u);
  EXPECT_EQ(cards[0].station, 1);
  EXPECT_EQ(cards[0].year, 1950);
  // Comparing floats for equality is sound here: whole numbers up to 2^24 are held exactly, and
  // the widest flow, 999999, is well below that. The fourth flow is 2499.9 * 0.001 = 2.4999,
  // rounded once to 2; rounding to 2500 first could have made it 3.
  EXPECT_EQ(cards[0].flows, (std::vector<float>{76, 2, M, 2, M, M, M, M, M, M, M, 999999}));
  EXPECT_EQ(cards[1].station, 105);
  EXPECT_EQ(cards[1].year, 1950);
  // The recorded 0 of December must stay apart from the missing months around it, since flowsynth
  // fills only the latter.
  EXPECT_EQ(cards[1].flows, (std::vector<float>{M, M, 0, M, M, M, M, M, M, M, M, M}));
  EXPECT_EQ(cards[2].station, 105);
  EXPECT_EQ(cards[2].year, 1951);
  // October and November 1951 open the analysis year 1951, so they are the first two fields.
  // 12345678 at 0.001 is 12345.678, rounded to 12346.
  EXPECT_EQ(cards[2].flows, (std::vector<float>{12346, 0, M, M, M, M, M, M, M, M, M, M}));
  EXPECT_EQ(cards[3].station, 0);  // the end card
  EXPECT_EQ(test::lines(c.cards).back(), "   0");
  // A month counts as empty only when no station has a flow in it. In 1950, December is blank at
  // the first station but a recorded 0 at the second, so October to January and September are
  // covered and 12 - 5 = 7 months remain. In 1951 just October and November are covered, which
  // leaves 10.
  EXPECT_EQ(c.notes, (std::vector<std::string>{
                         "flowsynth-cards: station 09072500 is card station 1 (numbered in order "
                         "of first appearance)",
                         "flowsynth-cards: station 09180500 is card station 105 (given)",
                         "flowsynth-cards: analysis years 1950-1951 (2 years), opening in month "
                         "10: 3 flow cards and the end card",
                         "flowsynth-cards: warning: the first analysis year, 1950, has no flow at "
                         "any station in 7 of its 12 months (1951-02 to 1951-08): flowsynth "
                         "would fill them by reconstitution at every station; --first-year 1951 "
                         "leaves the year out",
                         "flowsynth-cards: warning: the last analysis year, 1951, has no flow at "
                         "any station in 10 of its 12 months (1951-12 to 1952-09): flowsynth "
                         "would fill them by reconstitution at every station; --last-year 1950 "
                         "leaves the year out"}));
}

TEST(CsvToCards, TheOpeningMonthPlacesEachCalendarMonth) {
  // The same row, 1951-02, on the card of each opening month.
  struct Case {
    // The expected year is the one in which the analysis year opens, and the position counts from
    // the opening month. With October, February 1951 belongs to the year opened in 1950 and is its
    // fifth month: October, November, December, January, February. With March it is the twelfth
    // and last month of that year.
    int opening;
    int year, position;
  } cases[] = {{1, 1951, 2}, {2, 1951, 1}, {3, 1950, 12}, {10, 1950, 5}, {12, 1950, 3}};
  for (const Case& k : cases) {
    ToCardsOptions opt;
    opt.opening_month = k.opening;
    Converted c = convert("station_id,year,month,flow\n7,1951,2,42\n", opt);
    ASSERT_TRUE(c.ok) << k.opening;
    std::vector<Card> cards = read_as_deck(c.cards);
    // This has to be fatal, because the lines after it index the first card and its flows.
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].year, k.year) << k.opening;
    // All twelve positions are checked, so a flow placed correctly but repeated in another field
    // would fail too.
    for (int p = 1; p <= 12; ++p)
      EXPECT_EQ(cards[0].flows[p - 1], p == k.position ? 42.0f : M) << k.opening << " " << p;
  }
}

TEST(CsvToCards, StationsKeepTheirOrderAndGetNumbers) {
  // Columns in another order; rows of the stations interleaved and years out of order.
  ToCardsOptions opt;
  // A number given by option is reserved before the automatic ones are handed out. Cameo is the
  // second station to be numbered automatically and would take 2, but finds it in use and gets 3.
  opt.stations = {{"Cisco", 2}};
  Converted c = convert(
      "flow,month,year,station_id\n"
      "1,1,1951,Glenwood\n"
      "2,1,1951,Cisco\n"
      "3,1,1950,Glenwood\n"
      "4,1,1950,7\n"
      "5,1,1950,Cameo\n",
      opt);
  ASSERT_TRUE(c.ok);
  std::vector<Card> cards = read_as_deck(c.cards);
  // The pairs show two rules at once: stations stay in order of first appearance, so 7 comes
  // before 3, while the years within a station are sorted. Cisco has no row for 1950 and so no
  // card for it.
  std::vector<std::pair<int, int>> order;
  for (const Card& k : cards) order.push_back({k.station, k.year});
  // Glenwood takes 1, Cisco is given 2, station "7" keeps its number, Cameo takes 3.
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{
                       {1, 1950}, {1, 1951}, {2, 1951}, {7, 1950}, {3, 1950}, {0, 0}}));
  ASSERT_GE(c.notes.size(), 4u);
  // Each station has one note, in order of first appearance, so index 2 is the third station, "7".
  // The size check above keeps the index in range.
  EXPECT_EQ(c.notes[2], "flowsynth-cards: station 7 is card station 7 (its own number)");
}

TEST(CsvToCards, FirstAndLastYearChooseTheAnalysisYears) {
  // Calendar 1921-2020 in water years would be 101 analysis years, 1920 to 2020.
  std::string csv = "station_id,year,month,flow\n";
  // January to September 1921 fall in the water year 1920, and October to December 2020 open the
  // water year 2020, which is how 100 calendar years spread over 101 analysis years.
  for (int y = 1921; y <= 2020; ++y)
    for (int m = 1; m <= 12; ++m)
      csv += "A," + std::to_string(y) + "," + std::to_string(m) + ",5\n";
  // Without a choice of years the table is one analysis year over the limit of 100, and it is
  // refused outright, not cut short.
  Converted all = convert(csv, water_years());
  EXPECT_FALSE(all.ok);
  ToCardsOptions opt = water_years();
  // Both limits are analysis years, not calendar years: 2019 as the last keeps the months up to
  // September 2020.
  opt.first_year = 1921;
  opt.last_year = 2019;
  Converted kept = convert(csv, opt);
  ASSERT_TRUE(kept.ok) << testing::PrintToString(kept.errors);
  std::vector<Card> cards = read_as_deck(kept.cards);
  ASSERT_EQ(cards.size(), 100u);  // 99 complete water years and the end card
  EXPECT_EQ(cards.front().year, 1921);
  EXPECT_EQ(cards[98].year, 2019);
  // The last card read is the end card, with station 0, and it has no flows to compare.
  for (const Card& k : cards)
    if (k.station > 0) {
      EXPECT_EQ(k.flows, std::vector<float>(12, 5.0f)) << k.year;
    }
  // The rows left out are the 9 months of water year 1920 and the 3 of water year 2020.
  EXPECT_EQ(kept.notes.back(),
            "flowsynth-cards: 12 rows outside the years of --first-year and --last-year left out");
}

TEST(CsvToCards, NegativeAsMissingWritesAMissingMonthAndSaysSo) {
  ToCardsOptions opt = water_years("0.001");
  opt.negative_as_missing = true;
  // The rounded value decides, not the sign of the input: -19607 at 0.001 rounds to -20 and is
  // taken as missing, while -400 is -0.4, rounds to 0 and stays a recorded flow.
  Converted c = convert("station_id,year,month,flow\nA,2013,3,-19607\nA,2013,4,-400\n", opt);
  ASSERT_TRUE(c.ok);
  std::vector<Card> cards = read_as_deck(c.cards);
  // In a year opening in October, March is the sixth month and April the seventh, hence indexes 5
  // and 6.
  EXPECT_EQ(cards[0].flows[5], M);     // March: missing
  EXPECT_EQ(cards[0].flows[6], 0.0f);  // April: -0.4 thousand is a recorded 0
  EXPECT_EQ(c.notes[0],
            "flowsynth-cards: basin.csv, line 2: flow -19607 at scale 0.001 is -20, written as a "
            "missing month of station A, 2013-03");
}

// A table that to-cards refuses: the options `set` changes, and the errors it must give.
struct ErrorCase {
  const char* what;
  std::string csv;
  // Left null when the case needs no change to the base options.
  std::function<void(ToCardsOptions&)> set;
  // The complete list in the order reported: a further error or a missing one fails the case.
  std::vector<std::string> errors;
};

// Each case converted with `base` and its own options: refused with its errors, no cards.
template <std::size_t N>
void expect_errors(const ErrorCase (&cases)[N], const ToCardsOptions& base) {
  for (const ErrorCase& k : cases) {
    // A fresh copy for each case, so that what one case sets does not reach the next.
    ToCardsOptions opt = base;
    // Calling an empty std::function throws, so the null cases have to be skipped here.
    if (k.set) k.set(opt);
    Converted c = convert(k.csv, opt);
    EXPECT_FALSE(c.ok) << k.what;
    // Refusal is all or nothing: even when the rows before the faulty one are good, no card may be
    // written.
    EXPECT_EQ(c.cards, "") << k.what;
    EXPECT_EQ(c.errors, k.errors) << k.what;
  }
}

TEST(CsvToCards, ErrorsNameTheFileTheLineAndWhatIsWrong) {
  const std::string H = "station_id,year,month,flow\n";
  std::string six = H;
  for (const char* s : {"A", "B", "C", "D", "E", "F", "G"}) six += std::string(s) + ",1950,1,1\n";
  // Row errors are collected, so several bad rows give several messages, while the 100-year limit
  // is reported only at the first row that breaks it: 2000-01, not 2001-01 as well. Width and sign
  // are judged after rounding: 999999.5 becomes 1000000 and is too wide, -0.5 becomes -1 and is
  // refused, but -0.49 becomes 0 and passes. A second row for a month is a duplicate even when its
  // flow is empty.
  const ErrorCase cases[] = {
      {"missing column in the header",
       "station_id,year,flow\nA,1950,1\n",
       nullptr,
       {"flowsynth-cards: basin.csv, line 1: the header has no column month (it needs "
        "station_id, year, month and flow; --columns gives other names)"}},
      {"missing column in a row",
       H + "A,1950,1,5\nA,1950,2\n",
       nullptr,
       {"flowsynth-cards: basin.csv, line 3: 3 fields where the header has 4: a column is "
        "missing"}},
      {"a thousands separator",
       H + "A,1950,1,1,234\n",
       nullptr,
       {"flowsynth-cards: basin.csv, line 2: 5 fields where the header has 4 (a comma inside a "
        "value needs quotes)"}},
      {"non-numeric flow",
       H + "A,1950,1,12a\nA,1950,2,\"1,234\"\n",
       nullptr,
       {"flowsynth-cards: basin.csv, line 2: flow \"12a\" is not a number",
        "flowsynth-cards: basin.csv, line 3: flow \"1,234\" is not a number"}},
      {"duplicate station-month",
       H + "A,1950,1,5\nB,1950,1,6\nA,1950,1,\n",
       nullptr,
       {"flowsynth-cards: basin.csv, line 4: a second row for station A, 1950-01 (the first is "
        "line 2)"}},
      {"month outside 1-12",
       H + "A,1950,13,5\nA,1950,0,5\nA,1950,x,5\n",
       nullptr,
       {"flowsynth-cards: basin.csv, line 2: month 13 is outside 1-12",
        "flowsynth-cards: basin.csv, line 3: month 0 is outside 1-12",
        "flowsynth-cards: basin.csv, line 4: month \"x\" is not a whole number"}},
      {"year",
       H + "A,19x0,1,5\nA,0,1,5\n",
       nullptr,
       {"flowsynth-cards: basin.csv, line 2: year \"19x0\" is not a whole number",
        "flowsynth-cards: basin.csv, line 3: year 0 is outside 1-9999"}},
      {"more than 5 stations",
       six,
       nullptr,
       {"flowsynth-cards: basin.csv, line 7: station F would be a sixth station; a deck holds at "
        "most 5",
        "flowsynth-cards: basin.csv, line 8: station G would be a sixth station; a deck holds at "
        "most 5"}},
      {"more than 100 years",
       H + "A,1900,1,5\nA,1999,12,5\nA,2000,1,5\nA,2001,1,5\n",
       nullptr,
       {"flowsynth-cards: basin.csv, line 4: 2000-01 would make the analysis years 1900-2000, "
        "101 years; a deck holds at most 100 (--first-year and --last-year choose them)"}},
      {"a flow too wide for 6 columns",
       H + "A,1950,1,1234567\nA,1950,2,999999.5\nA,1950,3,1e20\n",
       nullptr,
       {"flowsynth-cards: basin.csv, line 2: flow 1234567 at scale 1 is 1234567, too wide for the "
        "6 columns of a flow card (at most 999999 whole units)",
        "flowsynth-cards: basin.csv, line 3: flow 999999.5 at scale 1 is 1000000, too wide for "
        "the 6 columns of a flow card (at most 999999 whole units)",
        "flowsynth-cards: basin.csv, line 4: flow 1e20 at scale 1 is over 10^15, too wide for the "
        "6 columns of a flow card (at most 999999 whole units)"}},
      {"a negative flow",
       H + "A,1950,1,-1\nA,1950,2,-0.5\nA,1950,3,-0.49\n",
       nullptr,
       {"flowsynth-cards: basin.csv, line 2: flow -1 at scale 1 is -1, which a flow card reads "
        "as a missing month (-1 or less); --negative-as-missing writes it as one",
        "flowsynth-cards: basin.csv, line 3: flow -0.5 at scale 1 is -1, which a flow card reads "
        "as a missing month (-1 or less); --negative-as-missing writes it as one"}},
      {"an empty station",
       H + " ,1950,1,5\n",
       nullptr,
       {"flowsynth-cards: basin.csv, line 2: the station_id is empty"}},
      {"an unclosed quote",
       H + "\"A,1950,1,5\n",
       nullptr,
       {"flowsynth-cards: basin.csv, line 2: the line has a quoted field that is not closed"}},
      {"a header twice",
       "station_id,year,month,flow,YEAR\n",
       nullptr,
       {"flowsynth-cards: basin.csv, line 1: the header has the column year twice"}},
      {"an empty file",
       "\n\n",
       nullptr,
       {"flowsynth-cards: basin.csv: the file is empty: it needs a header "
        "station_id,year,month,flow and a row per month"}},
      {"a header only",
       H,
       nullptr,
       {"flowsynth-cards: basin.csv: the file has a header but no rows"}},
      {"a station number for no station",
       H + "A,1950,1,5\n",
       [](ToCardsOptions& o) {
         // The identifier lacks the final 0 of a typical gauge number. The message names no line
         // because the fault lies in the option, not in a row.
         o.stations = {{"0907250", 101}};
       },
       {"flowsynth-cards: basin.csv: --station 0907250=101: no station 0907250 in the file"}},
  };
  // The default options open the year in January at scale 1, which the years and the scale quoted
  // in the messages rely on.
  expect_errors(cases, ToCardsOptions{});
}

TEST(CsvToCards, ManyErrorsStopAfterTwenty) {
  std::string csv = "station_id,year,month,flow\n";
  // Every row has the same fault, so each would give one error and 30 are well past the limit.
  for (int k = 0; k < 30; ++k) csv += "A,1950,13,5\n";
  Converted c = convert(csv);
  // Twenty errors and the closing line that says the rest are not reported.
  ASSERT_EQ(c.errors.size(), 21u);
  EXPECT_EQ(c.errors.back(),
            "flowsynth-cards: basin.csv: more than 20 errors, the rest not reported");
}

TEST(CsvToCards, AcceptsTheFormsSpreadsheetsWrite) {
  // A byte-order mark, CR LF line ends, a capitalised header, quoted fields, blank lines, and
  // exactly 100 years.
  Converted c = convert(
      "\xEF\xBB\xBF\"Station_ID\",Year,Month,Flow\r\n"
      "\r\n"
      "\"A\", 1900 ,1, 5 \r\n"
      "A,1999,12,6.5\r\n");
  ASSERT_TRUE(c.ok) << testing::PrintToString(c.errors);
  std::vector<Card> cards = read_as_deck(c.cards);
  // Two flow cards and the end card. The limit of 100 counts the span from 1900 to 1999, but the
  // years in between have no rows and get no cards.
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].flows[0], 5.0f);
  EXPECT_EQ(cards[1].year, 1999);
  // December is the twelfth month of a year that opens in January, and 6.5 rounds up to 7.
  EXPECT_EQ(cards[1].flows[11], 7.0f);
}

// Tables as other programs write them: another delimiter, R's NA and NaN for a missing month,
// other names for the columns. Each reads to the same cards as the plain table.
TEST(CsvToCards, OtherDelimitersMissingValuesAndColumnNames) {
  // Two of the four months are empty, so a variant that read a missing month as 0 would give
  // different cards.
  const std::string plain =
      "station_id,year,month,flow\nA,1950,10,5\nA,1950,11,\nA,1950,12,7\nA,1951,1,\n";
  const Converted want = convert(plain, water_years());
  // Without this check, a plain table that was refused would leave empty cards to compare the
  // variants with.
  ASSERT_TRUE(want.ok);
  struct Case {
    const char* what;
    std::string csv;
    std::function<void(ToCardsOptions&)> set;
  } cases[] = {
      {"semicolons", "station_id;year;month;flow\nA;1950;10;5\nA;1950;11;\nA;1950;12;7\n"
                     "A;1951;1;\n",
       [](ToCardsOptions& o) { o.delimiter = ';'; }},
      {"tabs, with blanks around the fields",
       "station_id\tyear\tmonth\tflow\nA\t1950\t 10\t5 \nA\t1950\t11\t\nA\t1950\t12\t7\n"
       "A\t1951\t1\t\n",
       [](ToCardsOptions& o) { o.delimiter = '\t'; }},
      {"NA and NaN", "station_id,year,month,flow\nA,1950,10,5\nA,1950,11,NA\nA,1950,12,7\n"
                     "A,1951,1,nan\n",
       nullptr},
      {"other names, any case",
       "site_no,yr,Month,Value\nA,1950,10,5\nA,1950,11,\nA,1950,12,7\nA,1951,1,\n",
       [](ToCardsOptions& o) {
         // The names stand in the order station, year, month, flow. They match the header without
         // regard to case: "YR" finds yr and "value" finds Value.
         o.columns = {"site_no", "YR", "month", "value"};
         // Marks which names came from --columns. Month keeps its usual name, so its flag stays
         // false.
         o.renamed = {true, true, false, true};
       }},
  };
  for (const Case& k : cases) {
    ToCardsOptions opt = water_years();
    if (k.set) k.set(opt);
    Converted c = convert(k.csv, opt);
    ASSERT_TRUE(c.ok) << k.what << testing::PrintToString(c.errors);
    // The card text itself is compared, so the variants must agree to the last column and not only
    // in the numbers read back.
    EXPECT_EQ(c.cards, want.cards) << k.what;
  }
}

// A line that reads as one field, and holds another separator, says which --delimiter reads it;
// a column the header lacks names the --columns that named it.
TEST(CsvToCards, HintsForAnotherDelimiterAndARenamedColumn) {
  // A header that cannot be used ends the reading: the first table also has a row of semicolons,
  // yet one error is expected. The hint follows what is found in the line, so it also works the
  // other way round, offering a comma when --delimiter has named something else.
  const ErrorCase cases[] = {
      {"a header of semicolons", "station_id;year;month;flow\nA;1950;10;5\n", nullptr,
       {"flowsynth-cards: basin.csv, line 1: the header is one field, "
        "\"station_id;year;month;flow\" (the fields seem separated by \";\": give --delimiter "
        "\";\")"}},
      {"a header of tabs", "station_id\tyear\tmonth\tflow\n", nullptr,
       {"flowsynth-cards: basin.csv, line 1: the header is one field, "
        "\"station_id\tyear\tmonth\tflow\" (the fields seem separated by tabs: give "
        "--delimiter tab)"}},
      {"commas read with --delimiter ;", "station_id,year,month,flow\n",
       [](ToCardsOptions& o) { o.delimiter = ';'; },
       {"flowsynth-cards: basin.csv, line 1: the header is one field, "
        "\"station_id,year,month,flow\" (the fields seem separated by \",\": give --delimiter "
        "\",\")"}},
      {"a row of semicolons", "station_id,year,month,flow\nA;1950;10;5\n", nullptr,
       {"flowsynth-cards: basin.csv, line 2: 1 field where the header has 4 (the fields seem "
        "separated by \";\": give --delimiter \";\")"}},
      {"a renamed column missing", "site,year,month,flow\n",
       [](ToCardsOptions& o) {
         o.columns[0] = "site_no";
         // The name and its flag are set together. The flag is what makes the message refer to
         // --columns; without it the error would be the general one that lists the four usual
         // columns.
         o.renamed[0] = true;
       },
       {"flowsynth-cards: basin.csv, line 1: the header has no column site_no (the station "
        "column, as --columns names it)"}},
  };
  expect_errors(cases, water_years());
}

// A table that starts or ends within an analysis year: the cards are written, with a warning
// for each such year and the option that leaves it out. A month missing at one station only
// is no reason for one.
TEST(CsvToCards, APartialFirstOrLastYearIsWrittenWithAWarning) {
  // Calendar months 1968-10 to 2014-09 of two stations in years opening in January: 1968 has
  // 3 months, 2014 has 9; in 1969 station B misses a month that A has.
  std::string csv = "station_id,year,month,flow\n";
  for (const char* id : {"A", "B"})
    for (int y = 1968; y <= 2014; ++y)
      for (int m = 1; m <= 12; ++m) {
        // Leaves these rows out altogether, so the table really begins at 1968-10 and ends at
        // 2014-09.
        if ((y == 1968 && m < 10) || (y == 2014 && m > 9)) continue;
        // Here the row is written, but with an empty flow. May 1969 is then missing at B while A
        // still has it.
        const bool gap = id[0] == 'B' && y == 1969 && m == 5;
        csv += std::string(id) + "," + std::to_string(y) + "," + std::to_string(m) + "," +
               (gap ? "" : "5") + "\n";
      }
  ToCardsOptions opt;
  opt.opening_month = 1;
  Converted c = convert(csv, opt);
  ASSERT_TRUE(c.ok) << testing::PrintToString(c.errors);
  // Two stations with 47 analysis years each, 1968 to 2014, and the end card: 95 cards.
  EXPECT_EQ(read_as_deck(c.cards).size(), 2u * 47u + 1u);
  // The warnings come last, the one for the first year before the one for the last. The notes
  // about the stations stand before them and are not compared here.
  EXPECT_EQ(std::vector<std::string>(c.notes.end() - 2, c.notes.end()),
            (std::vector<std::string>{
                "flowsynth-cards: warning: the first analysis year, 1968, has no flow at any "
                "station in 9 of its 12 months (1968-01 to 1968-09): flowsynth would fill them by "
                "reconstitution at every station; --first-year 1969 leaves the year out",
                "flowsynth-cards: warning: the last analysis year, 2014, has no flow at any "
                "station in 3 of its 12 months (2014-10 to 2014-12): flowsynth would fill them by "
                "reconstitution at every station; --last-year 2013 leaves the year out"}));

  // Now 1969 is itself the first analysis year, so the gap at station B comes under the check for
  // empty months. A has a flow in that May, so no warning may appear.
  opt.first_year = 1969;
  opt.last_year = 2013;
  Converted kept = convert(csv, opt);
  ASSERT_TRUE(kept.ok);
  // Other notes are still allowed, so each is searched for the word and the list is not required
  // to be empty.
  for (const std::string& n : kept.notes) EXPECT_EQ(n.find("warning"), std::string::npos) << n;
}

}  // namespace
}  // namespace flowsynth::csvcards
