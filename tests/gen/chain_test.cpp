// Generation ahead on a chain of threads: whole runs give the report and cards of the job's
// thread alone, byte for byte, over schedules of every shape; the chain serves only the
// schedules it can follow; the default thread count follows the processors the process may use.
#include "gen/chain.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <cstdio>
#include <string>
#include <thread>

#include "driver/run.h"
#include "gen/gen_fixture.h"
#include "support.h"

namespace flowsynth {
namespace {

// The deck with `value` in columns from..from+7 of card `card` (1 the first card).
std::string with_field(std::string deck, int card, int from, int value) {
  std::size_t at = 0;
  for (int line = 1; line < card; ++line) at = deck.find('\n', at) + 1;
  char field[9];
  std::snprintf(field, sizeof field, "%8d", value);
  deck.replace(at + from - 1, 8, field);
  return deck;
}

// The example deck (four gauges with missing months, a combination, a tandem group, punched
// flows) with NYRG, NYMXG and IPCHQ of the first job-control card (card 4) as given.
std::string colorado(int nyrg, int nymxg, int ipchq = 1) {
  std::string d = test::read_test_file("../examples/colorado/colorado.dat");
  d = with_field(d, 4, 33, nyrg);
  d = with_field(d, 4, 41, nymxg);
  return with_field(d, 4, 57, ipchq);
}

struct Outcome {
  int status = 0;
  std::string report, cards, diagnostic, notes;
};

// A run of `deck` generating on `threads` threads; with `one_unit` the report and the cards go
// to one unit, as when both are the console.
Outcome run(const std::string& deck, int threads, bool one_unit = false) {
  MemoryOut report(3, "report"), cards(13, "cards"), notes(0, "standard error");
  RunLimits limits;
  limits.threads = threads;
  Outcome o;
  o.status = run_in_memory(deck, test::kStamp, report, one_unit ? report : cards, &o.diagnostic,
                           &notes, limits);
  o.report = report.text();
  o.cards = cards.text();
  o.notes = notes.text();
  return o;
}

void expect_same_with_threads(const std::string& deck, const std::string& what,
                              bool one_unit = false) {
  const Outcome alone = run(deck, 0, one_unit);
  EXPECT_EQ(alone.status, 0) << what << ": " << alone.diagnostic;
  for (int threads : {2, 3}) {
    const Outcome chained = run(deck, threads, one_unit);
    EXPECT_EQ(chained.status, alone.status) << what << ", " << threads << " threads";
    // Compared whole: a difference anywhere fails (the texts are megabytes, not printed).
    EXPECT_TRUE(chained.report == alone.report) << what << ", " << threads << " threads";
    EXPECT_TRUE(chained.cards == alone.cards) << what << ", " << threads << " threads";
    EXPECT_EQ(chained.notes, alone.notes) << what << ", " << threads << " threads";
  }
}

// Schedules of every shape: periods of 100 years with a short last one, NYMXG 0 (periods of 100
// and no volume tables), periods of 19 and 20 years (rescaled from 20 on), periods of one to
// three years, one period shorter than NYMXG, more periods than the chain holds at once, and
// without the punch.
TEST(GenerationChain, RunsAreThoseOfTheJobsThreadAlone) {
  const struct {
    int nyrg, nymxg, ipchq;
  } schedules[] = {{250, 100, 1}, {130, 0, 1}, {57, 19, 1}, {60, 20, 1}, {7, 1, 1},
                   {40, 100, 1},  {10, 3, 1},  {5, 2, 1},   {1, 1, 1},   {30, 20, 0}};
  for (const auto& sc : schedules) {
    const std::string what = "NYRG " + std::to_string(sc.nyrg) + " NYMXG " +
                             std::to_string(sc.nymxg) + " IPCHQ " + std::to_string(sc.ipchq);
    const std::string d = colorado(sc.nyrg, sc.nymxg, sc.ipchq);
    expect_same_with_threads(d, what);
  }
  // Report and cards on one unit: the cards among the rows, in the order written.
  expect_same_with_threads(colorado(45, 20), "one unit", true);
  // Found by fuzzing: stations 101 and 102 are deleted for too few values, and the combination
  // of the two still names their slots, beyond the one station generated. It reads there what
  // the flow table holds as the schedule starts; periods of the ring that started empty gave
  // other volumes for the combination on the chain than on the job's thread.
  expect_same_with_threads(test::read_test_file("decks/fuzz_combination_of_deleted_stations.dat"),
                           "combination of deleted stations");
  // Flows too wide for the rows and the cards, named on standard error from the chain's counts.
  const std::string too_wide = test::read_test_file("decks/stats_flows_too_wide.dat");
  expect_same_with_threads(too_wide, "flows too wide");
  expect_same_with_threads(too_wide, "flows too wide, one unit", true);
  EXPECT_NE(run(too_wide, 3).notes.find("GENERATED FLOWS FOR PERIOD 1, station 12"),
            std::string::npos);
}

// Each schedule of a run gets a chain of its own, and the jobs it cannot serve (several passes,
// projections) are the job's thread's alone: a generating job, one that only analyses its
// record, one of two passes, one with projections, and one more generating job.
TEST(GenerationChain, ServesTheSchedulesItCanFollowInARun) {
  // The first job of a deck, as far as the next title card.
  const auto first_job = [](const std::string& d) { return d.substr(0, d.find("\nA", 1) + 1); };
  const std::string job = first_job(colorado(150, 100));
  const std::string analysis = with_field(job, 4, 33, 0);
  std::string projections = with_field(job, 5, 33, 2);  // NPROJ 2 of April 1950 to 1952
  projections = with_field(projections, 5, 41, 1950);
  projections = with_field(projections, 5, 49, 4);
  projections = with_field(projections, 5, 57, 1952);
  const std::string passes = first_job(test::read_test_file("decks/pass_two_passes.dat"));
  const std::string example = colorado(57, 19);
  const std::string d = job + analysis + passes + projections + example;  // and its ending job
  const Outcome alone = run(d, 0);
  std::size_t first_periods = 0;
  for (std::size_t at = 0;
       (at = alone.report.find(" GENERATED FLOWS FOR PERIOD  1\n", at)) != std::string::npos; ++at)
    ++first_periods;
  EXPECT_EQ(first_periods, 5u);  // the first job, both passes, the projections, the last job
  expect_same_with_threads(d, "five jobs");
}

TEST(GenerationChain, OnlyForSchedulesOfOnePassWithoutProjections) {
  struct Case {
    const char* what;
    void (*change)(Job&);
    bool suits;
  };
  const Case cases[] = {
      {"one pass, years to generate", [](Job&) {}, true},
      {"periods of 100 years", [](Job& J) { J.NYMXG = 0; }, true},
      {"two passes", [](Job& J) { J.NPASS = 2; }, false},
      {"projections", [](Job& J) { J.NPROJ = 1; }, false},
      {"no years", [](Job& J) { J.NYRG = 0; }, false},
      {"periods beyond the flow table", [](Job& J) { J.NYMXG = 101; }, false},
      {"no stations", [](Job& J) { J.NSTA = 0; }, false},
  };
  for (const Case& c : cases) {
    auto J = test::generation_job(2);
    J->NYRG = 50;
    J->NYMXG = 20;
    c.change(*J);
    EXPECT_EQ(GenerationChain::suits(*J), c.suits) << c.what;
  }
}

// At most three, and none on one processor, where threads would only take turns.
TEST(DefaultGenerationThreads, FollowTheProcessorsAllowed) {
  const int n = default_generation_threads();
  EXPECT_TRUE(n == 0 || n == 2 || n == 3) << n;
  if (std::thread::hardware_concurrency() == 1) {
    EXPECT_EQ(n, 0);
  }
#if defined(__linux__)
  // A thread confined to one processor, then to two, counts those (the affinity mask is the
  // calling thread's).
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int first[2] = {-1, -1};
  for (int cpu = 0, found = 0; cpu < CPU_SETSIZE && found < 2; ++cpu)
    if (CPU_ISSET(cpu, &all)) first[found++] = cpu;
  for (int count : {1, 2}) {
    if (first[count - 1] < 0) continue;
    int seen = -1;
    std::thread t([&] {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (int k = 0; k < count; ++k) CPU_SET(first[k], &some);
      if (sched_setaffinity(0, sizeof some, &some) == 0) seen = default_generation_threads();
    });
    t.join();
    EXPECT_EQ(seen, count == 1 ? 0 : 2) << count << " processors";
  }
#endif
}

}  // namespace
}  // namespace flowsynth
