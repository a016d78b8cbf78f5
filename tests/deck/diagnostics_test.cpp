// What a user sees on standard error when a deck is wrong: for a field that cannot be read, the
// card, the columns, the field and a caret under it; for the end of the deck, the card being read
// and its job; for a data error, the report's one-line message as always and a line that names
// the card the error is about. Whole runs on small decks; the texts are compared in full.
//
// The counts beyond their tables that the cards themselves punch (combinations, tandem groups,
// consistency tests, stations of a combination or tandem group, statistics stations, a sixth
// station) are in tests/driver/reliability_test.cpp; the projection year in run_test.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "deck/pass_fixture.h"
#include "support.h"

namespace flowsynth {
namespace {

using Cards = std::vector<std::string>;

Cards operator+(Cards a, const Cards& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Cards title(const std::string& text) { return {"A" + text, " SECOND TITLE", " THIRD TITLE"}; }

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

// Title and job-control cards: cards 1 to 5 of the deck.
Cards job(const std::vector<int>& control) { return title("JOB") + job_control(control); }

// The job that ends the run.
const Cards kEnding = title("ENDING JOB") + job_control({1950, 1, 0, 0, 0});

// Jobs of flow cards (IYRA 1950) and of statistics cards (IANAL 0, NYRG 5) with these counts.
Cards flow_job(int ncomb = 0, int ntndm = 0, int ncsty = 0) {
  return job({1950, 1, 1, 0, 0, 0, 0, 0, 0, 0, ncomb, ntndm, ncsty});
}
Cards statistics_job(int nsta, int ncomb = 0, int ignrl = 0) {
  return job({1950, 1, 0, 0, 5, 0, 0, 0, 0, nsta, ncomb, 0, 0, ignrl});
}

// A flow card with twelve modest flows.
std::string flow_card(int year, int station = 101) {
  return test::flow_card(station, year,
                         std::vector<std::string>{"10", "11", "12", "13", "14", "15", "16", "17",
                                                  "18", "19", "20", "21"});
}

// A correlation card and a card of twelve statistics (layouts (1X,I3,I4,12F6.3) and
// (1X,I7,12F6.3)).
std::string correlation_card(int station, int companion) {
  char c[96];
  std::snprintf(c, sizeof c, " %3d%4d", station, companion);
  return std::string(c) +
         " 0.101 0.102 0.103 0.104 0.105 0.106 0.107 0.108 0.109 0.110 0.111"
         " 0.112";
}
std::string statistics_card(int station) {
  char c[96];
  std::snprintf(c, sizeof c, " %7d", station);
  return std::string(c) +
         " 2.500 1.500 0.300 2.000 8.000 2.600 2.700 2.800 2.900 3.000 3.100"
         " 3.200";
}

// What the program writes on standard error for this run: the line of each abandoned job as it
// happens, then the diagnostic of a fatal error, as the executable prints them.
std::string standard_error(const test::RunResult& r) {
  return r.notes + (r.diagnostic.empty() ? "" : "flowsynth: " + r.diagnostic + "\n");
}

// ---- Fields that cannot be read, and the end of the deck: the run ends with status 2 ----

struct FatalCase {
  const char* name;
  Cards deck;
  const char* err;  // the whole of standard error
};
void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

class FatalInput : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalInput, NamesTheCardAndWhatWasBeingRead) {
  const FatalCase& c = GetParam();
  const auto r = test::run_deck(test::deck(c.deck));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(standard_error(r), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Diagnostics, FatalInput,
    ::testing::Values(
        // A letter O for a zero, in an I field and in an F field.
        FatalCase{"LetterInTheYear", flow_job() + Cards{" 101195O    10    11    12"},
                  "flowsynth: unit 1 (deck), card 6, columns 5-8 (year): \"195O\" is not a whole "
                  "number\n"
                  " 101195O    10    11    12\n"
                  "    ^^^^\n"},
        FatalCase{"LetterInAJobControlValue",
                  title("JOB") + Cards{job_control({1950, 1, 1})[0], "       0       0      1O"},
                  "flowsynth: unit 1 (deck), card 5, columns 17-24 (NCSTY, number of consistency "
                  "tests): \"      1O\" is not a whole number\n"
                  "       0       0      1O\n"
                  "                ^^^^^^^^\n"},
        FatalCase{"DecimalPointInAStationNumber", flow_job(0, 1) + Cards{"   101.5       0"},
                  "flowsynth: unit 1 (deck), card 6, columns 2-8 (downstream station): "
                  "\"  101.5\" is not a whole number\n"
                  "   101.5       0\n"
                  " ^^^^^^^\n"},
        FatalCase{"CommaInAFlow", flow_job() + Cards{" 1011950    10    11  12,5    13"},
                  "flowsynth: unit 1 (deck), card 6, columns 21-26 (flow of the 3rd month, "
                  "March): \"  12,5\" is not a number\n"
                  " 1011950    10    11  12,5    13\n"
                  "                    ^^^^^^\n"},
        FatalCase{"LetterInACorrelation", statistics_job(1) + Cards{"  11  11 0.101 0.1O2"},
                  "flowsynth: unit 1 (deck), card 6, columns 15-20 (correlation of month 2): "
                  "\" 0.1O2\" is not a number\n"
                  "  11  11 0.101 0.1O2\n"
                  "              ^^^^^^\n"},
        FatalCase{"TwoDecimalPointsInARatio",
                  flow_job(1) + Cards{test::group_card({1, 101}), "     0.0   1.5.0"},
                  "flowsynth: unit 1 (deck), card 7, columns 9-16 (ratio of station 1): "
                  "\"   1.5.0\" has two decimal points\n"
                  "     0.0   1.5.0\n"
                  "        ^^^^^^^^\n"},
        FatalCase{"TwoDecimalPointsInAMean",
                  statistics_job(1) + Cards{correlation_card(11, 11), "      11 2.500 1.5.0"},
                  "flowsynth: unit 1 (deck), card 7, columns 15-20 (mean of month 2): \" 1.5.0\" "
                  "has two decimal points\n"
                  "      11 2.500 1.5.0\n"
                  "              ^^^^^^\n"},

        // The end of the deck in each kind of card.
        FatalCase{"EndInTheSecondTitleCard", Cards{"NOT A TITLE", "AJOB"},
                  "flowsynth: unit 1 (deck): end of file while reading the second title card of "
                  "job 1, which starts at card 2\n"},
        FatalCase{"EndInTheThirdTitleCard", Cards{"AJOB", " SECOND TITLE"},
                  "flowsynth: unit 1 (deck): end of file while reading the third title card of "
                  "job 1, which starts at card 1\n"},
        FatalCase{"EndInTheFirstJobControlCard", title("JOB"),
                  "flowsynth: unit 1 (deck): end of file while reading the first job-control "
                  "card of job 1, which starts at card 1\n"},
        FatalCase{"EndInTheSecondJobControlCard",
                  title("JOB") + Cards{job_control({1950, 1, 1})[0]},
                  "flowsynth: unit 1 (deck): end of file while reading the second job-control "
                  "card of job 1, which starts at card 1\n"},
        FatalCase{"EndInACombinationCard", flow_job(1),
                  "flowsynth: unit 1 (deck): end of file while reading the combination card of "
                  "combination 1 of job 1, which starts at card 1\n"},
        FatalCase{"EndInARatioCard", flow_job(1) + Cards{test::group_card({1, 101})},
                  "flowsynth: unit 1 (deck): end of file while reading the ratio card of "
                  "combination 1 of job 1, which starts at card 1\n"},
        FatalCase{"EndInATandemGroupCard", flow_job(0, 2) + Cards{test::group_card({101, 0})},
                  "flowsynth: unit 1 (deck): end of file while reading the card of tandem group 2 "
                  "of job 1, which starts at card 1\n"},
        FatalCase{"EndInAConsistencyTestCard", flow_job(0, 0, 1),
                  "flowsynth: unit 1 (deck): end of file while reading the card of consistency "
                  "test 1 of job 1, which starts at card 1\n"},
        FatalCase{"EndInACorrelationCard",
                  statistics_job(2) + Cards{correlation_card(11, 11), correlation_card(11, 12)},
                  "flowsynth: unit 1 (deck): end of file while reading the correlation card of "
                  "the second station with the first (same month) of job 1, which starts at card "
                  "1\n"},
        FatalCase{"EndInAStatisticsCard",
                  statistics_job(1) + Cards{correlation_card(11, 11), statistics_card(11)},
                  "flowsynth: unit 1 (deck): end of file while reading the standard-deviation "
                  "card of station 11 of job 1, which starts at card 1\n"},
        FatalCase{"EndInAFlowCard", flow_job() + Cards{flow_card(1950)},
                  "flowsynth: unit 1 (deck): end of file while reading a flow card of job 1, "
                  "which starts at card 1\n"},
        // After an abandoned job the search for the next title card reaches the end.
        FatalCase{"EndInTheSearchForATitleCard", flow_job() + Cards{flow_card(1949)},
                  "flowsynth: unit 1 (deck), card 6: year 1949 is before the analysis period "
                  "(from 1950); job 1 abandoned\n"
                  "flowsynth: unit 1 (deck): end of file while reading a title card: the deck has "
                  "no ending job\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Data errors: the report's message, the job abandoned, the run going on to status 1 ----

struct DataCase {
  const char* name;
  Cards job;            // the ending job follows it
  const char* message;  // the report line, unchanged
  const char* err;      // the whole of standard error
};
void PrintTo(const DataCase& c, std::ostream* os) { *os << c.name; }

class DataError : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataError, NamesTheCardItIsAbout) {
  const DataCase& c = GetParam();
  const auto r = test::run_deck(test::deck(c.job + kEnding));
  EXPECT_EQ(r.status, kExitJobsCut) << r.diagnostic;
  EXPECT_NE(r.report.find(std::string("\n\n") + c.message + "\n\f\n"), std::string::npos)
      << r.report;
  EXPECT_EQ(standard_error(r), c.err);
}

// Four stations of generalized statistics (one preceding-month card and one statistics card
// each), stations 11 to 14.
Cards generalized_statistics_of_four() {
  Cards cards;
  for (int k = 1; k <= 4; ++k) {
    for (int j = 1; j < k; ++j) cards.push_back(correlation_card(10 + k, 10 + j));
    cards.push_back(correlation_card(10 + k, 10 + k));
  }
  for (int k = 1; k <= 4; ++k) cards.push_back(statistics_card(10 + k));
  return cards;
}

const char kDimension0[] = " DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  0     IPASS  1";

INSTANTIATE_TEST_SUITE_P(
    Diagnostics, DataError,
    ::testing::Values(
        DataCase{"YearBeforeThePeriod",
                 flow_job() + Cards{flow_card(1950), flow_card(1951), flow_card(1949)},
                 " UNACCEPTABLE YEAR 1949",
                 "flowsynth: unit 1 (deck), card 8: year 1949 is before the analysis period "
                 "(from 1950); job 1 abandoned\n"},

        DataCase{"StatisticsCardOfAnotherStation",
                 statistics_job(1) +
                     Cards{correlation_card(11, 11), statistics_card(11), statistics_card(12)},
                 " DATA OUT OF ORDER",
                 "flowsynth: unit 1 (deck), card 8: the standard-deviation card is for station "
                 "12; station 11 was expected; job 1 abandoned\n"},
        DataCase{"CorrelationCardOfAnotherCompanion",
                 statistics_job(2) + Cards{correlation_card(11, 11), correlation_card(11, 12),
                                           correlation_card(12, 13)},
                 " DATA OUT OF ORDER",
                 "flowsynth: unit 1 (deck), card 8: the correlation card of the second station "
                 "with the first (same month) is for stations 12 and 13; stations 12 and 11 were "
                 "expected; job 1 abandoned\n"},
        DataCase{"FirstStationWithItselfNamesTwoStations",
                 statistics_job(1) + Cards{correlation_card(11, 12)}, " DATA OUT OF ORDER",
                 "flowsynth: unit 1 (deck), card 6: the correlation card of the first station "
                 "with itself (preceding month) is for stations 11 and 12; it must name one "
                 "station twice; job 1 abandoned\n"},

        // After the end card: the end card is the card named.
        DataCase{"MoreThanAHundredYears",
                 flow_job() + Cards{flow_card(1950), flow_card(2050), test::kEndCard},
                 " DIMENSION EXCEEDED     NYRS 101     NSTA  1     NCOMB  0     IPASS  1",
                 "flowsynth: unit 1 (deck), card 8: the flow cards run to 2050: the analysis "
                 "period 1950-2050 is 101 years; at most 100 fit; job 1 abandoned\n"},
        DataCase{
            "FiveStationsAndACombination",
            flow_job(1) + Cards{test::group_card({1, 101}), "     0.0     1.0",
                                flow_card(1950, 101), flow_card(1950, 102), flow_card(1950, 103),
                                flow_card(1950, 104), flow_card(1950, 105), test::kEndCard},
            " DIMENSION EXCEEDED     NYRS   1     NSTA  5     NCOMB  1     IPASS  1",
            "flowsynth: unit 1 (deck), card 13: 5 stations and 1 combination need 6 slots; "
            "at most 5 fit; job 1 abandoned\n"},
        DataCase{"NoStation", flow_job() + Cards{test::kEndCard}, kDimension0,
                 "flowsynth: unit 1 (deck), card 6: no flow card before the end card: the job has "
                 "no station; job 1 abandoned\n"},

        // Counts of the job-control cards: their card is named, not the cards read since.
        DataCase{"TandemGroupsCountedAfterTheCombinationCards",
                 flow_job(1, 6) + Cards{test::group_card({1, 101}), "     0.0     1.0"},
                 " DIMENSION EXCEEDED     NYRS   0     NSTA  0     NCOMB  1     IPASS  1",
                 "flowsynth: unit 1 (deck), card 5: NTNDM asks for 6 tandem groups; at most 5 "
                 "fit; job 1 abandoned\n"},
        DataCase{"NegativeNumberOfTests", flow_job(0, 1, -1) + Cards{test::group_card({101, 0})},
                 kDimension0,
                 "flowsynth: unit 1 (deck), card 5: NCSTY asks for -1 consistency tests; the "
                 "number must be 0 to 5; job 1 abandoned\n"},
        DataCase{"NoStationOfStatistics", statistics_job(0), kDimension0,
                 "flowsynth: unit 1 (deck), card 4: NSTA asks for 0 stations of statistics; at "
                 "least 1 is needed; job 1 abandoned\n"},
        // Months of the job-control cards outside the year, written right after the echo.
        DataCase{"OpeningMonthNinetyNine", job({1950, 99, 1}), " UNACCEPTABLE MONTH   99",
                 "flowsynth: unit 1 (deck), card 4: columns 9-16 (IMNTH, month that opens the "
                 "analysis year): month 99 is not a month 1-12; job 1 abandoned\n"},
        DataCase{"OpeningMonthZero", job({1950, 0, 1}), " UNACCEPTABLE MONTH    0",
                 "flowsynth: unit 1 (deck), card 4: columns 9-16 (IMNTH, month that opens the "
                 "analysis year): month 0 is not a month 1-12; job 1 abandoned\n"},
        DataCase{"OpeningMonthNegative", job({1950, -3, 0, 0, 10}), " UNACCEPTABLE MONTH   -3",
                 "flowsynth: unit 1 (deck), card 4: columns 9-16 (IMNTH, month that opens the "
                 "analysis year): month -3 is not a month 1-12; job 1 abandoned\n"},
        DataCase{"OpeningMonthThirteen", job({1950, 13, 1}), " UNACCEPTABLE MONTH   13",
                 "flowsynth: unit 1 (deck), card 4: columns 9-16 (IMNTH, month that opens the "
                 "analysis year): month 13 is not a month 1-12; job 1 abandoned\n"},
        DataCase{"ProjectionMonthThirteen",
                 job({1950, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1951, 13, 1953}),
                 " UNACCEPTABLE MONTH   13",
                 "flowsynth: unit 1 (deck), card 5: columns 49-56 (MTHPJ, month that starts the "
                 "projections): month 13 is not a month 1-12; job 1 abandoned\n"},

        DataCase{"StatisticsStationsAndCombinations",
                 statistics_job(4, 2, 1) +
                     Cards{test::group_card({1, 11}), "     0.0     1.0", test::group_card({1, 12}),
                           "     0.0     1.0"} +
                     generalized_statistics_of_four(),
                 " DIMENSION EXCEEDED     NYRS   0     NSTA  4     NCOMB  2     IPASS  1",
                 "flowsynth: unit 1 (deck), card 5: NSTA asks for 4 stations and NCOMB for 2 "
                 "combinations: 6 slots; at most 5 fit; job 1 abandoned\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without projections, MTHPJ is never used: whatever it holds, the job runs.
TEST(DataError, ProjectionMonthWithoutProjectionsIsIgnored) {
  const Cards d = job({1950, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13}) +
                  Cards{flow_card(1950), flow_card(1951), flow_card(1952), test::kEndCard} +
                  kEnding;
  const auto r = test::run_deck(test::deck(d));
  EXPECT_EQ(r.status, kExitNormal) << r.notes;
  EXPECT_EQ(r.notes, "");
  EXPECT_NE(r.report.find("RECORDED AND RECONSTITUTED FLOWS"), std::string::npos);
}

// A year outside the analysis period in a later pass, when the period is known in full.
TEST(DataError, YearOutsideThePeriodOfTheFirstPass) {
  struct Case {
    int year;
    const char* note;
  };
  const Case cases[] = {
      {1952,
       "flowsynth: unit 1 (deck), card 2: year 1952 is after the analysis period "
       "(1950-1951); job 1 abandoned\n"},
      {1949,
       "flowsynth: unit 1 (deck), card 2: year 1949 is before the analysis period "
       "(1950-1951); job 1 abandoned\n"},
  };
  for (const Case& c : cases) {
    test::Pass p(test::deck({flow_card(1950), flow_card(c.year), test::kEndCard}));
    MemoryOut notes(0, "standard error");
    p.io.units.diag = &notes;
    p.J.JOBNO = 1;
    p.J.IPASS = 2;
    p.J.NYRS = 2;
    EXPECT_FALSE(p.start());
    EXPECT_EQ(notes.text(), c.note);
  }
}

// The real program: the same lines on its standard error, and its exit status.
TEST(Diagnostics, ExecutableWritesThemOnStandardError) {
  const Cards d =
      flow_job() + Cards{flow_card(1949)} + flow_job() + Cards{" 1011950    10    11  12,5    13"};
  const auto r = test::run_executable("basin.dat\nbasin.rpt\nbasin.crd\n",
                                      {{"basin.dat", test::deck(d)}}, "basin.rpt", "basin.crd");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "flowsynth: unit 1 (basin.dat), card 6: year 1949 is before the analysis period "
            "(from 1950); job 1 abandoned\n"
            "flowsynth: unit 1 (basin.dat), card 12, columns 21-26 (flow of the 3rd month, "
            "March): \"  12,5\" is not a number\n"
            " 1011950    10    11  12,5    13\n"
            "                    ^^^^^^\n");
  EXPECT_NE(r.report.find("\n\n UNACCEPTABLE YEAR 1949\n\f\n"), std::string::npos) << r.report;
}

}  // namespace
}  // namespace flowsynth
