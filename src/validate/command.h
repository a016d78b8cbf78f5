// The command line of flowsynth-validate, the companion command that sets the statistics of a
// run's synthetic flows beside the record's, as one HTML page and a CSV of its numbers:
//
//   flowsynth-validate --deck basin.dat basin.crd -o basin.html --csv basin.csv
//
// It reads the deck and the card file of its run and writes only the files it is given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "validate/series.h"

namespace flowsynth::validate {

inline constexpr const char kProgram[] = "flowsynth-validate";

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 64;    // a bad command line
// The statuses of flowsynth and flowsynth-cards: 2 for input that is wrong, 3 for a file.
inline constexpr int kExitData = 2;      // the deck and cards give no job to compare
inline constexpr int kExitNoInput = 3;   // an input file cannot be opened or read
inline constexpr int kExitOutput = 3;    // an output file cannot be written

// Reads job `job` of the run of `deck` from its card file `cards` (job 0: every job of the
// deck that generated flows, in deck order). Returns kExitDone, or another exit status with
// `why` set to one line saying what is wrong (the file, the card, what was expected).
using JobReader = std::function<int(const std::string& deck, const std::string& cards, int job,
                                    std::vector<JobSeries>* jobs, std::string* why)>;

// Runs the command on `args` (without the program name), reading through `reader`: writes the
// page and the CSV, each to a new file put in place of the old one only once it is complete.
// What the command says goes to `out` (--help, --version) or to `err` (one line, opening with
// the program's name). Returns the exit status.
int run_validate_command(const std::vector<std::string>& args, const JobReader& reader,
                         std::string* out, std::string* err);

}  // namespace flowsynth::validate
