// Measuring side by side: every index is worked on exactly once, whatever the number of
// threads, and the call returns only when all are done.
#include "validate/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace flowsynth::validate {
namespace {

TEST(ForEachIndex, EveryIndexOnceOnAnyNumberOfThreads) {
  struct Case {
    int n, threads;
  } cases[] = {{0, 4}, {1, 4}, {3, 8}, {101, 1}, {101, 4}, {1000, 8}};
  for (const Case& c : cases) {
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.n));
    for_each_index(c.n, c.threads, [&](int i) { seen[static_cast<std::size_t>(i)]++; });
    for (int i = 0; i < c.n; ++i)
      EXPECT_EQ(seen[static_cast<std::size_t>(i)].load(), 1) << c.n << " on " << c.threads;
  }
  const int t = usable_threads();
  EXPECT_GE(t, 1);
  EXPECT_LE(t, 16);
}

}  // namespace
}  // namespace flowsynth::validate
