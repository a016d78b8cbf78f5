#include "validate/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace flowsynth::validate {

int usable_threads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int n = 1;
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
  return std::clamp(n, 1, 16);
}

void for_each_index(int n, int threads, const std::function<void(int)>& work) {
  // Each thread takes the next index not yet taken until none is left; the calling thread
  // takes its share too, then waits for the others to finish theirs.
  std::atomic<int> next{0};
  auto take = [&] {
    for (int i = next.fetch_add(1); i < n; i = next.fetch_add(1)) work(i);
  };
  std::vector<std::thread> crew;
  for (int t = 1; t < std::min(threads, n); ++t) crew.emplace_back(take);
  take();
  for (std::thread& t : crew) t.join();
}

}  // namespace flowsynth::validate
