// The passes of a job: the end of a pass, the pass card of the next one, and the stations it
// keeps from the earlier passes, read back from the scratch files.
#pragma once

#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// End of a pass after its regression set-up. With several passes the pass's group goes to
// scratch file A first: its header and the station records with the statistics, COEF and RESID
// of every slot. While IPASS < NPASS the next pass begins: a page heading, its pass card, the
// PASS lines, KFIRST, and its kept stations read back into slots 1..NSTAPV; the function then
// returns true and the job goes on at the pass start. Otherwise it returns false: the last pass
// is analysed, and the generation schedule starts.
//
// Data errors end the job (JobEnd) with their report line: a 21st pass or a pass card that keeps
// fewer than 0 or more than 5 stations (DIMENSION EXCEEDED), and a kept station that the
// scratch files do not hold where the pass card puts it
// (" STATION  nnn OF THE PASS CARD NOT FOUND IN EARLIER PASSES").
bool end_of_pass(Job& J, Units& io);

}  // namespace flowsynth
