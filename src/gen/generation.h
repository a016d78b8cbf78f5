// The lag-one multi-station generation model: regression set-up, starting states, generation of
// a period, and the conversion of generated deviates to flows.
#pragma once

#include "driver/job.h"
#include "records/units.h"

namespace flowsynth {

// COEF and RESID for every month and slot 1..NSTA; an inadmissible regression sets ISTAGE = 2,
// runs the consistency adjustment and starts again.
void regression_setup(Job& J, Units& io);

}  // namespace flowsynth
