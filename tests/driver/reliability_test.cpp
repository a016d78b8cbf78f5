// Hostile decks and failing files: what a run does with output it cannot write, a deck that is
// not a deck, and cards whose counts go beyond the tables. Each case states the exact report
// line, diagnostic and exit status the user sees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/run.h"
#include "support.h"

namespace flowsynth {
namespace {

using test::deck;
using test::lines;
using test::run_deck;

using Cards = std::vector<std::string>;

// Job-control cards with the eighteen values in card order (missing ones are 0).
Cards job_control(std::vector<int> v) {
  v.resize(18, 0);
  char c1[96], c2[96];
  std::snprintf(c1, sizeof c1, " %7d%8d%8d%8d%8d%8d%8d%8d%8d%8d", v[0], v[1], v[2], v[3], v[4],
                v[5], v[6], v[7], v[8], v[9]);
  std::snprintf(c2, sizeof c2, " %7d%8d%8d%8d%8d%8d%8d%8d", v[10], v[11], v[12], v[13], v[14],
                v[15], v[16], v[17]);
  return {c1, c2};
}

Cards title(const std::string& text) { return {"A" + text, " SECOND TITLE", " THIRD TITLE"}; }

Cards operator+(Cards a, const Cards& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The job that ends the run: neither analysis nor generation.
const Cards kEnding = title("ENDING JOB") + job_control({1950, 1, 0, 0, 0});

// A flow card of station `sta` for `year` with twelve modest flows.
std::string flow_card(int sta, int year) {
  char c[96];
  std::snprintf(c, sizeof c, " %3d%4d", sta, year);
  std::string s = c;
  for (int m = 1; m <= 12; ++m) {
    std::snprintf(c, sizeof c, "%6d", 10 + m + year % 7);
    s += c;
  }
  return s;
}

std::string pad80(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// ---- Counts beyond their tables: DIMENSION EXCEEDED, the job abandoned, the run going on ----

struct CountCase {
  const char* name;
  Cards job;             // the offending job; the ending job follows it
  const char* message;   // the report line after the empty line
  const char* note;      // the line on standard error
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CountBeyondTable : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountBeyondTable, AbandonsTheJobWithDimensionExceeded) {
  const CountCase& c = GetParam();
  auto r = run_deck(deck(c.job + kEnding));
  EXPECT_EQ(r.status, kExitJobsCut) << r.diagnostic;
  auto L = lines(r.report);
  // Page heading (2 lines), three title lines, the job-control echo (3 lines), then the message:
  // nothing of the offending card is echoed.
  ASSERT_GE(L.size(), 11u) << r.report;
  EXPECT_EQ(L[8], "");
  EXPECT_EQ(L[9], c.message);
  EXPECT_EQ(L[10], "\f");  // the ending job's page
  EXPECT_EQ(r.notes, c.note);
  EXPECT_EQ(r.cards, "");
}

const Cards kFlowJob = title("FLOWS") + job_control({1950, 1, 1, 0, 0});

INSTANTIATE_TEST_SUITE_P(
    Reliability, CountBeyondTable,
    ::testing::Values(
        CountCase{"ThreeCombinations",
                  title("T") + job_control({1950, 1, 1, 0, 0, 0, 0, 0, 0, 0, 3}),
                  " DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  3     IPASS  1",
                  "flowsynth: unit 1 (deck), card 5: NCOMB asks for 3 combinations; at most 2 fit; "
                  "job 1 abandoned\n"},
        CountCase{"SixTandemGroups",
                  title("T") + job_control({1950, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 6}),
                  " DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  0     IPASS  1",
                  "flowsynth: unit 1 (deck), card 5: NTNDM asks for 6 tandem groups; at most 5 "
                  "fit; job 1 abandoned\n"},
        CountCase{"SixConsistencyTests",
                  title("T") + job_control({1950, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6}),
                  " DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  0     IPASS  1",
                  "flowsynth: unit 1 (deck), card 5: NCSTY asks for 6 consistency tests; at most 5 "
                  "fit; job 1 abandoned\n"},
        CountCase{"CombinationOfSixStations",
                  title("T") + job_control({1950, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1}) +
                      Cards{"       6     101     102     103     104     105     106"},
                  " DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  1     IPASS  1",
                  "flowsynth: unit 1 (deck), card 6: combination 1 has 6 stations; at most 5 fit; "
                  "job 1 abandoned\n"},
        CountCase{"TandemGroupOfSixUpstreamStations",
                  title("T") + job_control({1950, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}) +
                      Cards{"     107       6     101     102     103     104     105     106"},
                  " DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  0     IPASS  1",
                  "flowsynth: unit 1 (deck), card 6: tandem group 1 has 6 upstream stations; at "
                  "most 5 fit; job 1 abandoned\n"},
        CountCase{"SixStationsOfStatistics",
                  title("T") + job_control({1950, 1, 0, 0, 5, 0, 0, 0, 0, 6}),
                  " DIMENSION EXCEEDED     NYRS   0     NSTA  6     NCOMB  0     IPASS  1",
                  "flowsynth: unit 1 (deck), card 4: NSTA asks for 6 stations of statistics; at "
                  "most 5 fit; job 1 abandoned\n"},
        // Station 101's card of 1952 mistyped as 109: the five stations taken show it.
        CountCase{"SixthStationOnTheFlowCards",
                  kFlowJob + Cards{flow_card(101, 1950), flow_card(101, 1951),
                                   flow_card(109, 1952), flow_card(101, 1953),
                                   flow_card(102, 1950), flow_card(103, 1950),
                                   flow_card(104, 1950), flow_card(105, 1950), ""},
                  " DIMENSION EXCEEDED     NYRS   4     NSTA  6     NCOMB  0     IPASS  1",
                  "flowsynth: unit 1 (deck), card 13: station 105 would be a sixth station; at "
                  "most 5 fit; the stations taken are 101 (from card 6: 3 cards), 109 (card 8: "
                  "1 card), 102 (card 10: 1 card), 103 (card 11: 1 card), 104 (card 12: 1 "
                  "card); job 1 abandoned\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Decks that are not what they should be ----

const std::string kHeadingLine =
    " Kestelmark Basin Water Service, Norva, Processing :  5-MAR-2001 09:07:03.04" +
    std::string(32, ' ') + "/TALOM/ORVANE/";

// The report of the ending job alone, with the given three title lines.
std::string ending_report(const std::string& t1, const std::string& t2, const std::string& t3) {
  return "\f\n" + kHeadingLine + "\n" + pad80(t1) + "\n" + pad80(t2) + "\n" + pad80(t3) + "\n";
}

TEST(HostileDeck, CarriageReturnLineEndsReadAsLineEnds) {
  std::string crlf;
  for (const auto& c : kEnding) crlf += c + "\r\n";
  auto r = run_deck(crlf);
  EXPECT_EQ(r.status, 0) << r.diagnostic;
  EXPECT_EQ(r.report, run_deck(deck(kEnding)).report);
  EXPECT_EQ(r.report, ending_report(" ENDING JOB", " SECOND TITLE", " THIRD TITLE"));
}

TEST(HostileDeck, NulByteInATitleIsEchoedAndInANumberIsUnreadable) {
  Cards t = kEnding;
  t[1] = std::string(" NUL", 4) + '\0' + "HERE";
  auto r = run_deck(deck(t));
  EXPECT_EQ(r.status, 0) << r.diagnostic;
  EXPECT_EQ(lines(r.report)[3], pad80(std::string(" NUL") + '\0' + "HERE"));

  Cards n = kEnding;
  n[3][10] = '\0';  // in IMNTH, columns 9-16
  r = run_deck(deck(n));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.diagnostic,
            "unit 1 (deck), card 4, columns 9-16 (IMNTH, month that opens the analysis year): "
            "\"  \\x00    1\" is not a whole number\n"
            "    1950  \\x00    1       0       0       0       0       0       0       0       0\n"
            "        ^^^^^^^^^^^");
  // A bell in column 1 (never read), a byte of 128 or more in the field: the caret stays under
  // the field.
  n = kEnding;
  n[3][0] = '\a';
  n[3][12] = '\xe9';
  r = run_deck(deck(n));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.diagnostic,
            "unit 1 (deck), card 4, columns 9-16 (IMNTH, month that opens the analysis year): "
            "\"    \\xE9  1\" is not a whole number\n"
            "\\x07   1950    \\xE9  1       0       0       0       0       0       0       0       0\n"
            "           ^^^^^^^^^^^");
}

TEST(HostileDeck, TenThousandBlankCards) {
  const Cards blanks(10000, "");
  auto alone = run_deck(deck(blanks));
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.diagnostic,
            "unit 1 (deck): end of file while reading a title card: the deck has no ending job");
  EXPECT_EQ(alone.report, "");

  // Before a job they are skipped in silence.
  auto before = run_deck(deck(blanks + kEnding));
  EXPECT_EQ(before.status, 0) << before.diagnostic;
  EXPECT_EQ(before.report, ending_report(" ENDING JOB", " SECOND TITLE", " THIRD TITLE"));
}

TEST(HostileDeck, CardOfTwoHundredColumnsIsReadToColumnEighty) {
  Cards t = kEnding;
  t[0] = "A" + std::string(79, 'X') + std::string(120, '9');
  t[3] += std::string(120, '?');  // beyond the job-control fields: never read
  auto r = run_deck(deck(t));
  EXPECT_EQ(r.status, 0) << r.diagnostic;
  EXPECT_EQ(r.report, ending_report(" " + std::string(79, 'X'), " SECOND TITLE", " THIRD TITLE"));
}

TEST(HostileDeck, TitleCardWithNothingAfterIt) {
  auto r = run_deck(deck({"ALONE"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.diagnostic,
            "unit 1 (deck): end of file while reading the second title card of job 1, which "
            "starts at card 1");
  EXPECT_EQ(r.report, "\f\n" + kHeadingLine + "\n");  // the page heading written stays
}

// ---- Files that cannot be opened or written (the real executable) ----

const std::string kEndingDeck = deck(kEnding);

struct FileCase {
  const char* name;
  const char* answers;
  std::vector<std::pair<std::string, std::string>> files;  // created first; "dir/" is a folder
  int status;
  const char* err;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class UnwritableOrUnreadable : public ::testing::TestWithParam<FileCase> {};

TEST_P(UnwritableOrUnreadable, EndsTheRunWithTheUnitAndFile) {
  const FileCase& c = GetParam();
  auto r = test::run_executable(c.answers, c.files, "", "");
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Reliability, UnwritableOrUnreadable,
    ::testing::Values(
        FileCase{"ReportToDevFull", "deck.dat\n/dev/full\ncards.txt\n", {{"deck.dat", kEndingDeck}},
                 3, "flowsynth: unit 3 (/dev/full): cannot write the file: No space left on device\n"},
        FileCase{"ReportToADirectory", "deck.dat\nout\ncards.txt\n",
                 {{"deck.dat", kEndingDeck}, {"out/", ""}}, 3,
                 "flowsynth: unit 3 (out): cannot create the file: Is a directory\n"},
        FileCase{"CardsToADirectory", "deck.dat\nreport.txt\nout\n",
                 {{"deck.dat", kEndingDeck}, {"out/", ""}}, 3,
                 "flowsynth: unit 13 (out): cannot create the file: Is a directory\n"},
        FileCase{"ReportInAMissingFolder", "deck.dat\nnone/report.txt\ncards.txt\n",
                 {{"deck.dat", kEndingDeck}}, 3,
                 "flowsynth: unit 3 (none/report.txt): cannot create the file: No such file or "
                 "directory\n"},
        FileCase{"DeckIsADirectory", "decks\nreport.txt\ncards.txt\n", {{"decks/", ""}}, 3,
                 "flowsynth: unit 1 (decks): cannot read the file: Is a directory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Unwritable, ConsoleThatCannotBeWritten) {
  auto r = test::run_executable("deck.dat\n\n\n", {{"deck.dat", kEndingDeck}}, "", "", "/dev/full");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "flowsynth: standard output: cannot write the file: No space left on device\n");
}

TEST(Unwritable, ReportWithoutPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root may create files where the permissions forbid it";
  auto r = test::run_executable("deck.dat\n/report.txt\ncards.txt\n", {{"deck.dat", kEndingDeck}},
                                "", "");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "flowsynth: unit 3 (/report.txt): cannot create the file: Permission denied\n");
}

// ---- Nothing lost, nothing reported as success that was not written ----

// A job from statistics cards of two stations that generates 20 years and punches them: 40 flow
// cards on unit 13.
Cards punching_job(int years) {
  return title("PUNCHES") + job_control({1950, 10, 0, 0, years, 10, 1, 1, 0, 2}) +
         Cards{
             "  11  11 0.101 0.102 0.103 0.104 0.105 0.106 0.107 0.108 0.109 0.110 0.111   250",
             "  11  12 0.201 0.202 0.203 0.204 0.205 0.206 0.207 0.208 0.209 0.210 0.211 0.212",
             "  12  11 0.301 0.302 0.303 0.304 0.305 0.306 0.307 0.308 0.309 0.310 0.311 0.312",
             "  12  11-0.401-0.402-0.403-0.404-0.405-0.406-0.407-0.408-0.409-0.410-0.411-0.412",
             "  12  12 0.501 0.502 0.503 0.504 0.505 0.506 0.507 0.508 0.509 0.510 0.511 0.512",
             "      11 2.500 1.500 0.300 2.000 2.500 2.600 2.700 2.800 2.900 3.000 3.100 3.200",
             "      11 0.201 0.202 0.203 0.204 0.205 0.206 0.207 0.208 0.209 0.210 0.211 0.212",
             "      11-0.110-0.120-0.130-0.140-0.150-0.160-0.170-0.180-0.190-0.200-0.210-0.220",
             "      11 101.5 102.5 103.5 104.5 105.5 106.5 107.5 108.5 109.5 110.5 111.5 112.5",
             "      12 3.500 2.500 0.400 3.000 3.100 3.600 3.700 3.800 3.900 4.000 4.100 4.200",
             "      12 0.301 0.302 0.303 0.304 0.305 0.306 0.307 0.308 0.309 0.310 0.311 0.312",
             "      12 0.110 0.120 0.130 0.140 0.150 0.160 0.170 0.180 0.190 0.200 0.210 0.220",
             "      12 201.5 202.5 203.5 204.5 205.5 206.5 207.5 208.5 209.5 210.5 211.5 212.5"};
}

// The report with the processing stamp of every page heading blanked, to compare a run of the
// executable (the clock's stamp) with a run in memory (the fixed stamp).
std::string without_stamps(const std::string& report) {
  std::string out;
  for (const auto& l : lines(report))
    out += (l.rfind(" Kestelmark", 0) == 0 ? std::string("<heading>") : l) + "\n";
  return out;
}

TEST(NothingLost, CardsThatCannotBeWrittenFailTheRunAndTheReportStays) {
  const std::string d = deck(punching_job(20) + kEnding);
  const auto mem = run_deck(d);
  ASSERT_EQ(mem.status, 0) << mem.diagnostic;
  ASSERT_EQ(lines(mem.cards).size(), 40u);

  auto r = test::run_executable("deck.dat\nreport.txt\n/dev/full\n", {{"deck.dat", d}}, "report.txt",
                                "");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "flowsynth: unit 13 (/dev/full): cannot write the file: No space left on device\n");
  EXPECT_EQ(without_stamps(r.report), without_stamps(mem.report));
}

TEST(NothingLost, WhatWasWrittenBeforeTheEndOfTheDeckIsOnDisk) {
  // A complete job, then a job cut short after its title card.
  const std::string d = deck(punching_job(20) + Cards{"ACUT SHORT"});
  const auto mem = run_deck(d);
  EXPECT_EQ(mem.status, 2);

  auto r = test::run_executable("deck.dat\nreport.txt\ncards.txt\n", {{"deck.dat", d}});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "flowsynth: unit 1 (deck.dat): end of file while reading the second title card of job "
            "2, which starts at card 19\n");
  EXPECT_EQ(r.cards, mem.cards);
  EXPECT_EQ(lines(r.cards).size(), 40u);
  // The report ends with the page heading of the job cut short.
  EXPECT_EQ(without_stamps(r.report), without_stamps(mem.report));
  EXPECT_EQ(lines(without_stamps(r.report)).back(), "<heading>");
}

TEST(NothingLost, DeckWithoutItsEndingJob) {
  // The search for the next title card after a complete job belongs to no job.
  const auto r = run_deck(deck(punching_job(20)));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.diagnostic,
            "unit 1 (deck): end of file while reading a title card: the deck has no ending job");
  EXPECT_EQ(lines(r.cards).size(), 40u);
}

// The bounds of the fuzzing harness: years of generation cut after the echo, and the run ended
// after a number of jobs as if the next one were the ending job.
TEST(WorkLimits, CutTheGenerationAndTheJobs) {
  const std::string d = deck(punching_job(20000) + punching_job(20));
  MemoryOut report(3, "report"), cards(13, "cards");
  std::string diagnostic;
  const int status =
      run_in_memory(d, test::kStamp, report, cards, &diagnostic, nullptr, RunLimits{1, 30, 0});
  EXPECT_EQ(status, 0) << diagnostic;
  EXPECT_EQ(lines(cards.text()).size(), 60u);  // 30 years of two stations, one job
  EXPECT_NE(report.text().find("\n  1950    10     0     0 20000    10"), std::string::npos);
}

TEST(NothingLost, ReportThatFillsTheDiskStopsTheRun) {
  // 20,000 generated years make a report of several megabytes: the first block that cannot be
  // written ends the run there, and the card images punched up to then are on disk, whole.
  const std::string d = deck(punching_job(20000) + kEnding);
  auto r = test::run_executable("deck.dat\n/dev/full\ncards.txt\n", {{"deck.dat", d}}, "", "cards.txt");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err,
            "flowsynth: unit 13 (cards.txt): job 1 punches synthetic years up to 20000: the 4 "
            "columns of a flow card's year show the years from 10,000 on as ****; flowsynth-cards "
            "to-csv --deck reads them back by their place in the file\n"
            "flowsynth: unit 3 (/dev/full): cannot write the file: No space left on device\n");
  EXPECT_GT(r.cards.size(), 0u);
  EXPECT_LT(lines(r.cards).size(), 40000u);  // not the whole run
  EXPECT_EQ(r.cards.back(), '\n');
  for (const auto& card : lines(r.cards)) ASSERT_EQ(card.size(), 80u) << card;
}

}  // namespace
}  // namespace flowsynth
