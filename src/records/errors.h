// The two ways a stage can stop short of its end. Both travel as exceptions to the job loop,
// which is the one place that catches them.
#pragma once

#include <string>

namespace flowsynth {

// Exit statuses of the program.
inline constexpr int kExitNormal = 0;
// The run reached its ending job, but a job on the way was abandoned for a data error or cut short.
inline constexpr int kExitJobsCut = 1;
inline constexpr int kExitInput = 2;     // the deck cannot be read: unreadable field, end of deck
inline constexpr int kExitFile = 3;      // a file cannot be opened, read or written
inline constexpr int kExitUsage = 64;    // a bad command line (EX_USAGE): nothing was opened

// The current job ends here. A data error has already written its one-line message to the
// report; a repair loop that gives up ends the job without one. The run goes on with the next job.
struct JobEnd {};

// The run ends here: unreadable input, the end of the deck, a file that cannot be opened or
// written. `text` names the unit and the file and says what happened.
struct FatalError {
  std::string text;
  int status = kExitInput;
};

}  // namespace flowsynth
