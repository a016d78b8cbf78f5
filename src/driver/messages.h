// The data-error messages of the report. Each writes its one line and abandons the job: the run
// goes on at the search for the next title card.
#pragma once

#include <string_view>

#include "driver/job.h"
#include "records/units.h"

namespace flowsynth {

// Each message may carry `why`: what was wrong with the card last read, in the user's words.
// Besides the report line, the job's abandonment is noted on standard error as
// "flowsynth: unit 1 (basin.dat), card 58: <why>; job 2 abandoned".

// "(/,' DIMENSION EXCEEDED',5X,'NYRS',I4,...)" with the current NYRS, NSTA, NCOMB and IPASS.
[[noreturn]] void dimension_exceeded(Job& J, Units& io, std::string_view why = {});
// "(/,' DATA OUT OF ORDER')": a statistics card for another station than the expected one.
[[noreturn]] void data_out_of_order(Job& J, Units& io, std::string_view why = {});
// "(/,' UNACCEPTABLE YEAR',I5)" with the year as punched.
[[noreturn]] void unacceptable_year(Job& J, Units& io, int year, std::string_view why = {});
// "(' CORRELATION MATRIX INCONSISTENT')": the consistency adjustment gave up.
[[noreturn]] void correlation_matrix_inconsistent(Job& J, Units& io);

// Notes on standard error that the job ends without a report message (a repair that gave up).
void note_job_end(Job& J, Units& io, std::string_view why);

}  // namespace flowsynth
