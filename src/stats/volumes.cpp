// Not built yet: hands on as the stage table says.
#include "stats/volumes.h"

namespace flowsynth {
void recorded_volumes(Job&, Units&) {}
void completed_record_volumes(Job&, Units&) {}
void period_volumes(Job&, Units&) {}
}  // namespace flowsynth
