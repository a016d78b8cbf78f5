// The run driver: console dialogue, file units, the job loop and the stage sequence of a job.
#pragma once

#include <cstdio>

#include "driver/job.h"
#include "records/heading.h"
#include "records/units.h"

namespace flowsynth {

// The stages of a job, as the stage table names them; Search is the title-card search where
// every job starts and ends, PassStart the pass start, RunEnd the normal end of the run.
enum class Stage { Search, PassStart, T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, RunEnd };

// Carries out one stage and returns the next. Data errors end the job (JobEnd) and fatal input
// errors the run (FatalError); both are left to the caller.
Stage run_stage(Job& J, Units& io, Stage stage);

// Runs the job loop over open units until the ending job. FatalError propagates.
void run_jobs(Job& J, Units& io);

// The whole program: stamp, console dialogue on `in` / `out`, the units, the job loop. Returns
// the exit status; a fatal error is reported on `err` as "flowsynth: <text>".
int run_program(std::FILE* in, std::FILE* out, std::FILE* err, const ClockReading& clock);

// A run on a deck held in memory, with report and card output in memory (tests, fuzzing).
// Returns the exit status; a fatal diagnostic goes to `diagnostic`, the notes of abandoned jobs
// to `notes` when given.
int run_in_memory(const std::string& deck, const char* stamp, MemoryOut& report, MemoryOut& cards,
                  std::string* diagnostic, MemoryOut* notes = nullptr);

}  // namespace flowsynth
