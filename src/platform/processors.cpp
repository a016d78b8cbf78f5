#include "platform/processors.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace flowsynth::platform {

int affinity_processors() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
#endif
  return 0;
}

}  // namespace flowsynth::platform
