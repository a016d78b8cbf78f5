// The command line of flowsynth-cards, the companion command that converts CSV tables of
// monthly flows into flow cards and punched flow cards back into CSV tables.
//
//   flowsynth-cards to-cards --opening-month 10 --scale 0.001 --station 09072500=101 basin.csv
//   flowsynth-cards to-csv --opening-month 10 basin.crd
//   flowsynth-cards to-csv --deck basin.dat --scale 0.001 --statistics stats.csv basin.crd
//   flowsynth-cards to-deck --opening-month 10 --generate-years 200 basin.csv -o basin.dat
//   flowsynth-cards describe basin.dat
//
// The command reads only the files named on its command line and writes only to standard
// output, standard error and the file that --statistics or --output names.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "csvcards/to_cards.h"
#include "csvcards/to_csv.h"
#include "csvcards/to_deck.h"
#include "records/units.h"

namespace flowsynth::csvcards {

extern const char kUsage[];

struct Command {
  enum class Kind { Help, Version, ToCards, ToDeck, Describe, ToCsv };
  Kind kind = Kind::Help;
  ToCardsOptions to_cards;  // to-cards, and to-deck's reading of the table
  DeckChoices choices;      // to-deck
  std::string output;       // to-deck --output: the deck file; empty for standard output
  ToCsvOptions to_csv;
  std::string file;
  std::string deck;        // to-csv --deck: the deck whose run wrote the card file
  std::string statistics;  // to-csv --statistics: the file of the statistics table
};

// Reads the arguments (without the program name). Returns false with `why` set, one line
// naming the argument and what is wrong with it, for a command line that cannot be run.
bool parse_command(const std::vector<std::string>& args, Command* cmd, std::string* why);

// Runs the command: the converted file goes to `out`, only when the whole input converts (a
// long card file read with its deck is checked whole, then written as it is read again); the
// notes or the errors go to `err`, one line each. Returns the exit status (messages.h).
int run_cards_command(const std::vector<std::string>& args, OutUnit& out, std::string* err);

// The program: runs the command and writes its output to the streams.
int cards_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace flowsynth::csvcards
