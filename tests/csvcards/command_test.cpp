// The command line of flowsynth-cards.
#include "csvcards/command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace flowsynth::csvcards {
namespace {

// A private directory for the files of one test, removed at its end.
class CsvCommand : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/flowsynth-cards-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string file(const std::string& name, const std::string& content) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  struct Result {
    int status;
    std::string out, err;
  };
  static Result run(const std::vector<std::string>& args) {
    Result r;
    r.status = run_cards_command(args, &r.out, &r.err);
    return r;
  }

  std::filesystem::path dir_;
};

TEST_F(CsvCommand, BadCommandLinesAreOneLineAndStatus1) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "no command: to-cards or to-csv (flowsynth-cards --help shows the usage)"},
      {{"convert", "a.csv"},
       "\"convert\" is not a command: to-cards or to-csv (flowsynth-cards --help shows the usage)"},
      {{"to-cards", "a.csv"},
       "to-cards needs --opening-month, the calendar month (1-12) that opens the analysis year"},
      {{"to-cards", "--opening-month", "13", "a.csv"},
       "--opening-month 13: the month must be 1-12"},
      {{"to-cards", "--opening-month=oct", "a.csv"}, "--opening-month oct: not a whole number"},
      {{"to-cards", "--opening-month"}, "--opening-month: needs a value"},
      {{"to-cards", "--opening-month", "10", "--opening-month", "1", "a.csv"},
       "--opening-month: given twice"},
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
       "--negative-as-missing=yes: the option takes no value"},
      {{"to-csv", "--opening-month", "10", "--scale", "0.001", "a.crd"},
       "--scale: an option of to-cards, not of to-csv"},
      {{"to-csv", "--opening-month", "10", "--output", "x", "a.crd"},
       "--output: not an option (flowsynth-cards --help shows the usage)"},
      {{"to-csv", "--opening-month", "10"}, "to-csv needs the name of the file to convert"},
      {{"to-csv", "--opening-month", "10", "a.crd", "b.crd"},
       "one file at a time: \"a.crd\" and \"b.crd\" given"},
  };
  for (const Case& k : cases) {
    Result r = run(k.args);
    EXPECT_EQ(r.status, kExitUsage) << k.err;
    EXPECT_EQ(r.out, "") << k.err;
    EXPECT_EQ(r.err, "flowsynth-cards: " + k.err + "\n");
  }
}

TEST_F(CsvCommand, HelpPrintsTheUsage) {
  for (auto args : {std::vector<std::string>{"--help"}, {"to-cards", "-h"}}) {
    Result r = run(args);
    EXPECT_EQ(r.status, kExitDone);
    EXPECT_EQ(r.out, kUsage);
    EXPECT_EQ(r.out.rfind("usage: flowsynth-cards to-cards", 0), 0u);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(CsvCommand, ConvertsTheNamedFileToStandardOutput) {
  std::string csv = file("basin.csv", "station_id,year,month,flow\n09072500,1950,10,76000\n");
  Result r = run(
      {"to-cards", "--opening-month", "10", "--scale", "0.001", "--station", "09072500=101", csv});
  EXPECT_EQ(r.status, kExitDone);
  EXPECT_EQ(r.out,
            " 1011950    76    -1    -1    -1    -1    -1    -1    -1    -1    -1    -1    -1\n"
            "   0\n");
  EXPECT_EQ(r.err,
            "flowsynth-cards: station 09072500 is card station 101 (given)\n"
            "flowsynth-cards: analysis years 1950-1950 (1 year), opening in month 10: 1 flow "
            "card and the end card\n");

  std::string crd = file("basin.crd", r.out);
  Result back = run({"to-csv", "--opening-month=10", "--station=09072500=101", "--", crd});
  EXPECT_EQ(back.status, kExitDone);
  EXPECT_EQ(
      back.out.rfind("station_id,year,month,flow\n09072500,1950,10,76\n09072500,1950,11,\n", 0),
      0u);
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
  const char* argv[] = {"flowsynth-cards", "to-cards", "--opening-month", "1", csv.c_str()};
  EXPECT_EQ(cards_main(5, argv, out, err), kExitDone);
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

}  // namespace
}  // namespace flowsynth::csvcards
