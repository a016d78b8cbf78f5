// The exit statuses of the program, and the end of a run short of its ending job, which travels
// as an exception to the program's loop. (The end of a job short of its last stage is JobEnd,
// job/messages.h.)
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

// The run ends here: unreadable input, the end of the deck, a file that cannot be opened or
// written. `text` names the unit and the file and says what happened.
struct FatalError {
  std::string text;
  int status = kExitInput;
};

}  // namespace flowsynth
