// Not built yet: hands on as the stage table says.
#include "deck/flow_cards.h"

namespace flowsynth {
void setup_slots(Job&) {}
void read_flow_cards(Job&, Units&) {}
}  // namespace flowsynth
