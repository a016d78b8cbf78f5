// The job loop of the run driver on small decks: title-card search, echoes, run end, data
// errors and fatal input errors.
#include "driver/run.h"

#include <gtest/gtest.h>

#include "support.h"

namespace flowsynth {
namespace {

using test::deck;
using test::run_deck;

// Two report lines: a form feed alone, then the page heading with the fixed stamp of runs in
// memory. Title lines therefore start at index 2 of the split report.
const std::string kBanner =
    "\f\n Kestelmark Basin Water Service, Norva, Processing :  5-MAR-2001 09:07:03.04" +
    std::string(32, ' ') + "/TALOM/ORVANE/\n";

// `s` must have at most 80 characters: the unsigned subtraction would wrap on a longer one, and
// the string constructor would throw.
std::string pad80(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// A title card, two more title cards, and job-control cards with the given values.
std::vector<std::string> job_cards(const std::string& title, int iyra, int imnth, int ianal,
                                   int nyrg, int lyrpj = 0) {
  // Ten fields fill the card exactly: a blank and 7 digits, then nine fields of 8, so 8 + 72 = 80
  // characters, and 96 leaves room for the terminating null.
  char c1[96], c2[96];
  std::snprintf(c1, sizeof c1, " %7d%8d%8d%8d%8d%8d%8d%8d%8d%8d", iyra, imnth, ianal, 0, nyrg, 0, 0,
                0, 0, 0);
  // Eight fields make 64 columns; `lyrpj` is the last, in columns 57-64.
  std::snprintf(c2, sizeof c2, " %7d%8d%8d%8d%8d%8d%8d%8d", 0, 0, 0, 0, 0, 0, 0, lyrpj);
  return {"A" + title, " SECOND TITLE CARD", " THIRD TITLE CARD", c1, c2};
}

// IANAL and NYRG both 0 make this the ending job, which stops after its titles: no job-control
// echo follows them.
TEST(JobLoop, EndingJobWritesHeadingAndTitlesOnly) {
  auto r = run_deck(deck(job_cards("ENDING JOB", 1950, 10, 0, 0)));
  EXPECT_EQ(r.status, 0) << r.diagnostic;
  EXPECT_EQ(r.report, kBanner + pad80(" ENDING JOB") + "\n" + pad80(" SECOND TITLE CARD") + "\n" +
                          pad80(" THIRD TITLE CARD") + "\n");
  EXPECT_EQ(r.cards, "");
}

TEST(JobLoop, CardsBeforeTheTitleCardAreSkipped) {
  // Near misses for the title search: an empty card, a lowercase a, another letter in column 1,
  // and an A one column late.
  std::vector<std::string> cards = {"", "a LOWERCASE IS NOT A TITLE", "X JUNK", " A IN COLUMN 2"};
  for (auto& c : job_cards("FIRST", 1950, 10, 0, 0)) cards.push_back(c);
  auto r = run_deck(deck(cards));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report.substr(0, kBanner.size()), kBanner);
  EXPECT_EQ(test::lines(r.report)[2], pad80(" FIRST"));
}

TEST(JobLoop, TitleColumnOneOfLaterCardsIsNotEchoed) {
  auto cards = job_cards("T", 1950, 10, 0, 0);
  // The Z gives way to a blank in the echo, as the A of the first title card does.
  cards[1] = "ZCOLUMN ONE IS Z";
  auto r = run_deck(deck(cards));
  EXPECT_EQ(test::lines(r.report)[3], pad80(" COLUMN ONE IS Z"));
}

// 2050 - 1950 = 100 is the smallest difference refused. The run still goes on to the ending job,
// but its exit status records the abandoned job.
TEST(JobLoop, ProjectionYearTooFarIsDimensionExceeded) {
  auto first = job_cards("FAR", 1950, 10, 1, 0, 2050);
  auto ending = job_cards("END", 1950, 10, 0, 0);
  std::vector<std::string> cards = first;
  cards.insert(cards.end(), ending.begin(), ending.end());
  auto r = run_deck(deck(cards));
  EXPECT_EQ(r.status, kExitJobsCut) << r.diagnostic;
  auto L = test::lines(r.report);
  ASSERT_GE(L.size(), 10u);
  EXPECT_EQ(L[5], "");
  EXPECT_EQ(L[6], "  IYRA IMNTH IANAL MXRCS  NYRG NYMXG NPASS IPCHQ IPCHS  NSTA NCOMB NTNDM NCSTY "
                  "IGNRL NPROJ IYRPJ MTHPJ LYRPJ");
  EXPECT_EQ(L[7], "  1950    10     1     0     0     0     0     0     0     0     0     0     0"
                  "     0     0     0     0  2050");
  EXPECT_EQ(L[8], "");
  // The counts are still 0 because the job is abandoned at its second control card, before any
  // flow card is read.
  EXPECT_EQ(L[9], " DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  0     IPASS  0");
  EXPECT_EQ(L[10], "\f");  // the next job's page
  EXPECT_EQ(r.notes,
            "flowsynth: unit 1 (deck), card 5: the last projection year 2050 is 100 or more years "
            "after the first year 1950 (at most 2049); job 1 abandoned\n");

  // A difference of 99 passes the test: a job of one station with three years of flows runs on.
  auto near = job_cards("NEAR", 1950, 10, 1, 0, 2049);
  // Three years give each month three values. January's place on the card varies as 10, 11, 12 and
  // the last as 120, 121, 122; the ten between stay constant.
  for (int y = 1950; y <= 1952; ++y) {
    char card[96];
    std::snprintf(card, sizeof card, " 101%4d%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d", y, 10 + y % 3,
                  20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120 + y % 5);
    near.push_back(card);
  }
  // The blank card ends the flow cards, so that the next title card is not read as one of them.
  near.push_back("");
  for (auto& c : job_cards("END", 1950, 1, 0, 0)) near.push_back(c);
  auto ok = run_deck(deck(near));
  EXPECT_EQ(ok.status, 0) << ok.diagnostic;
  EXPECT_EQ(ok.report.find("DIMENSION EXCEEDED"), std::string::npos) << ok.report;
}

TEST(JobLoop, TwoJobsShareTheStamp) {
  // This job is abandoned for its projection year, yet its heading is already written, so the
  // report holds two headings to compare.
  auto a = job_cards("ONE", 1950, 1, 1, 0, 2050);
  auto b = job_cards("TWO", 1950, 1, 0, 0);
  a.insert(a.end(), b.begin(), b.end());
  auto r = run_deck(deck(a));
  std::size_t first = r.report.find(kBanner);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(r.report.find(kBanner, first + 1), std::string::npos);
}

TEST(JobLoop, DeckWithoutEndingJobIsFatal) {
  // With N in column 1 the card is skipped, and the title search runs into the end of the file.
  auto r = run_deck(deck({"NOTHING HERE"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.diagnostic, "unit 1 (deck): end of file while reading a title card: the deck has no ending job");

  auto cut = job_cards("CUT", 1950, 1, 1, 0);
  // Keeps the three titles and the first job-control card. The heading is written before the
  // missing card is asked for.
  cut.resize(4);
  r = run_deck(deck(cut));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.diagnostic, "unit 1 (deck): end of file while reading the second job-control card of job 1, which "
            "starts at card 1");
  EXPECT_EQ(r.report.substr(0, kBanner.size()), kBanner);  // what was written stays
}

TEST(Executable, ConsoleDialogueAndFiles) {
  std::string d = deck(job_cards("END", 1950, 1, 0, 0));
  auto r = test::run_executable("deck.dat\nreport.txt\ncards.txt\n", {{"deck.dat", d}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " Enter Data File      :  Enter Output Unit 3  :  Enter Output Unit 13 : ");
  EXPECT_EQ(r.err, "");
  // The executable stamps the heading from the clock, so only the line count and the opening form
  // feed are checked.
  EXPECT_EQ(test::lines(r.report).size(), 5u);
  EXPECT_EQ(r.report.substr(0, 2), "\f\n");
}

TEST(Executable, BlankAnswersSendOutputToTheConsole) {
  std::string d = deck(job_cards("END", 1950, 1, 0, 0));
  // An empty answer and one of spaces alone both count as blank. The report then follows the
  // dialogue on standard output, and the comparison stops before the clock's stamp.
  auto r = test::run_executable("deck.dat\n\n   \n", {{"deck.dat", d}}, "", "");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string expect_start = " Enter Data File      :  Enter Output Unit 3  : " +
                             std::string(24, ' ') + "Unit 3\n Enter Output Unit 13 : " +
                             std::string(24, ' ') + "Unit 13\n\f\n";
  EXPECT_EQ(r.out.substr(0, expect_start.size()), expect_start);
}

TEST(Executable, MissingDeckIsFatal) {
  auto r = test::run_executable("nosuch.dat\nreport.txt\ncards.txt\n", {}, "", "");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "flowsynth: unit 1 (nosuch.dat): cannot open the file: No such file or directory\n");
}

TEST(Executable, BlankDeckNameIsNotDefaulted) {
  // Unlike the two output units, the deck has no console fallback: the empty name is tried as a
  // file and shows as `()`.
  auto r = test::run_executable("\nreport.txt\ncards.txt\n", {}, "", "");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("unit 1 ()"), std::string::npos) << r.err;
}

TEST(Executable, ReportThatCannotBeWrittenIsFatal) {
  std::string d = deck(job_cards("END", 1950, 1, 0, 0));
  // On Linux /dev/full opens normally and refuses writes, so the error is about writing, not
  // creating, the file.
  auto r = test::run_executable("deck.dat\n/dev/full\ncards.txt\n", {{"deck.dat", d}}, "", "");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "flowsynth: unit 3 (/dev/full): cannot write the file: No space left on device\n");
}

}  // namespace
}  // namespace flowsynth
