// Not built yet: hands on as the stage table says.
#include "gen/consistency.h"

namespace flowsynth {
void consistency_adjustment(Job&, Units&) {}
}  // namespace flowsynth
