// The job's one sequence of uniform random numbers and the normal deviates made from it.
#pragma once

#include <cstdint>

#include "job/job.h"

namespace flowsynth {

// Next uniform number in (0, 1]. Any ISEED other than 759821 restarts the sequence from its seed.
float UNIRAN(std::int32_t& ISEED, std::int32_t& IYRAN);

// Six differences of twelve successive uniform numbers: mean 0, variance 1.
float normal_deviate(Job& J);

// The next n normal deviates of the sequence whose state is ISEED and IYRAN, out[0..n-1]: the
// values, and the state of the sequence afterwards, of n calls of normal_deviate, computed
// several deviates at a time.
void draw_normal_deviates(std::int32_t& ISEED, std::int32_t& IYRAN, float* out, int n);

}  // namespace flowsynth
