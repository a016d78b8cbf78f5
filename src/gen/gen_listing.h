// The listing and punch of generated flows: the period heading, and for each station of the pass
// its header, the control lines of a long period and one row (and card) per year.
#pragma once

#include "driver/job.h"
#include "records/units.h"

namespace flowsynth {

// A new page, " GENERATED FLOWS FOR PERIOD" with IPER, and " PASS" with IPASS when NPASS >= 2.
void period_heading(Job& J, Units& io);

// The generated flows of the pass: converts the deviates of every slot 1..NSTA to flows, in
// listing order (slot by slot, year by year, month by month), and prints and punches the slots
// new in the pass (s > NSTAPV). Years numbered 0 or less (the warm-up) are neither converted nor
// listed; recorded months kept by a projection (t <= ITLAST) are listed as they stand.
void list_generated_period(Job& J, Units& io);

// The two halves of list_generated_period. The conversion of every slot of the pass (its period
// statistics, YRSG, and the flows of its listed months) writes nothing on a unit; the listing
// then prints and punches the converted flows, slot by slot, as the whole listing would.
void convert_generated_period(Job& J);
void list_converted_period(Job& J, Units& io);

}  // namespace flowsynth
