// Reading a job's flows from a deck and the cards of its run: the errors that stop the page,
// each one line naming what is wrong, with its exit status.
#include "validate/input.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "support.h"
#include "validate/command.h"

namespace flowsynth::validate {
namespace {

const std::string kDeck = std::string(FLOWSYNTH_TEST_DIR) + "/../examples/colorado/colorado.dat";
const std::string kCards = std::string(FLOWSYNTH_TEST_DIR) + "/golden/colorado.crd";

TEST(ReadRunJob, CardsThatAreNotTheRunsAndJobsWithoutGeneratedFlows) {
  char tmpl[] = "/tmp/flowsynth-validate-input-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir(tmpl);
  // The run's cards without their last card.
  std::vector<std::string> cards = test::lines(test::read_test_file("golden/colorado.crd"));
  cards.pop_back();
  const std::string short_cards = (dir / "short.crd").string();
  {
    std::ofstream out(short_cards);
    for (const std::string& c : cards) out << c << "\n";
  }
  struct Case {
    std::string deck, cards;
    int job, status;
    std::string starts;  // the first words of the message
  } cases[] = {
      {kDeck, short_cards, 0, kExitData, short_cards},
      {kDeck, (dir / "none.crd").string(), 0, kExitNoInput, ""},
      {(dir / "none.dat").string(), kCards, 0, kExitNoInput, ""},
      {kDeck, kCards, 2, kExitData, kDeck + ": has no job 2"},
  };
  for (const Case& c : cases) {
    std::vector<JobSeries> jobs;
    std::string why;
    EXPECT_EQ(read_run_jobs(c.deck, c.cards, c.job, &jobs, &why), c.status) << c.cards;
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    EXPECT_EQ(why.rfind(c.starts, 0), 0u) << why;
  }

  // A job that punched no flows (IPCHQ 0) has nothing to compare.
  std::vector<std::string> deck =
      test::lines(test::read_test_file("../examples/colorado/colorado.dat"));
  deck[3].replace(56, 8, "       0");
  const std::string quiet = (dir / "quiet.dat").string(),
                    quiet_cards = (dir / "quiet.crd").string();
  {
    std::ofstream out(quiet);
    for (const std::string& c : deck) out << c << "\n";
  }
  const test::ExeResult run =
      test::run_executable(quiet + "\nreport\n" + quiet_cards + "\n", {}, "", "");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<JobSeries> jobs;
  std::string why;
  EXPECT_EQ(read_run_jobs(quiet, quiet_cards, 1, &jobs, &why), kExitData);
  EXPECT_EQ(why, quiet + ", job 1: generated no flows on " + quiet_cards +
                     " (with IPCHQ 0 they are not punched)");
  EXPECT_EQ(read_run_jobs(quiet, quiet_cards, 0, &jobs, &why), kExitData);
  EXPECT_EQ(why, quiet + ": no job generated flows on " + quiet_cards);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace flowsynth::validate
