// Not built yet: hands on as the stage table says.
#include "correl/reconstitute.h"

namespace flowsynth {
void reconstitute(Job&) {}
}  // namespace flowsynth
