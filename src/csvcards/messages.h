// The program name and exit statuses of flowsynth-cards, and the station numbers of its tables;
// its errors and notes are the readers' Messages.
#pragma once

#include <string>

#include "readback/messages.h"

namespace flowsynth::csvcards {

inline constexpr const char kProgram[] = "flowsynth-cards";

// Exit statuses of flowsynth-cards.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 64;  // a bad command line (EX_USAGE of sysexits.h)
inline constexpr int kExitData = 2;   // the input file has errors; nothing was written
inline constexpr int kExitFile = 3;   // the input file cannot be read or the output written

// A station identifier of a CSV file and its station number on the cards (1-999).
struct StationNumber {
  std::string id;
  int number = 0;
};

using readback::counted;
using readback::Messages;

}  // namespace flowsynth::csvcards
