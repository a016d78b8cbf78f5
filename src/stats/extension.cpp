// Not built yet: hands on as the stage table says.
#include "stats/extension.h"

namespace flowsynth {
void record_extension(Job&, Units&) {}
void consistency_limits(Job&) {}
}  // namespace flowsynth
