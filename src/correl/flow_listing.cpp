// Not built yet: hands on as the stage table says.
#include "correl/flow_listing.h"

namespace flowsynth {
void flows_listing(Job&, Units&) {}
}  // namespace flowsynth
