// Not built yet: hands on as the stage table says.
#include "gen/passes.h"

namespace flowsynth {
bool end_of_pass(Job&, Units&) { return false; }
}  // namespace flowsynth
