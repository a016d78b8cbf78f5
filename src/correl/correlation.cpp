// Not built yet: hands on as the stage table says.
#include "correl/correlation.h"

namespace flowsynth {
void compute_correlations(Job&) {}
void correlation_report(Job&, Units&) {}
void fill_undefined_correlations(Job&) {}
bool correlation_from_sums(const Job&, int, int, int, Real*) { return false; }
}  // namespace flowsynth
