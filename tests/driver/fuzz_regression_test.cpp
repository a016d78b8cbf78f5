// Decks found by fuzzing that once made a run fail or print a value that is not finite: each is
// run by the real program (so that a failed table check, which stops the program, or a sanitizer
// report cannot take the test process with it), and the run must end as the deck deserves, with
// the report it gives.
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace flowsynth {
namespace {

struct FuzzDeck {
  const char* file;    // under tests/decks/
  const char* defect;  // what once went wrong
  int status;          // the exit status the deck deserves
  const char* report;  // text the report must hold
};
void PrintTo(const FuzzDeck& c, std::ostream* os) { *os << c.file; }

class FuzzRegression : public ::testing::TestWithParam<FuzzDeck> {};

TEST_P(FuzzRegression, RunEndsSoundly) {
  const FuzzDeck& c = GetParam();
  const std::string d = test::read_test_file(std::string("decks/") + c.file);
  ASSERT_FALSE(d.empty()) << c.file;
  auto r = test::run_executable("deck.dat\nreport.txt\ncards.txt\n", {{"deck.dat", d}});
  EXPECT_EQ(r.err.find("internal error"), std::string::npos) << c.defect << "\n" << r.err;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << c.defect << "\n" << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << c.defect << "\n" << r.err;
  EXPECT_EQ(r.status, c.status) << c.defect << "\n" << r.err;
  EXPECT_NE(r.report.find(c.report), std::string::npos)
      << c.defect << ": the report lacks \"" << c.report << "\"";
  // None of these decks has a flow too large for its field: asterisks on a card are a value
  // that is not finite, and such a card cannot be read back.
  EXPECT_EQ(r.cards.find('*'), std::string::npos) << c.defect << "\n" << r.cards;
}

INSTANTIATE_TEST_SUITE_P(
    Decks, FuzzRegression,
    ::testing::Values(FuzzDeck{
        "fuzz_ignrl1_flow_cards.dat",
        "IGNRL 1 with flow cards built monthly statistics from generalized statistics that no "
        "card or stage had given: MAXMO 0 indexed XMEAN outside its table",
        0, "\n ENDING JOB "},
                      FuzzDeck{"fuzz_projection_after_record.dat",
                               "a projection starting after the last recorded year took the "
                               "logarithm of the missing mark: every flow of the projection was "
                               "not a number, printed and punched as asterisks",
                               kExitJobsCut,
                               "\n DIMENSION EXCEEDED     NYRS   4     NSTA  1     NCOMB  0     "
                               "IPASS  1\n"},
                      FuzzDeck{"fuzz_duplicate_flow_card.dat",
                               "a station of two years (its repeated card counting its months "
                               "twice, as the deck format says) passed the test of three values "
                               "a month, and the skew of its completed record divided by "
                               "NYRS - 2 = 0: printed and punched as asterisks",
                               0,
                               "\n          SKEW   0.000   0.000   0.000   0.000   0.000   0.000"
                               "   0.000   0.000   0.000   0.000   0.000   0.000\n"},
                      FuzzDeck{"fuzz_extension_overflow.dat",
                               "a record extended from a station nearly constant over the "
                               "concurrent months took a mean of -91 and a standard deviation of "
                               "137 in logarithms; its reconstituted flows overflow a 4-byte real "
                               "and print as asterisks, and the run must still go on",
                               0, "\n ENDING JOB "},
                      FuzzDeck{"fuzz_listing_total_overflow.dat",
                               "two recorded flows of 8.0E18 in a year: their total in the "
                               "listing overflowed a 64-bit integer (undefined behaviour)",
                               0,
                               "\n  101  1950******** *******      12      13      14      15      16"
                               "      17      18      19      20      21 **********\n"},
                      FuzzDeck{"fuzz_pass_without_stations.dat",
                               "a pass whose only station was deleted for too few values wrote "
                               "a group of no stations to scratch file A, whose header the next "
                               "pass took for a damaged record: the run stopped with status 3 "
                               "instead of saying which kept station was missing",
                               kExitJobsCut,
                               "\n STATION  502 OF THE PASS CARD NOT FOUND IN EARLIER PASSES\n"}),
    [](const auto& info) {
      const std::string n = info.param.file;
      return n.substr(5, n.size() - 9);  // fuzz_<name>.dat
    });

}  // namespace
}  // namespace flowsynth
