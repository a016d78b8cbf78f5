// The run driver: console dialogue, file units, the job loop and the stage sequence of a job.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "job/job.h"
#include "job/messages.h"
#include "records/heading.h"
#include "records/units.h"

namespace flowsynth {

// The stages of a job, as the stage table names them; Search is the title-card search where
// every job starts and ends, PassStart the pass start, RunEnd the normal end of the run.
enum class Stage { Search, PassStart, T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, RunEnd };

// Bounds on the work of one run, and the threads it generates on.
//
// The bounds are for the fuzzing harness only; a real run has none. A deck may ask for up to
// 99,999,999 years of synthetic flows or projections, which a real run carries out but a fuzzer
// cannot wait for. Zero means no bound. The bounds act after the job-control echo, so the report
// still shows the values as punched: NYRG and NPROJ are cut to their bounds, and the job after
// the first max_jobs ends the run as an ending job would.
struct RunLimits {
  int max_jobs = 0;
  int max_years_generated = 0;  // NYRG
  int max_projections = 0;      // NPROJ
  // The threads that the generation of a job of one pass without projections runs on, the job's
  // own included: 0 or 1 for the job's thread alone, 2 or 3 for a chain that generates, converts
  // and lists the periods ahead of the job (gen/chain.h). The report and cards are the same
  // either way. The program takes default_generation_threads(); tests and the fuzzing harness
  // choose.
  int threads = 0;
};

// Carries out one stage and returns the next. Data errors end the job (JobEnd) and fatal input
// errors the run (FatalError); both are left to the caller.
Stage run_stage(Job& J, Units& io, Stage stage, const RunLimits& limits = {});

// What the end of a job short of its last stage writes, where the job loop catches it: the report
// line of a data error, and the line on standard error that says why, counted in NJCUT for the
// exit status.
void report_job_end(Job& J, Units& io, const JobEnd& e);

// Runs the job loop over open units until the ending job. FatalError propagates.
void run_jobs(Job& J, Units& io, const RunLimits& limits = {});

// The file names of a run that are given beforehand (on the command line) instead of answered
// on the console. A name given is neither prompted for nor read; an empty report or card name
// sends that output to standard output, without the console line ("Unit 3") that a blank
// answer writes. A name is taken as it is: the caller cuts or checks it as it would an answer.
// With `deck_from_input` the deck is read from the input stream (`in` of run_program) instead of
// a file, and nothing is asked on the console.
struct RunFiles {
  std::optional<std::string> deck, report, cards;
  bool deck_from_input = false;
};

// The whole program: stamp, console dialogue on `in` / `out` for the names not `given`, the
// units, the job loop. An output file that is the deck, or the two outputs one file, ends the
// run before any file is created. Returns the exit status (records/errors.h); a fatal error is
// reported on `err` as "flowsynth: <text>".
int run_program(std::FILE* in, std::FILE* out, std::FILE* err, const ClockReading& clock,
                const RunFiles& given = {});

// A run on a deck held in memory, with report and card output in memory (tests, fuzzing).
// Returns the exit status; a fatal diagnostic goes to `diagnostic`, the notes of abandoned jobs
// to `notes` when given. `limits` bound the work of the run (the fuzzing harness).
int run_in_memory(const std::string& deck, const char* stamp, MemoryOut& report, MemoryOut& cards,
                  std::string* diagnostic, MemoryOut* notes = nullptr,
                  const RunLimits& limits = {});

}  // namespace flowsynth
