// Solver of the normal equations of a standardized multiple regression.
#pragma once

#include "job/job.h"

namespace flowsynth {

// Solves CMAT(1..n, 1..n) b = CMAT(1..n, n+1) with n = SOLV.NIND (1..5): BCOEF(1..n) and
// DTRMC = sum BCOEF(i) * CMAT(i, n+1). A pivot of magnitude 1.0e-6 or less gives DTRMC = 1.5 and
// all coefficients 0.0. CMAT is not changed; AWORK is the solver's own working copy.
void LINSOL(Job& J);

}  // namespace flowsynth
