// Reconstitution of missing months by multiple regression plus a random component.
#pragma once

#include "driver/job.h"

namespace flowsynth {

// Stage T6 with MISS = 1: every Q(t,s) = BIG filled, in time and slot order; QFLAG "E".
void reconstitute(Job& J);

}  // namespace flowsynth
