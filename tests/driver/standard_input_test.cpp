// flowsynth's deck from standard input ("-"), and file names longer than a console answer.
#include <gtest/gtest.h>

#include <sstream>

#include "support.h"

namespace flowsynth {
namespace {

// Two stations, five years: a deck that to-deck writes and that generates and punches.
std::string table() {
  std::ostringstream t;
  t << "station_id,year,month,flow\n";
  // The fixed seed makes each call return the same table, so the piped and the filed run start
  // from identical input. Unsigned arithmetic wraps, so the recurrence has no overflow problem.
  unsigned x = 99;
  for (int s = 1; s <= 2; ++s)
    for (int y = 1950; y <= 1959; ++y)
      for (int m = 1; m <= 12; ++m) {
        x = x * 1103515245u + 12345u;
        // The remainder is 0 to 69, so flows lie in 55 to 124 for month 1 and 220 to 289 for month
        // 12: positive, seasonal and irregular.
        t << 100 + s << ',' << y << ',' << m << ',' << 40 + 15 * m + (x >> 16) % 70 << '\n';
      }
  return t.str();
}

// No output is named here: each command line appends its own, a pipe or `-o deck.dat`.
const std::string kToDeck = std::string(FLOWSYNTH_CARDS_BINARY) +
                            " to-deck --opening-month 1 --generate-years 5 --punch-flows t.csv";

// The report without its processing stamp, which differs from run to run.
std::string without_stamp(const std::string& report) {
  std::string out;
  // The placeholder keeps the line count, so a missing or extra page heading still shows as a
  // difference.
  for (const std::string& line : test::lines(report))
    out += (line.find("Processing :") == std::string::npos ? line : "(page heading)") + "\n";
  return out;
}

TEST(StandardInput, DeckFromAPipeRunsAsFromItsFile) {
  const std::string flowsynth = FLOWSYNTH_BINARY;
  const auto piped = test::run_command(
      "/bin/sh", {"-c", kToDeck + " 2>/dev/null | " + flowsynth + " - -o r.rpt -c r.crd"},
      {{"t.csv", table()}});
  // A pipeline's status is that of its last command, flowsynth; a failure of to-deck shows only
  // through what flowsynth makes of its input.
  ASSERT_EQ(piped.status, 0) << piped.err;
  const auto filed = test::run_command(
      "/bin/sh",
      {"-c", kToDeck + " -o deck.dat 2>/dev/null && " + flowsynth + " deck.dat f.rpt f.crd"},
      {{"t.csv", table()}});
  ASSERT_EQ(filed.status, 0) << filed.err;
  EXPECT_EQ(piped.folder.at("r.crd"), filed.folder.at("f.crd"));
  // Two stations over the table's ten years give 20 cards, and over the five generated years 10
  // more.
  EXPECT_EQ(test::lines(piped.folder.at("r.crd")).size(), 20u + 10u);
  EXPECT_EQ(without_stamp(piped.folder.at("r.rpt")), without_stamp(filed.folder.at("f.rpt")));
  EXPECT_EQ(piped.out, "");
}

TEST(StandardInput, AnOutputThatIsTheRedirectedDeckIsRefused) {
  const std::string deck = test::deck(
      {"AEND", " ", " ",
       "    1950       1       0       0       0       0       0       0       0       0",
       "       0       0       0       0       0       0       0       0"});
  // The names "-" and "deck.dat" differ, so comparing names could not reveal the clash.
  const auto r = test::run_command(
      "/bin/sh", {"-c", std::string(FLOWSYNTH_BINARY) + " - -o deck.dat < deck.dat"},
      {{"deck.dat", deck}});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("unit 3 (deck.dat) and unit 1 (standard input) are the same file"),
            std::string::npos)
      << r.err;
  // The refusal must come before the output is opened for writing, which would empty the deck.
  EXPECT_EQ(r.folder.at("deck.dat"), deck);
}

TEST(StandardInput, ADeckNamedByAPathOf200CharactersRuns) {
  // 191 characters plus the 9 of "/deck.dat" make 200, while each path component stays under the
  // usual limit of 255.
  const std::string folder(191, 'd');
  const std::string path = folder + "/deck.dat";  // 200 characters
  ASSERT_EQ(path.size(), 200u);
  const std::string report(150, 'r');
  const std::string deck = test::read_test_file("decks/golden_three_gauges.dat");
  ASSERT_FALSE(deck.empty());
  const auto r = test::run_command(FLOWSYNTH_BINARY, {path, report, "-c", "c.crd"},
                                   {{folder + "/", ""}, {path, deck}});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string golden = test::read_test_file("golden/golden_three_gauges.crd");
  EXPECT_EQ(r.folder.at("c.crd"), golden);
  // Looking up the full 150-character name also fails if the report was written under a shortened
  // one.
  EXPECT_EQ(without_stamp(r.folder.at(report)),
            without_stamp(test::read_test_file("golden/golden_three_gauges.rpt")));
}

}  // namespace
}  // namespace flowsynth
