// flowsynth-cards describe: what a deck's run will do, against the run itself.
#include "describe/describe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support.h"

namespace flowsynth::describe {
namespace {

// The run's own generation, read from its report: the rows of the listings of generated flows
// (a station and a year each), and the years of synthetic flows, those of the first station of
// each listing of a first pass.
struct Listed {
  long rows = 0, years = 0;
};

// A row of a listing: the station in columns 1-5, the year in 6-11 (asterisks from 10,000 on),
// then the months; fields too wide for their columns run into each other.
bool listing_row(const std::string& line, std::string* station) {
  if (line.size() < 11) return false;
  const std::string st = line.substr(0, 5);
  const std::size_t at = st.find_first_not_of(' ');
  if (at == std::string::npos || st.find_first_not_of("0123456789", at) != std::string::npos)
    return false;
  *station = st.substr(at);
  return true;
}

Listed generated_listing(const std::string& report) {
  Listed l;
  bool in = false, first_pass = false;
  std::string first;
  for (const std::string& line : test::lines(report)) {
    if (line.find("GENERATED FLOWS FOR PERIOD") != std::string::npos) {
      in = first_pass = true;
      first.clear();
      continue;
    }
    if (!in) continue;
    if (line.find("Processing") != std::string::npos || line.find("VOLUMES") != std::string::npos) {
      in = false;
      continue;
    }
    if (line.rfind(" PASS", 0) == 0) first_pass = line == " PASS  1";
    std::string station;
    if (!listing_row(line, &station)) continue;
    ++l.rows;
    if (first.empty()) first = station;
    if (first_pass && station == first) ++l.years;
  }
  return l;
}

std::vector<std::filesystem::path> every_deck() {
  std::vector<std::filesystem::path> decks;
  const std::filesystem::path root = std::filesystem::path(FLOWSYNTH_TEST_DIR) / "..";
  for (const char* dir : {"tests/decks", "examples", "examples/colorado", "fuzz/corpus"})
    for (const auto& e : std::filesystem::directory_iterator(root / dir)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".dat" || ext == ".txt" || ext == ".deck") decks.push_back(e.path());
    }
  std::sort(decks.begin(), decks.end());
  return decks;
}

std::string read(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Every deck of the tests and the examples: the cards, the generated years and rows and the exit
// status that describe predicts are the run's own; the report's size is within 3% of it (the
// analysis exactly, the generated listings from the sizes of their lines). DESCRIBE_FIGURES=1
// prints the figures of each deck.
TEST(Describe, PredictsTheCardsYearsAndStatusOfEveryDeck) {
  const auto decks = every_deck();
  ASSERT_GT(decks.size(), 20u);
  for (const auto& path : decks) {
    SCOPED_TRACE(path.string());
    const std::string text = read(path);
    InUnit deck(1, path.string(), text);
    std::string description;
    const Prediction p = describe_deck(deck, path.string(), &description);
    const test::RunResult run = test::run_deck(text);
    EXPECT_EQ(p.status, run.status) << description << run.notes << run.diagnostic;
    EXPECT_EQ(p.cards(), static_cast<long>(test::lines(run.cards).size())) << description;
    const Listed listed = generated_listing(run.report);
    EXPECT_EQ(p.generated_rows, listed.rows) << description;
    EXPECT_EQ(p.generated_years, listed.years) << description;
    const long lines = static_cast<long>(test::lines(run.report).size());
    if (std::getenv("DESCRIBE_FIGURES") != nullptr) std::fprintf(stderr, "DBG %s st %d/%d cards %ld/%zu rows %ld/%ld years %ld/%ld lines %ld/%ld bytes %ld/%zu\n", path.filename().c_str(), p.status, run.status, p.cards(), test::lines(run.cards).size(), p.generated_rows, listed.rows, p.generated_years, listed.years, p.report_lines, lines, p.report_bytes, run.report.size());
    EXPECT_LE(std::labs(p.report_lines - lines), lines * 3 / 100 + 3) << p.report_lines << " " << lines;
    EXPECT_LE(std::labs(p.report_bytes - static_cast<long>(run.report.size())),
              static_cast<long>(run.report.size()) * 3 / 100 + 300);
  }
}

// A small deck whose run refuses and drops: the description names each with its card.
TEST(Describe, NamesWhatTheRunRefusesOrDrops) {
  // Job 1: two stations, the second with a single year: deleted for too few values. Job 2:
  // a flow card before the analysis period. Then the ending job and a card after it.
  std::vector<std::string> cards = {"AJOB ONE", " ", " ",
                                    "    1950       1       1       0       0       0       1       0       0       0",
                                    "       0       0       0       0       0       0       0       0"};
  for (int y = 1950; y <= 1959; ++y) {
    char c[81];
    std::snprintf(c, sizeof c, " 101%4d%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d", y, 10 + y % 7, 20, 30 + y % 5, 40,
                  50, 60 + y % 3, 70, 80, 90 + y % 4, 100, 110, 120 + y % 6);
    cards.push_back(c);
  }
  cards.push_back(" 1021950    10    20    30    40    50    60    70    80    90   100   110   120");
  cards.push_back("   0");
  for (const char* c : {"AJOB TWO", " ", " ",
                        "    1950       1       1       0       0       0       1       0       0       0",
                        "       0       0       0       0       0       0       0       0",
                        " 1011949    10    20    30    40    50    60    70    80    90   100   110   120",
                        "   0", "AEND", " ", " ",
                        "    1950       1       0       0       0       0       0       0       0       0",
                        "       0       0       0       0       0       0       0       0", "A LEFT OVER"})
    cards.push_back(c);
  const std::string text = test::deck(cards);
  InUnit deck(1, "small.dat", text);
  std::string d;
  const Prediction p = describe_deck(deck, "small.dat", &d);
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.status, test::run_deck(text).status);
  EXPECT_NE(d.find("Job 1, title card at line 1"), std::string::npos) << d;
  EXPECT_NE(d.find("    101: recorded 1950-1959, 120 months recorded, none missing"), std::string::npos) << d;
  EXPECT_NE(d.find("    102: recorded 1950-1950, 12 months recorded, 108 months missing"), std::string::npos) << d;
  EXPECT_NE(d.find("Job 2, title card at line 18"), std::string::npos) << d;
  EXPECT_NE(d.find("card 23: year 1949 is before the analysis period (from 1950); job 2 abandoned"),
            std::string::npos) << d;
  EXPECT_NE(d.find("1 card follows it that was not read"), std::string::npos) << d;
  EXPECT_NE(d.find("The run ends at the ending job, title card at line 25."), std::string::npos) << d;
  EXPECT_NE(d.find("    IMNTH         1  the analysis year opens in January"), std::string::npos) << d;
  EXPECT_NE(d.find("card 16: station 102 (card 16: 1 card) has 1 value in the 1st month"),
            std::string::npos) << d;
}

TEST(Describe, CommandExitsAsTheRun) {
  auto r = test::run_command(FLOWSYNTH_CARDS_BINARY, {"describe", "none.dat"}, {});
  EXPECT_EQ(r.status, 3);
  r = test::run_command(FLOWSYNTH_CARDS_BINARY, {"describe", "d.dat"}, {{"d.dat", "AONLY A TITLE\n"}});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("The run stops before its ending job"), std::string::npos) << r.out;
  r = test::run_command(FLOWSYNTH_CARDS_BINARY, {"describe"}, {});
  EXPECT_EQ(r.status, 64);
}

}  // namespace
}  // namespace flowsynth::describe
