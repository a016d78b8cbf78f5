// The command line of flowsynth-cards, the companion command that converts CSV tables of
// monthly flows into flow cards and punched flow cards back into CSV tables.
//
//   flowsynth-cards to-cards --opening-month 10 --scale 0.001 --station 09072500=101 basin.csv
//   flowsynth-cards to-csv --opening-month 10 basin.crd
//
// The command reads only the file named on its command line and writes only to standard output
// and standard error.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "csvcards/to_cards.h"
#include "csvcards/to_csv.h"

namespace flowsynth::csvcards {

extern const char kUsage[];

struct Command {
  enum class Kind { Help, ToCards, ToCsv };
  Kind kind = Kind::Help;
  ToCardsOptions to_cards;
  ToCsvOptions to_csv;
  std::string file;
};

// Reads the arguments (without the program name). Returns false with `why` set, one line
// naming the argument and what is wrong with it, for a command line that cannot be run.
bool parse_command(const std::vector<std::string>& args, Command* cmd, std::string* why);

// Runs the command: the converted file goes to `out`, only when the whole input converted; the
// notes or the errors go to `err`, one line each. Returns the exit status (messages.h).
int run_cards_command(const std::vector<std::string>& args, std::string* out, std::string* err);

// The program: runs the command and writes its output to the streams.
int cards_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace flowsynth::csvcards
