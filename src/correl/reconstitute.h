// Reconstitution of missing months by multiple regression plus a random component.
#pragma once

#include "job/job.h"

namespace flowsynth {

// Stage T6 with MISS = 1: every Q(t,s) = BIG filled, in time and slot order; QFLAG "E".
// One normal deviate (twelve uniform numbers) per filled month, drawn after its regression is
// accepted. A last predictor whose target correlation lies outside [-1, 1] is settled without
// the solver: below -1.0 (the mark of a coefficient never computed) it explains nothing and the
// estimate is the random component alone; above 1.0 it counts as a perfect correlation.
void reconstitute(Job& J);

// True when regression coefficient b is plausible for a predictor of target correlation r:
// -1.5 < b < 0.5 when r <= 0.0, -0.5 < b < 1.5 when r >= 0.0 (r = 0.0 admits either range).
// With r = 0.3: b = 1.4 is plausible, b = 1.6 is not.
bool plausible_coefficient(double r, double b);

}  // namespace flowsynth
