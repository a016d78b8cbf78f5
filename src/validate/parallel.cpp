#include "validate/parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/processors.h"

namespace flowsynth::validate {

int usable_threads() {
  const int n = platform::affinity_processors();
  return std::clamp(n > 0 ? n : 1, 1, 16);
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
