// Not built yet: hands on as the stage table says.
#include "stats/generalized.h"

namespace flowsynth {
void generalized_statistics(Job&, Units&) {}
}  // namespace flowsynth
