// The job tables: a run of one series copied in one move, within the table or not at all.
#include "job/tables.h"

#include <gtest/gtest.h>

namespace flowsynth {
namespace {

using Series = Table2<Real, 8, 3>;

// Months 1..8 of series 1..3, each value telling its place: 10 * s + t.
Series numbered() {
  Series q;
  for (int s = 1; s <= 3; ++s)
    for (int t = 1; t <= 8; ++t) q(t, s) = 10.0 * s + t;
  return q;
}

TEST(TableRuns, CopyExactlyTheMonthsOfTheirSeries) {
  const struct {
    int s, first, last;
  } runs[] = {{2, 3, 6}, {1, 1, 8}, {3, 8, 8}, {2, 5, 4}, {1, 1, 1}};
  const Series from = numbered();
  for (const auto& r : runs) {
    Series to;
    to.fill(-1.0);
    to.copy_run(from, r.s, r.first, r.last);
    for (int s = 1; s <= 3; ++s)
      for (int t = 1; t <= 8; ++t) {
        const bool in_run = s == r.s && t >= r.first && t <= r.last;
        EXPECT_EQ(static_cast<double>(to(t, s)), in_run ? 10.0 * s + t : -1.0)
            << "run " << r.s << ": " << r.first << ".." << r.last << ", at " << t << ", " << s;
      }
  }
}

TEST(TableRunsDeathTest, OutsideTheTableStopTheRun) {
  const Series from = numbered();
  Series to;
  EXPECT_DEATH(to.copy_run(from, 1, 5, 9), "table index 9 outside 1..8");
  EXPECT_DEATH(to.copy_run(from, 1, 0, 3), "table index 0 outside 1..8");
  EXPECT_DEATH(to.copy_run(from, 4, 1, 3), "table index 4 outside 1..3");
}

}  // namespace
}  // namespace flowsynth
