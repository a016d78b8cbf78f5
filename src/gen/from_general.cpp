// Not built yet: hands on as the stage table says.
#include "gen/from_general.h"

namespace flowsynth {
void statistics_from_general(Job& J) { J.IGNRL = 0; J.MISS = 0; }
}  // namespace flowsynth
