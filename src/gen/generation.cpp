// Not built yet: hands on as the stage table says.
#include "gen/generation.h"

namespace flowsynth {
void regression_setup(Job&, Units&) {}
}  // namespace flowsynth
