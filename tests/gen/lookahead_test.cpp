// Generation ahead of the listing: the periods that threads generate, convert and list from
// copies of the job are taken only when the job holds what they were computed from, and then
// they are the job's own, bit for bit.
#include "gen/lookahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "driver/run.h"
#include "gen/gen_fixture.h"
#include "gen/gen_listing.h"
#include "gen/generation.h"
#include "support.h"

namespace flowsynth {
namespace {

// A two-station job at the start of its schedule: a lag-one regression with a random part,
// skewed columns and a tandem group, so that every step of the conversion is at work.
std::unique_ptr<Job> schedule_job(int years, int period) {
  auto J = test::generation_job(2);
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= 2; ++s) {
      J->RESID(m, s) = 0.8;
      J->SKEW(m, s) = s == 1 ? 0.4 : -0.3;
      for (int j = 1; j <= 2; ++j) J->COEF(m, s, j) = j == s ? 0.5 : 0.2;
    }
  J->NUPST(2) = 1;
  J->KUSTA(2, 1) = 1;
  J->NYRG = years;
  J->NYMXG = period;
  J->IYBEG = 1;
  J->IPASS = 1;
  J->IPER = 0;
  J->ITLAST = 0;
  return J;
}

// The warm-up of the schedule, as the job itself would run it.
void warm_up(Job& J) {
  random_start(J);
  J.NYPER = 2;
  J.IYEAR = -2;
}

// From one thread, taking up every stage in turn, to one a stage.
class TakenPeriod : public testing::TestWithParam<int> {};

TEST_P(TakenPeriod, IsTheJobsOwn) {
  auto J = schedule_job(60, 30);
  auto ahead = PeriodLookahead::start(*J, GetParam());
  ASSERT_NE(ahead, nullptr);
  auto own = std::make_unique<Job>(*J);

  warm_up(*J);
  warm_up(*own);
  ASSERT_TRUE(ahead->take(*J));
  generate_period(*own);
  convert_generated_period(*own);
  for (Job* j : {J.get(), own.get()}) j->IYEAR = j->IYRB + j->NYPER;  // as the listing leaves it

  // The first period after the warm-up: 30 years, rescaled (more than 19).
  J->NYPER = own->NYPER = 30;
  ASSERT_TRUE(ahead->take(*J));
  generate_period(*own);
  convert_generated_period(*own);
  EXPECT_EQ(J->ISEED, own->ISEED);
  EXPECT_EQ(J->IYRAN, own->IYRAN);
  EXPECT_EQ(J->IYRB, own->IYRB);
  EXPECT_EQ(J->YRSG.f(), own->YRSG.f());
  for (int s = 1; s <= MAXSTA; ++s) EXPECT_EQ(J->ZVAL(s).f(), own->ZVAL(s).f()) << s;
  for (int s = 1; s <= 2; ++s) {
    for (int m = 1; m <= 12; ++m) {
      EXPECT_EQ(J->GMEAN(m, s).f(), own->GMEAN(m, s).f()) << m << "," << s;
      EXPECT_EQ(J->GSD(m, s).f(), own->GSD(m, s).f()) << m << "," << s;
    }
    for (int t = 2; t <= month_index(30, 12); ++t)
      ASSERT_EQ(J->Q(t, s).f(), own->Q(t, s).f()) << t << "," << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, TakenPeriod, testing::Range(1, PeriodLookahead::kMostThreads + 1),
                         testing::PrintToStringParamName());

// A job whose state is not the one the period was computed from gets nothing from the thread,
// and is left as it was.
TEST(PeriodLookahead, DeclinedWhenTheJobChanged) {
  struct Case {
    const char* change;
    void (*apply)(Job&);
  };
  const Case cases[] = {
      {"a deviate it starts from", [](Job& J) { J.ZVAL(2) = 0.25; }},
      {"the random numbers", [](Job& J) { J.IYRAN = J.IYRAN + 2; }},
      {"a regression coefficient", [](Job& J) { J.COEF(7, 2, 1) = 0.21; }},
      {"a standard deviation of the logarithms", [](Job& J) { J.STDDEV(3, 1) = 0.3; }},
      {"the tandem group", [](Job& J) { J.NUPST(2) = 0; }},
      {"the length of the period", [](Job& J) { J.NYPER = 3; }},
      {"the combinations", [](Job& J) {
         J.NCOMB = 1;
         J.NSTCMB(1) = 2;
         J.KCOMB(1, 1) = 1;
         J.KCOMB(1, 2) = 2;
       }},
      {"the punch switch", [](Job& J) { J.IPCHQ = 1; }},
  };
  for (const Case& c : cases) {
    auto J = schedule_job(10, 10);
    auto ahead = PeriodLookahead::start(*J, 2);
    ASSERT_NE(ahead, nullptr);
    warm_up(*J);
    c.apply(*J);
    const auto before = std::make_unique<Job>(*J);
    EXPECT_FALSE(ahead->take(*J)) << c.change;
    EXPECT_EQ(J->IYRAN, before->IYRAN) << c.change;
    EXPECT_EQ(J->Q(2, 1).f(), before->Q(2, 1).f()) << c.change;
  }
}

TEST(PeriodLookahead, OnlyForJobsOfOnePassWithoutProjections) {
  EXPECT_NE(PeriodLookahead::start(*schedule_job(10, 10), 2), nullptr);
  auto two_passes = schedule_job(10, 10);
  two_passes->NPASS = 2;
  EXPECT_EQ(PeriodLookahead::start(*two_passes, 2), nullptr);
  auto projections = schedule_job(10, 10);
  projections->NPROJ = 1;
  EXPECT_EQ(PeriodLookahead::start(*projections, 2), nullptr);
  EXPECT_EQ(PeriodLookahead::start(*schedule_job(0, 10), 2), nullptr);
  EXPECT_EQ(PeriodLookahead::start(*schedule_job(500, 101), 2), nullptr);  // beyond the flow table
  EXPECT_EQ(PeriodLookahead::start(*schedule_job(10, 10), 0), nullptr);    // no threads asked for
}

// Whole runs with and without generation ahead give the same report and cards, byte for byte,
// over schedules of every shape: periods of 100 years with a short last one, NYMXG 0, periods
// of 19 and 20 years (rescaled from 20 on), periods of one, two and three years (fewer years
// than the stages that share them out), and a single period.
std::string with_schedule(std::string deck, int nyrg, int nymxg) {
  // NYRG and NYMXG: columns 33-48 of the first job-control card, the fourth card of the deck.
  std::size_t at = 0;
  for (int line = 1; line < 4; ++line) at = deck.find('\n', at) + 1;
  char fields[17];
  std::snprintf(fields, sizeof fields, "%8d%8d", nyrg, nymxg);
  deck.replace(at + 32, 16, fields);
  return deck;
}

TEST(PeriodLookahead, WholeRunsAreTheSameWithoutIt) {
  const std::string colorado = test::read_test_file("../examples/colorado/colorado.dat");
  ASSERT_FALSE(colorado.empty());
  const struct {
    int nyrg, nymxg, threads;
  } schedules[] = {{250, 100, 6}, {130, 0, 2}, {57, 19, 3}, {60, 20, 1},  {7, 1, 4},
                   {40, 100, 5},  {250, 100, 2}, {7, 1, 9},  {10, 3, 9}, {5, 2, 8}};
  for (const auto& sc : schedules) {
    const std::string d = with_schedule(colorado, sc.nyrg, sc.nymxg);
    MemoryOut r1(3, "report"), c1(13, "cards"), r2(3, "report"), c2(13, "cards");
    std::string d1, d2;
    RunLimits ahead, serial;
    ahead.ahead_threads = sc.threads;
    serial.ahead_threads = 0;
    EXPECT_EQ(run_in_memory(d, test::kStamp, r1, c1, &d1, nullptr, ahead), 0) << d1;
    EXPECT_EQ(run_in_memory(d, test::kStamp, r2, c2, &d2, nullptr, serial), 0) << d2;
    EXPECT_NE(r1.text().find(" GENERATED FLOWS FOR PERIOD"), std::string::npos);
    const std::string at = "NYRG " + std::to_string(sc.nyrg) + " NYMXG " +
                           std::to_string(sc.nymxg) + " threads " + std::to_string(sc.threads);
    EXPECT_TRUE(r1.text() == r2.text()) << at;
    EXPECT_TRUE(c1.text() == c2.text()) << at;
  }
}

// One crew of threads serves every job of a run: two jobs that generate ahead, one after the
// other, with a job between them that only analyses its record.
TEST(PeriodLookahead, OneCrewServesTheJobsOfARun) {
  const std::string colorado = test::read_test_file("../examples/colorado/colorado.dat");
  const std::size_t ending = colorado.find("\nA END OF THE RUN");
  ASSERT_NE(ending, std::string::npos);
  const std::string job = colorado.substr(0, ending + 1), end = colorado.substr(ending + 1);
  const std::string d =
      with_schedule(job, 150, 100) + with_schedule(job, 0, 100) + with_schedule(job, 57, 19) + end;
  for (int threads : {2, 9}) {
    MemoryOut r1(3, "report"), c1(13, "cards"), r2(3, "report"), c2(13, "cards");
    std::string d1, d2;
    RunLimits ahead, serial;
    ahead.ahead_threads = threads;
    serial.ahead_threads = 0;
    EXPECT_EQ(run_in_memory(d, test::kStamp, r1, c1, &d1, nullptr, ahead), 0) << d1;
    EXPECT_EQ(run_in_memory(d, test::kStamp, r2, c2, &d2, nullptr, serial), 0) << d2;
    int schedules = 0;
    for (std::size_t at = 0; (at = r1.text().find(" GENERATED FLOWS FOR PERIOD  1\n", at)) !=
                             std::string::npos;
         ++at)
      ++schedules;
    EXPECT_EQ(schedules, 2);
    EXPECT_TRUE(r1.text() == r2.text()) << threads << " threads";
    EXPECT_TRUE(c1.text() == c2.text()) << threads << " threads";
  }
}

// A crew has the threads asked for, one a stage at most, once it is started.
TEST(AheadCrew, ThreadsAsAskedForAtMostOneAStage) {
  const struct {
    int wanted, threads;
  } cases[] = {{0, 0}, {1, 1}, {4, 4}, {9, 9}, {15, 9}};
  for (const auto& c : cases) {
    AheadCrew crew(c.wanted);
    EXPECT_EQ(crew.threads(), 0) << c.wanted << ", not started";
    crew.start();
    crew.start();  // once only
    EXPECT_EQ(crew.threads(), c.threads) << c.wanted;
  }
}

TEST(AheadCrew, OneAProcessorNoneOnOne) {
  AheadCrew crew(kAheadAsProcessorsAllow);
  crew.start();
  const int processors = processors_available();
  EXPECT_EQ(crew.threads(), processors >= 2 ? std::min(processors, AheadCrew::kMostThreads) : 0);
}

// The processors of the machine as the system confines this process to them.
TEST(ProcessorsAvailable, AreSomeOfTheMachines) {
  const int n = processors_available();
  EXPECT_GE(n, 1);
  const unsigned machine = std::thread::hardware_concurrency();
  if (machine > 0) {
    EXPECT_LE(n, static_cast<int>(machine));
  }
}

TEST(ProcessorsAvailable, CountedFromTheAffinityList) {
  const struct {
    const char* list;
    int count;
  } cases[] = {{"0", 1}, {"0-14", 15}, {"0-3,8,10-11", 7}, {"5,7", 2},
               {"", 0},  {"x", 0},     {"3-1", 0},         {"0-", 0}, {"0,,1", 0}};
  for (const auto& c : cases) EXPECT_EQ(processors_in_list(c.list), c.count) << c.list;
}

}  // namespace
}  // namespace flowsynth
