// Not built yet: hands on as the stage table says.
#include "correl/linsol.h"

namespace flowsynth {
void LINSOL(Job&) {}
}  // namespace flowsynth
