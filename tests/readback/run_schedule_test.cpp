// The generation schedule as the listing of a job's generated flows follows it: which pass of
// which period lists which years, and where a job's generation stops.
#include "readback/run_schedule.h"

#include <gtest/gtest.h>

#include <tuple>

namespace flowsynth::readback {
namespace {

// pass, period, IYRB, IYBEG, NYPER, ITLAST of every pass listed.
using Listed = std::tuple<int, int, int, int, int, int>;

std::vector<Listed> schedule(const GenerationStart& g) {
  GenerationSchedule s(g);
  std::vector<Listed> out;
  ListedPass p;
  while (s.next(&p) && out.size() < 100) {
    out.emplace_back(p.pass, p.period, p.IYRB, p.IYBEG, p.NYPER, p.ITLAST);
    EXPECT_EQ(p.NSTA, g.passes[static_cast<std::size_t>(p.pass - 1)].NSTA);
  }
  return out;
}

GenerationStart start(int nyrg, int nymxg, int npass = 1) {
  GenerationStart g;
  g.NYRG = nyrg;
  g.NYMXG = nymxg;
  g.NPASS = npass;
  g.IYRA = 1949;
  g.IMNTH = 9;
  g.NYRS = 5;
  for (int p = 1; p <= std::max(npass, 1); ++p) {
    GenerationStart::Pass slots;
    slots.KFIRST = p == 1 ? 1 : 2;
    slots.NSTA = 2;
    slots.ISTA = {100 + p, 200 + p};
    g.passes.push_back(slots);
  }
  return g;
}

GenerationStart projections(int nproj, int iyrpj, int mthpj, int lyrpj, int nyrg, int npass = 1) {
  GenerationStart g = start(nyrg, 5, npass);
  g.NPROJ = nproj;
  g.IYRPJ = iyrpj;
  g.MTHPJ = mthpj;
  g.LYRPJ = lyrpj;
  return g;
}

TEST(RunSchedule, PassesAndPeriodsInTheOrderOfTheListing) {
  struct Case {
    const char* what;
    GenerationStart g;
    std::vector<Listed> listed;
  } cases[] = {
      {"a warm-up, periods of NYMXG years and a short last one", start(250, 100),
       {{1, 0, -2, 1, 2, 0}, {1, 1, 0, 1, 100, 0}, {1, 2, 100, 1, 100, 0}, {1, 3, 200, 1, 50, 0}}},
      {"NYMXG 0: periods of 100 years", start(150, 0),
       {{1, 0, -2, 1, 2, 0}, {1, 1, 0, 1, 100, 0}, {1, 2, 100, 1, 50, 0}}},
      {"NYMXG above 100 ends the job at its first period", start(300, 150), {{1, 0, -2, 1, 2, 0}}},
      {"two passes: a warm-up each, periods replay both, a short last period its first only",
       start(3, 2, 2),
       {{1, 0, -2, 1, 2, 0}, {2, 0, -2, 1, 2, 0}, {1, 1, 0, 1, 2, 0}, {2, 1, 0, 1, 2, 0},
        {1, 2, 2, 1, 1, 0}}},
      // Year index 5 (1954) from its 6th month, March; the months before it are kept, in the
      // projections and in the periods after them, which keep IYBEG and ITLAST.
      {"two projections, then periods from their last year", projections(2, 1954, 3, 1956, 10),
       {{1, 1, 1953, 5, 7, 54}, {1, 2, 1953, 5, 7, 54}, {1, 3, 1956, 5, 5, 54},
        {1, 4, 1957, 5, 5, 54}}},
      {"a projection from the first month of a year keeps no month of it",
       projections(1, 1951, 10, 1951, 0), {{1, 1, 1950, 2, 2, 13}}},
      {"a projection before the record ends the job", projections(1, 1949, 3, 1950, 10), {}},
      {"a projection after the record ends the job", projections(1, 1956, 3, 1956, 10), {}},
      {"projections in a job of two passes generate nothing", projections(1, 1951, 3, 1952, 10, 2),
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(schedule(c.g), c.listed) << c.what;
}

TEST(RunSchedule, TheLastYearOfAListedPass) {
  EXPECT_EQ(last_year_number(ListedPass{1, 0, -2, 1, 2, 0, 1, 1, {}}), 0);
  EXPECT_EQ(last_year_number(ListedPass{1, 3, 200, 1, 50, 0, 1, 1, {}}), 250);
  EXPECT_EQ(last_year_number(ListedPass{1, 1, 1953, 5, 7, 54, 1, 1, {}}), 1956);
  EXPECT_EQ(last_year_number(ListedPass{1, 1, 7, 5, 4, 0, 1, 1, {}}), 7);  // no year
}

}  // namespace
}  // namespace flowsynth::readback
