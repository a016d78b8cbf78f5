// Not built yet: hands on as the stage table says.
#include "deck/group_cards.h"

namespace flowsynth {
void build_month_table(Job&) {}
void read_group_cards(Job&, Units&) {}
void read_consistency_cards(Job&, Units&) {}
void read_statistics_cards(Job&, Units&) {}
}  // namespace flowsynth
