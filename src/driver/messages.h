// The data-error messages of the report. Each writes its one line and abandons the job: the run
// goes on at the search for the next title card.
#pragma once

#include "driver/job.h"
#include "records/units.h"

namespace flowsynth {

// "(/,' DIMENSION EXCEEDED',5X,'NYRS',I4,...)" with the current NYRS, NSTA, NCOMB and IPASS.
[[noreturn]] void dimension_exceeded(Job& J, Units& io);
// "(/,' DATA OUT OF ORDER')": a statistics card for another station than the expected one.
[[noreturn]] void data_out_of_order(Job& J, Units& io);
// "(/,' UNACCEPTABLE YEAR',I5)" with the year as punched.
[[noreturn]] void unacceptable_year(Job& J, Units& io, int year);
// "(' CORRELATION MATRIX INCONSISTENT')": the consistency adjustment gave up.
[[noreturn]] void correlation_matrix_inconsistent(Job& J, Units& io);

}  // namespace flowsynth
