#include "platform/processors.h"

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>

#include <bit>
#include <cstdint>
#endif

namespace flowsynth::platform {

int affinity_processors() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
#elif defined(_WIN32)
  // The processors of the process's group that its affinity mask allows.
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0)
    return std::popcount(static_cast<std::uint64_t>(process));
#endif
  return 0;
}

}  // namespace flowsynth::platform
