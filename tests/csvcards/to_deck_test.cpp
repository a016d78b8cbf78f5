// flowsynth-cards to-deck: a whole deck from a CSV table and named choices.
#include <gtest/gtest.h>

#include <sstream>

#include "csvcards/command.h"
#include "support.h"

namespace flowsynth::csvcards {
namespace {

// A table of the stations S1..S<n>, monthly flows of the calendar years first..last, varied so
// that every month has a spread of values.
std::string table(int n, int first, int last, const std::string& extra = "") {
  std::ostringstream t;
  t << "station_id,year,month,flow\n";
  // A fixed seed gives the same flows on each call with the same arguments, so the tests are
  // repeatable.
  unsigned x = 12345;
  for (int s = 1; s <= n; ++s)
    for (int y = first; y <= last; ++y)
      for (int m = 1; m <= 12; ++m) {
        // Unsigned arithmetic wraps around by definition, which this generator relies on.
        x = x * 1103515245u + 12345u;
        // The flow is 50 + 20 * month plus 0 to 89, so January lies in 70-159 and December in
        // 290-379: positive and well within six columns. The shift takes the high bits, as the low
        // bits of such a generator repeat after short cycles.
        t << 'S' << s << ',' << y << ',' << m << ',' << 50 + 20 * m + (x >> 16) % 90 << '\n';
      }
  // The extra text comes after the last row, so a test can work out the line number of a bad row
  // it adds.
  return t.str() + extra;
}

// The rows of a station S7 with the years 1950-1960.
std::string s7_rows() {
  // The header is 26 characters and a newline. It has to go because these rows are appended to a
  // table that already has one.
  std::string t = table(1, 1950, 1960).substr(27);  // without its header
  // The pattern includes the comma and can match only in the id column, as the other columns hold
  // digits alone. p + 1 is the digit after the S.
  for (std::size_t p = 0; (p = t.find("S1,", p)) != std::string::npos; p += 3) t[p + 1] = '7';
  return t;
}

// Seven stations: S1..S6 with the years 1950-1959, S7 with 1950-1960.
const std::string kSeven = table(6, 1950, 1959) + s7_rows();

// The exit status, standard output and standard error of one to-deck command.
struct Deck {
  int status;
  std::string deck, err;
};

// Runs to-deck with opening month 1 and without -o, so that the deck arrives on standard output.
// The given options go between the fixed ones and the table's name.
Deck to_deck(const std::string& csv, std::vector<std::string> args) {
  const std::vector<std::string> base = {"to-deck", "--opening-month", "1"};
  args.insert(args.begin(), base.begin(), base.end());
  args.push_back("table.csv");
  const auto r = test::run_command(FLOWSYNTH_CARDS_BINARY, args, {{"table.csv", csv}});
  return {r.status, r.out, r.err};
}

// Five stations are a full pass. With --pass settled this way, the table of seven stations gets
// past the pass size check and the error under test comes from the option added to it.
const std::vector<std::string> kPass5 = {"--pass", "S1,S2,S3,S4,S5"};

// Takes the first list by value and extends the copy, so a shared list such as kPass5 stays
// unchanged.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ToDeck, ColoradoChoicesGiveTheExampleDeckAndItsRun) {
  // The example's own edit of its table: the Dolores record taken from October 1926.
  std::istringstream in(test::read_test_file("../examples/colorado/colorado_us_monthly.csv"));
  ASSERT_TRUE(in.good());
  std::string csv, line;
  while (std::getline(in, line)) {
    // The rows of station 09180000 before October 1926 lose their flow but stay in the table:
    // "09180000,1926,9,123" becomes "09180000,1926,9,", a missing month. Offset 9 skips the eight
    // digits of the id and its comma.
    int year = 0, month = 0;
    if (line.rfind("09180000,", 0) == 0 &&
        std::sscanf(line.c_str() + 9, "%d,%d", &year, &month) == 2 &&
        (year < 1926 || (year == 1926 && month < 10)))
      line = line.substr(0, line.rfind(',') + 1);
    // getline removes the newline, so it's put back here.
    csv += line + "\n";
  }
  const auto r = test::run_command(
      FLOWSYNTH_CARDS_BINARY,
      {"to-deck",
       "--opening-month",
       "10",
       "--scale",
       "0.001",
       "--first-year",
       "1921",
       "--last-year",
       "2019",
       "--station",
       "09095500=102",
       "--station",
       "09152500=103",
       "--station",
       "09180000=104",
       "--station",
       "09180500=105",
       "--title",
       " UPPER COLORADO RIVER NATURAL FLOWS, OCTOBER 1921 - SEPTEMBER 2020",
       "--title",
       "THOUSANDS OF ACRE-FEET AT 102 CAMEO, 103 GUNNISON, 104 DOLORES, 105 CISCO",
       "--title",
       "DOLORES RECORD TAKEN FROM OCTOBER 1926; 200 YEARS OF SYNTHETIC FLOWS",
       "--generate-years",
       "200",
       "--period-years",
       "100",
       "--record-periods",
       "20",
       "--punch-flows",
       "--punch-statistics",
       "--combination",
       "09095500*1.00,09152500*1.00",
       "--tandem",
       "09180500=09095500,09152500,09180000",
       "--consistency",
       "09095500=09152500",
       "--pass",
       "09095500,09152500,09180000,09180500",
       "flows.csv",
       "-o",
       "deck.dat"},
      {{"flows.csv", csv}});
  ASSERT_EQ(r.status, 0) << r.err;
  // With -o the deck goes to the file, and nothing may appear on standard output.
  EXPECT_EQ(r.out, "");
  const std::string example = test::read_test_file("../examples/colorado/colorado.dat");
  const std::string written = r.folder.at("deck.dat");
  // The deck must equal the example byte for byte, column layout and titles included.
  EXPECT_EQ(written, example);
  // Both decks are run, so that the report and punched cards are compared as well as the deck's
  // text.
  const test::RunResult mine = test::run_deck(written), theirs = test::run_deck(example);
  EXPECT_EQ(mine.status, 0);
  EXPECT_EQ(mine.report, theirs.report);
  EXPECT_EQ(mine.cards, theirs.cards);
  // The completed record's 396 cards and 200 generated years of four stations, at least.
  EXPECT_GT(test::lines(mine.cards).size(), 396u + 800u);
}

// Each case is one refused set of choices over the table kSeven, whose S7 runs a year longer than
// the other stations. That extra year, 1960, is what makes the pass S1,S7 fail after a first pass
// that ends in 1959.
TEST(ToDeck, RefusedChoicesNameTheOptionAndWriteNothing) {
  // Several cases sit just past a limit. Two combinations leave 5 - 2 = 3 slots, so four stations
  // are too many. The factor 1.2345678 has nine characters for eight columns. A title of 80 is one
  // more than the 79 of columns 2-80. A record from 1950 lets projections end in 2049 at the
  // latest, so 2050 is refused. In the pass S3,S2,S4, S2 was first held in pass 1 and S3 in pass
  // 2, so S2 has to come first.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{},
       "--pass: the table has 7 stations and a pass holds at most 5: --pass names the "
       "stations of each pass"},
      {{"--pass", "S1,S2,S3,S4,S5,S6"},
       "--pass S1,S2,S3,S4,S5,S6: 6 stations; a pass holds at most 5"},
      {{"--pass", "S1,S2,S3,S4", "--combination", "S1*1,S2*1", "--combination", "S3*1"},
       "--pass S1,S2,S3,S4: 4 stations; a pass holds at most 5 (with 2 combinations, whose "
       "series take slots too, 3)"},
      {{"--pass", "S1,S1"}, "--pass S1,S1: station S1 is named twice"},
      {{"--pass", "S1,S9"}, "--pass S1,S9: no station S9 in the table"},
      // No row of the table is of a station that the pass names.
      {{"--pass", "S8"}, "--pass S8: no station S8 in the table"},
      {{"--pass", "S1,S2", "--pass", "S3,S1"},
       "--pass S3,S1: station S1 is kept from an earlier pass and must come before the stations "
       "new in the pass: the kept stations take the first slots"},
      {{"--pass", "S1,S2,S3", "--pass", "S3,S1,S4"},
       "--pass S3,S1,S4: station S1 is kept after S3, which an earlier pass held after it: the "
       "kept stations come in the order of the passes and slots that first held them"},
      {{"--pass", "S1,S2", "--pass", "S2,S3", "--pass", "S3,S2,S4"},
       "--pass S3,S2,S4: station S2 is kept after S3, which an earlier pass held after it: the "
       "kept stations come in the order of the passes and slots that first held them"},
      {{"--pass", "S1,S2", "--pass", "S1,S7"},
       "--pass S1,S7: station S7 has flows in 1960, after 1959, the last analysis year of the "
       "first pass, whose years every later pass keeps (--last-year cuts the table)"},
      {with(kPass5, {"--tandem", "S1=S2,S6"}),
       "--tandem S1=S2,S6: station S6 is in no --pass, or not in the table"},
      {{"--pass", "S1,S2", "--pass", "S1,S3", "--consistency", "S2=S3"},
       "--consistency S2=S3: station S2 is not in pass 2 (--pass S1,S3): the group's cards are "
       "read again in every pass and need its stations there"},
      {with(kPass5, {"--generate-years", "100000000"}),
       "--generate-years 100000000: must be 0-99999999"},
      {with(kPass5, {"--period-years", "101"}),
       "--period-years 101: must be 0-100 (a generation period longer than the flow table's 100 "
       "years ends the job)"},
      {with(kPass5, {"--record-periods", "-1"}), "--record-periods -1: must be 0-99999999"},
      {with(kPass5, {"--combination", "S1*1.2345678"}),
       "--combination S1*1.2345678: the factor 1.2345678 is wider than the 8 columns of its "
       "field on the ratio card"},
      {with(kPass5, {"--combination", "S1*1e3"}),
       "--combination S1*1e3: the factor 1e3 is not a decimal number without an exponent"},
      {with(kPass5, {"--combination", "S1,S2"}),
       "--combination S1,S2: \"S1\" is not ID*FACTOR (as in --combination "
       "09095500*1,09152500*0.5)"},
      {with(kPass5, {"--tandem", "S1=S2,S3,S4,S5,S6,S7"}),
       "--tandem S1=S2,S3,S4,S5,S6,S7: 6 stations; at most 5"},
      {with(kPass5, {"--title", std::string(80, 'x')}),
       "--title " + std::string(80, 'x') + ": 80 characters; a title card holds 79 (columns 2-80)"},
      {with(kPass5, {"--title", "a", "--title", "b", "--title", "c", "--title", "d"}),
       "--title given 4 times: a deck has 3 title cards"},
      {with(kPass5, {"--projections", "1"}),
       "--projections 1: needs --projection-start YYYY-MM and --projection-end YYYY, the first "
       "month and the last year of the projections"},
      {with(kPass5, {"--projection-start", "1950-13"}),
       "--projection-start 1950-13: the month must be 1-12"},
      {with(kPass5, {"--projection-end", "1960"}),
       "--projection-end: needs --projections, the number of projections"},
      {with(kPass5,
            {"--projections", "1", "--projection-start", "1949-05", "--projection-end", "1955"}),
       "--projection-start 1949-05: outside the record: a projection starts from the recorded "
       "month before it, and the record's analysis years are 1950-1959 (a year is named by the "
       "calendar year in which it opens, in month 1)"},
      {with(kPass5,
            {"--projections", "1", "--projection-start", "1960-02", "--projection-end", "1965"}),
       "--projection-start 1960-02: outside the record: a projection starts from the recorded "
       "month before it, and the record's analysis years are 1950-1959 (a year is named by the "
       "calendar year in which it opens, in month 1)"},
      {with(kPass5,
            {"--projections", "1", "--projection-start", "1955-05", "--projection-end", "2050"}),
       "--projection-end 2050: a projection ends at most 99 years after the first year of the "
       "record, 1950 (the flow table holds 100 years)"},
      {with(kPass5,
            {"--projections", "1", "--projection-start", "1955-05", "--projection-end", "1954"}),
       "--projection-end 1954: before the first year of the projections, 1955"},
      {{"--pass", "S1,S2", "--pass", "S3", "--projections", "1", "--projection-start", "1955-05",
        "--projection-end", "1958"},
       "--projections 1: projections need a job of one pass (the flow table holds only the last "
       "pass's stations when generation starts)"},
  };
  for (const Case& c : cases) {
    // Names the case in the output of a failing check, as all cases share the same lines below.
    SCOPED_TRACE(c.message);
    // The case's options are placed before the table name and -o, and -o names a file so that the
    // test can see that none was written.
    const auto r = test::run_command(
        FLOWSYNTH_CARDS_BINARY,
        with(with({"to-deck", "--opening-month", "1"}, c.args), {"table.csv", "-o", "deck.dat"}),
        {{"table.csv", kSeven}});
    // 64 is the usual exit status for a wrong command line. Errors in the table give 2 and errors
    // with the output file 3, as the next test shows.
    EXPECT_EQ(r.status, 64);
    // Just the first line of standard error is compared, so further lines may follow it. With no
    // newline at all, substr takes the whole text.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "flowsynth-cards: " + c.message);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.folder.count("deck.dat"), 0u);
  }
}

// The steps go from bad table contents (status 2) to an output that can't be written (status 3).
// In each of the first three, what was there before must be unchanged: no new deck, or the table
// as it was.
TEST(ToDeck, ErrorsOfTheTableAndOfTheFilesWriteNothing) {
  // A flow that a card would read as a missing month: an error of the CSV file, status 2.
  auto r = test::run_command(FLOWSYNTH_CARDS_BINARY,
                             {"to-deck", "--opening-month", "1", "t.csv", "-o", "deck.dat"},
                             {{"t.csv", table(1, 1950, 1951) + "S1,1952,1,-5\n"}});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 26: flow -5 at scale 1 is -5"), std::string::npos) << r.err;
  EXPECT_EQ(r.folder.count("deck.dat"), 0u);
  // More years than a deck holds: an error of the table, naming the options that choose them.
  r = test::run_command(FLOWSYNTH_CARDS_BINARY,
                        {"to-deck", "--opening-month", "1", "t.csv", "-o", "deck.dat"},
                        {{"t.csv", table(1, 1900, 2000)}});
  EXPECT_EQ(r.status, 2);
  // 1900 to 2000 counts both ends and gives 101 years, one more than a deck holds.
  EXPECT_NE(r.err.find("would make the analysis years 1900-2000, 101 years; a deck holds at most "
                       "100 (--first-year and --last-year choose them)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.folder.count("deck.dat"), 0u);
  // The deck over the table it is written from: status 3, the table untouched.
  const std::string csv = table(1, 1950, 1951);
  // The output is spelled ./t.csv and the input t.csv, so comparing the two names as text would
  // not show that they are the same file.
  r = test::run_command(FLOWSYNTH_CARDS_BINARY,
                        {"to-deck", "--opening-month", "1", "t.csv", "-o", "./t.csv"},
                        {{"t.csv", csv}});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.folder.at("t.csv"), csv);
  // A folder that cannot hold the deck.
  r = test::run_command(FLOWSYNTH_CARDS_BINARY,
                        {"to-deck", "--opening-month", "1", "t.csv", "-o", "none/deck.dat"},
                        {{"t.csv", csv}});
  // The table is the same good one as before and the folder "none" isn't among the files supplied,
  // so the output path is what fails.
  EXPECT_EQ(r.status, 3);
}

// A station with only two recorded Marches: the deck is written, with a warning that the run
// deletes the station, which it then does.
TEST(ToDeck, AStationTheRunWillDeleteIsSaidBeforehand) {
  // Five years give five Marches; emptying 1952, 1953 and 1954 leaves the two of 1950 and 1951,
  // one fewer than the three a station needs.
  std::string csv = table(2, 1950, 1954);
  for (int y = 1952; y <= 1954; ++y) {
    // The comma after the 3 ends the month column, so the text can match only the March row of
    // that year.
    const std::string row = "S2," + std::to_string(y) + ",3,";
    const std::size_t at = csv.find(row);
    ASSERT_NE(at, std::string::npos);
    // Removes the characters between the last comma and the end of the line. The row itself stays,
    // with an empty flow.
    csv.replace(at + row.size(), csv.find('\n', at) - at - row.size(), "");
  }
  const Deck d = to_deck(csv, {});
  // The shortage is a warning and not an error: the command still succeeds and writes the deck.
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_NE(d.err.find("flowsynth-cards: warning: station S2 (card station 2) has 2 recorded "
                       "flows in March; flowsynth deletes a station with fewer than 3 in a "
                       "month of the year, for insufficient data\n"),
            std::string::npos)
      << d.err;
  // S1 has all five Marches and must not be warned about.
  EXPECT_EQ(d.err.find("station S1 (card"), std::string::npos);
  const test::RunResult run = test::run_deck(d.deck);
  // The run has to bear out the warning, so the limit that to-deck applies agrees with the program
  // that reads the deck.
  EXPECT_NE(run.report.find("DELETED, INSUFFICIENT DATA"), std::string::npos);
}

TEST(ToDeck, DefaultsAreAnAnalysisOfEveryStationInOnePass) {
  const Deck d = to_deck(table(2, 1950, 1954), {});
  ASSERT_EQ(d.status, 0) << d.err;
  // Takes the text before the first job control card, found by its year, and keeps the newline.
  // These are the three title cards: the default title lists the card number given to each
  // station, and the two unused cards hold a single space.
  EXPECT_EQ(d.deck.substr(0, d.deck.find("\n    1950") + 1),
            "AFLOWS OF table.csv: 1 S1 2 S2\n \n \n");
  const std::vector<std::string> cards = test::lines(d.deck);
  // Numbers stand right-aligned in columns of eight, so a shifted field fails this comparison even
  // if its value is right.
  EXPECT_EQ(cards[3],
            "    1950       1       1       0       0       0       1       0       0       0");
  EXPECT_EQ(cards[4], "       0       0       0       0       0       0       0       0");
  // Three title cards, two job control cards, ten flow cards for two stations of five years, the
  // end card, and five cards after it.
  EXPECT_EQ(cards.size(), 3 + 2 + 10 + 1 + 5u);
  const test::RunResult run = test::run_deck(d.deck);
  EXPECT_EQ(run.status, 0) << run.notes;
  // No punch option was given, so the run must punch nothing.
  EXPECT_EQ(run.cards, "");
}

// Two passes: the second keeps S1 and S2 and adds S6; the pass card names the kept station, the
// group cards come again in the second pass, and the run generates both passes.
TEST(ToDeck, PassesKeepTheirStationsAndRepeatTheGroupCards) {
  // S5 and S7 are in neither pass and get no cards. Leaving out S7 also keeps its year 1960 out of
  // the deck.
  const Deck d = to_deck(kSeven, {"--pass", "S1,S2,S3,S4", "--pass", "S1,S2,S6", "--combination",
                                  "S1*1,S2*0.5", "--generate-years", "3", "--punch-flows"});
  ASSERT_EQ(d.status, 0) << d.err;
  const std::vector<std::string> cards = test::lines(d.deck);
  // Title 3, job control 2, combination 2, 4 x 10 flow cards and the end card, the pass card.
  ASSERT_GT(cards.size(), 48u);
  EXPECT_EQ(cards[4], "       1       0       0       0       0       0       0       0");
  // The combination has two stations, cards 1 and 2; the next card holds their factors, 1 and 0.5,
  // in the same columns as the station numbers.
  EXPECT_EQ(cards[5], "       2       1       2");
  EXPECT_EQ(cards[6], "     0.0       1     0.5");
  // Index 48 follows from 3 + 2 + 2 + 40 + 1 cards before it. The pass keeps two stations, 1 and
  // 2, so this card happens to read the same as the combination card.
  EXPECT_EQ(cards[48], "       2       1       2");
  // The two group cards come again right after the pass card, at 49 and 50, which puts the new
  // station's first flow card at 51.
  EXPECT_EQ(cards[49], cards[5]);
  // Station 5 in columns 1-4 and year 1950 in 5-8. S6 is card station 5 because numbers go to the
  // stations used, in order: S1 to S4 took 1 to 4.
  EXPECT_EQ(cards[51].substr(0, 8), "   51950");
  const test::RunResult run = test::run_deck(d.deck);
  EXPECT_EQ(run.status, 0) << run.notes;
  EXPECT_NE(run.report.find("0PASS  2"), std::string::npos);
  // The completed record of 4 and of 1 new station, 10 years each, then 3 generated years of
  // the 5 stations.
  EXPECT_EQ(test::lines(run.cards).size(), 40 + 10 + 3 * 5u);
}

}  // namespace
}  // namespace flowsynth::csvcards
