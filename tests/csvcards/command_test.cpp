// The command line of flowsynth-cards.
#include "csvcards/command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support.h"

namespace flowsynth::csvcards {
namespace {

// A private directory for the files of one test, removed at its end.
class CsvCommand : public testing::Test {
 protected:
  // mkdtemp writes the unique name over the six X's, so the template has to be a writable array
  // and not a pointer to a literal. The assertion is fatal: when no directory can be made, the
  // test body is skipped and no test writes its files elsewhere.
  void SetUp() override {
    char tmpl[] = "/tmp/flowsynth-cards-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // Removes the directory with everything in it, including files the command itself wrote there.
  // It runs after a failed assertion too, so a test needs no clean-up of its own.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Binary mode keeps the bytes as given. The stream is a temporary, destroyed at the end of its
  // statement, so the content is flushed and the file closed before the path is handed to a
  // command. A name used twice in one test overwrites the first file.
  std::string file(const std::string& name, const std::string& content) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  struct Result {
    int status;
    std::string out, err;
  };
  // Runs the command inside the test process, with both outputs kept in memory. The arguments
  // start at the command word; the program name is left out, unlike the argv that cards_main
  // takes.
  static Result run(const std::vector<std::string>& args) {
    Result r;
    MemoryOut out(0, "standard output");
    r.status = run_cards_command(args, out, &r.err);
    r.out = out.text();
    return r;
  }

  std::filesystem::path dir_;
};

// No test creates a.csv or a.crd here, so a usage status also shows that the command line is
// checked before any file is opened; a file that cannot be read gives kExitFile instead.
TEST_F(CsvCommand, BadCommandLinesAreOneLineAndStatus64) {
  // Only some messages end with this pointer to the help. Those that already explain the value at
  // fault stand without it, so each case says for itself whether it is there.
  const std::string see = " (flowsynth-cards --help shows the usage)";
  struct Case {
    std::vector<std::string> args;
    // The message without the program name in front and the line end behind; the loop below adds
    // both.
    std::string err;
  } cases[] = {
      {{}, "no command: to-cards, to-deck, describe or to-csv" + see},
      {{"convert", "a.csv"},
       "\"convert\" is not a command: to-cards, to-deck, describe or to-csv (flowsynth-cards --help shows the usage)"},
      {{"to-cards", "a.csv"},
       "to-cards needs --opening-month, the calendar month (1-12) that opens the analysis year"},
      {{"to-cards", "--opening-month", "13", "a.csv"},
       "--opening-month 13: the month must be 1-12"},
      {{"to-cards", "--opening-month=oct", "a.csv"}, "--opening-month oct: not a whole number"},
      {{"to-cards", "--opening-month"}, "--opening-month: 1 required TEXT missing" + see},
      {{"to-cards", "--opening-month", "10", "--opening-month", "1", "a.csv"},
       "--opening-month: At Most 1 required but received 2" + see},
      {{"to-cards", "--opening-month", "10", "--scale", "0", "a.csv"},
       "--scale 0: the scale must be a positive number"},
      {{"to-cards", "--opening-month", "10", "--scale", "-0.001", "a.csv"},
       "--scale -0.001: the scale must be a positive number"},
      {{"to-cards", "--opening-month", "10", "--scale", "1/1000", "a.csv"},
       "--scale 1/1000: the scale is not a number"},
      {{"to-cards", "--opening-month", "10", "--station", "09072500", "a.csv"},
       "--station 09072500: expected ID=NUMBER, as in --station 09072500=101"},
      {{"to-cards", "--opening-month", "10", "--station", "=101", "a.csv"},
       "--station =101: expected ID=NUMBER, as in --station 09072500=101"},
      {{"to-cards", "--opening-month", "10", "--station", "09072500=1000", "a.csv"},
       "--station 09072500=1000: the station number must be 1-999"},
      {{"to-cards", "--opening-month", "10", "--station", "A=1", "--station", "A=2", "a.csv"},
       "--station A=2: station A already has a number"},
      {{"to-cards", "--opening-month", "10", "--station", "A=1", "--station", "B=1", "a.csv"},
       "--station B=1: number 1 is already station A"},
      {{"to-cards", "--opening-month", "10", "--first-year", "2000", "--last-year", "1990",
        "a.csv"},
       "--first-year 2000 is after --last-year 1990"},
      {{"to-cards", "--opening-month", "10", "--negative-as-missing=yes", "a.csv"},
       "negative-as-missing was given a disallowed flag override" + see},
      {{"to-cards", "--opening-month", "10", "--delimiter", ";;", "a.csv"},
       "--delimiter ;;: the delimiter is one character other than a quote or a blank: , ; | "
       "or tab"},
      {{"to-cards", "--opening-month", "10", "--delimiter", "\"", "a.csv"},
       "--delimiter \": the delimiter is one character other than a quote or a blank: , ; | "
       "or tab"},
      {{"to-cards", "--opening-month", "10", "--columns", "station", "a.csv"},
       "--columns station: \"station\" is not KEY=NAME (as in --columns "
       "station=site_no,flow=value)"},
      {{"to-cards", "--opening-month", "10", "--columns", "site=site_no", "a.csv"},
       "--columns site=site_no: \"site\" is not a column: station, year, month or flow (as in "
       "--columns station=site_no,flow=value)"},
      {{"to-cards", "--opening-month", "10", "--columns", "flow=q,flow=v", "a.csv"},
       "--columns flow=q,flow=v: the flow column is named twice"},
      {{"to-csv", "--opening-month", "10", "--first-year", "1950", "a.crd"},
       "The following argument was not expected: --first-year" + see},
      {{"to-csv", "--opening-month", "10", "--output", "x", "a.crd"},
       "The following argument was not expected: --output" + see},
      {{"to-csv", "--opening-month", "10"}, "to-csv needs the name of the file to convert"},
      {{"to-csv", "a.crd"},
       "to-csv needs --opening-month, the calendar month (1-12) that opens the analysis year, "
       "or --deck, the deck of the run"},
      {{"to-csv", "--deck", "a.dat", "--opening-month", "10", "a.crd"},
       "--opening-month: to-csv --deck takes the opening month of each job from the deck"},
      {{"to-csv", "--opening-month", "10", "--statistics", "s.csv", "a.crd"},
       "--statistics needs --deck: the deck tells which statistic each card holds"},
      {{"to-csv", "--deck", "a.dat", "--scale", "-1", "a.crd"},
       "--scale -1: the scale must be a positive number"},
      {{"to-csv", "--opening-month", "10", "a.crd", "b.crd"},
       "one file at a time: \"a.crd\" and \"b.crd\" given"},
  };
  // The expectations are not fatal, so one wrong message does not hide the cases after it. The
  // expected text serves as the label because the cases have no names.
  for (const Case& k : cases) {
    Result r = run(k.args);
    EXPECT_EQ(r.status, kExitUsage) << k.err;
    EXPECT_EQ(r.out, "") << k.err;
    // The whole text is compared, which also proves that there is one line only and that a command
    // line with several faults reports just the one listed.
    EXPECT_EQ(r.err, "flowsynth-cards: " + k.err + "\n");
  }
}

TEST_F(CsvCommand, HelpPrintsTheUsageAndVersionTheVersion) {
  // The type written on the first list is what the element type is deduced from; the bare braced
  // lists after it then convert to it. The last two cases lack --opening-month and a file name, so
  // help has to win over the checks for required arguments.
  for (auto args : {std::vector<std::string>{"--help"}, {"to-cards", "-h"}, {"to-csv", "--help"}}) {
    Result r = run(args);
    EXPECT_EQ(r.status, kExitDone);
    EXPECT_EQ(r.out, kUsage);
    // Searching backwards from position 0 can match only at position 0, so this tests for a
    // prefix. The same idiom is used below wherever only the start of a text is fixed.
    EXPECT_EQ(r.out.rfind("usage: flowsynth-cards to-cards", 0), 0u);
    EXPECT_EQ(r.err, "");
  }
  // The newline in the pattern ties the status to the start of a line in the usage text.
  EXPECT_NE(std::string(kUsage).find("\n  64  a bad command line"), std::string::npos);
  Result v = run({"--version"});
  EXPECT_EQ(v.status, kExitDone);
  EXPECT_EQ(v.out, std::string("flowsynth-cards ") + FLOWSYNTH_VERSION + "\n");
  // The line before follows the constant whatever it holds; this one fixes its value, so a change
  // of version has to be made here as well.
  EXPECT_EQ(std::string(FLOWSYNTH_VERSION), "1.0.0");
}

TEST_F(CsvCommand, ConvertsTheNamedFileToStandardOutput) {
  std::string csv = file("basin.csv", "station_id,year,month,flow\n09072500,1950,10,76000\n");
  // At scale 0.001 the 76000 of the table becomes 76 on the card. The single row is October, which
  // opens the year, so it fills the first field and the other eleven are punched -1.
  Result r = run(
      {"to-cards", "--opening-month", "10", "--scale", "0.001", "--station", "09072500=101", csv});
  EXPECT_EQ(r.status, kExitDone);
  EXPECT_EQ(r.out,
            " 1011950    76    -1    -1    -1    -1    -1    -1    -1    -1    -1    -1    -1\n"
            "   0\n");
  // Notes and warnings go to the error stream of a run that succeeds, so a caller has to judge by
  // the status and not by an empty error text.
  EXPECT_EQ(r.err,
            "flowsynth-cards: station 09072500 is card station 101 (given)\n"
            "flowsynth-cards: analysis years 1950-1950 (1 year), opening in month 10: 1 flow "
            "card and the end card\n"
            "flowsynth-cards: warning: the only analysis year, 1950, has no flow at any station "
            "in 11 of its 12 months (1950-11 to 1951-09): flowsynth would fill them by "
            "reconstitution at every station\n");

  // The cards go back in without --scale, so the flow returns as 76 and not as 76000, and each -1
  // becomes an empty field. This call also covers the --name=value spelling and the "--" that ends
  // the options.
  std::string crd = file("basin.crd", r.out);
  Result back = run({"to-csv", "--opening-month=10", "--station=09072500=101", "--", crd});
  EXPECT_EQ(back.status, kExitDone);
  EXPECT_EQ(
      back.out.rfind("station_id,year,month,flow\n09072500,1950,10,76\n09072500,1950,11,\n", 0),
      0u);
}

TEST_F(CsvCommand, DelimiterAndColumnsReadATableOfAnotherProgram) {
  std::string csv = file("basin.csv", "site\tyr\tmonth\tflow\n101\t1950\t10\tNA\n101\t1950\t11\t7\n");
  // The word, the two characters backslash and t, and a real tab character must all select the
  // same delimiter.
  for (const char* tab : {"tab", "\\t", "\t"}) {
    // The blank after the comma in the --columns list is deliberate input: it must not become part
    // of the key. Month and flow are not listed and keep their usual names.
    Result r = run({"to-cards", "--opening-month", "10", "--delimiter", tab, "--columns",
                    "station=site, year=yr", csv});
    EXPECT_EQ(r.status, kExitDone) << r.err;
    // Twenty characters are one blank, three of station, four of year and two flow fields of six:
    // NA read as a missing month, then 7.
    EXPECT_EQ(r.out.substr(0, 20), " 1011950    -1     7") << tab;
  }
}

TEST_F(CsvCommand, ErrorsInTheFileWriteNothingAndGiveStatus2) {
  std::string csv = file("basin.csv", "station_id,year,month,flow\nA,1950,13,5\n");
  Result r = run({"to-cards", "--opening-month", "10", csv});
  EXPECT_EQ(r.status, kExitData);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "flowsynth-cards: " + csv + ", line 2: month 13 is outside 1-12\n");
}

TEST_F(CsvCommand, AFileThatCannotBeReadGivesStatus3) {
  std::string missing = (dir_ / "nosuch.csv").string();
  Result r = run({"to-cards", "--opening-month", "10", missing});
  EXPECT_EQ(r.status, kExitFile);
  EXPECT_EQ(r.err,
            "flowsynth-cards: " + missing + ": cannot open the file: No such file or directory\n");
  // A directory can be opened for reading and fails only at the read, hence "cannot read" here
  // against "cannot open" above, with the same status for both.
  Result d = run({"to-csv", "--opening-month", "10", dir_.string()});
  EXPECT_EQ(d.status, kExitFile);
  EXPECT_EQ(d.err,
            "flowsynth-cards: " + dir_.string() + ": cannot read the file: Is a directory\n");
}

TEST_F(CsvCommand, MainWritesToTheStreams) {
  std::string csv = file("basin.csv", "station_id,year,month,flow\n5,1950,1,7\n");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  // The count of five includes the program name. The array has no closing null pointer, unlike the
  // argv of a real main, so cards_main has to go by the count.
  const char* argv[] = {"flowsynth-cards", "to-cards", "--opening-month", "1", csv.c_str()};
  EXPECT_EQ(cards_main(5, argv, out, err), kExitDone);
  // The rewind is required between writing and reading the same stream. The character stays an int
  // so that EOF differs from every byte value. Closing deletes the temporary file, so each stream
  // can be read only once.
  auto text = [](std::FILE* f) {
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
    std::fclose(f);
    return s;
  };
  EXPECT_EQ(text(out),
            "   51950     7    -1    -1    -1    -1    -1    -1    -1    -1    -1    -1    -1\n"
            "   0\n");
  EXPECT_EQ(text(err).rfind("flowsynth-cards: station 5 is card station 5 (its own number)\n", 0),
            0u);
}

// to-csv --deck on the example's deck and its card file: every row labelled, the statistics in
// a table of their own, and nothing at all written for a card file that is not the run's.
TEST_F(CsvCommand, ToCsvWithTheDeckWritesTheLabelledTables) {
  const std::string deck =
      file("colorado.dat", test::read_test_file("../examples/colorado/colorado.dat"));
  // The expected card file of the example's run, read once and kept in memory so that the end of
  // the test can compare the file on disk with it.
  const std::string golden = test::read_test_file("golden/colorado.crd");
  const std::string cards = file("colorado.crd", golden);
  const std::string stats = (dir_ / "stats.csv").string();
  // --scale names the factor the cards were made with, so the flows are divided by it: 134 on a
  // card comes out as 134000. Only station 102 is given a name; 104 and 105 appear below under
  // their numbers.
  Result r = run({"to-csv", "--deck", deck, "--scale", "0.001", "--station", "Cameo=102",
                  "--statistics", stats, cards});
  ASSERT_EQ(r.status, kExitDone) << r.err;
  const std::vector<std::string> rows = test::lines(r.out);
  ASSERT_EQ(rows.size(), 1 + 1196u * 12u);  // 1,234 cards less the 38 of statistics
  EXPECT_EQ(rows[0], "job,pass,station_id,kind,period,year,month,flow");
  EXPECT_EQ(rows[1], "1,1,Cameo,recorded,,1921,10,134000");
  EXPECT_EQ(rows[4], "1,1,Cameo,recorded,,1922,1,101000");  // after December, the next year
  // The completed records come station by station, 99 years of 12 months each. Two stations fill 2
  // * 99 * 12 = 2376 rows after the header, so row 2377 opens the third station, 104.
  EXPECT_EQ(rows[1 + 2 * 99 * 12], "1,1,104,reconstituted,,1921,10,21000");
  // Four stations of completed records take 4752 rows, so the generated flows start at row 4753.
  // Their years count from 1 and are not calendar years.
  EXPECT_EQ(rows[1 + 4 * 99 * 12], "1,1,Cameo,generated,1,1,10,97000");
  EXPECT_EQ(rows.back(), "1,1,105,generated,2,200,9,236000");
  // The helper is given paths relative to the test directory throughout, so the absolute path in
  // the temporary directory is turned into a relative one first.
  const std::vector<std::string> st = test::lines(test::read_test_file(
      std::filesystem::relative(stats, FLOWSYNTH_TEST_DIR).string()));
  ASSERT_EQ(st.size(), 1 + 38u * 12u);
  EXPECT_EQ(st[0], "job,pass,station_id,statistic,other_station_id,month,value");
  // Only the labels are compared, not the value. An increment belongs to one station, so its
  // other_station_id is empty in the last row.
  EXPECT_EQ(st[1].rfind("1,1,Cameo,lag_one_correlation,Cameo,10,", 0), 0u) << st[1];
  EXPECT_EQ(st.back().rfind("1,1,105,increment,,9,", 0), 0u) << st.back();
  EXPECT_EQ(r.err,
            "flowsynth-cards: " + cards + ": 1,234 cards of the run of " + deck +
                ": 396 of completed records, 38 of statistics, 800 of generated flows\n");

  // The same card file with a card left out: an error naming it, and nothing written, not
  // even the statistics file.
  std::filesystem::remove(stats);
  std::string short_of_one = golden;
  short_of_one.erase(0, short_of_one.find('\n') + 1);
  Result bad = run({"to-csv", "--deck", deck, "--statistics", stats,
                    file("other.crd", short_of_one)});
  EXPECT_EQ(bad.status, kExitData);
  EXPECT_EQ(bad.out, "");
  // The table written by the first run was deleted above, so finding none here shows that the
  // refused run did not create one.
  EXPECT_FALSE(std::filesystem::exists(stats));
  EXPECT_EQ(bad.err, "flowsynth-cards: " + (dir_ / "other.crd").string() +
                         ", line 1: a flow card of station 102, year 1922, where the run of " +
                         deck +
                         " punches the flows of station 102, year 1921 (job 1, pass 1: "
                         "completed record)\n");

  // The statistics table never takes the place of an input.
  Result same = run({"to-csv", "--deck", deck, "--statistics", cards, cards});
  // The clash of names counts as a file error, not a usage error, although the arguments alone
  // show it.
  EXPECT_EQ(same.status, kExitFile);
  EXPECT_EQ(same.out, "");
  EXPECT_EQ(same.err, "flowsynth-cards: --statistics " + cards + " is the card file being read: "
                      "the statistics table would overwrite it; nothing was written\n");
  // The message alone would not prove that the input survived, so the card file is read again and
  // compared byte for byte.
  EXPECT_EQ(test::read_test_file(std::filesystem::relative(cards, FLOWSYNTH_TEST_DIR).string()),
            golden);
}

}  // namespace
}  // namespace flowsynth::csvcards
