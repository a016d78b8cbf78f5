// The command line of flowsynth: the deck, report and card files named as arguments instead of
// answered on the console, --help and --version. Without arguments the program runs the console
// dialogue, unchanged.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "driver/run.h"
#include "records/heading.h"

namespace flowsynth {

// The text of --help: the usage, the options, the exit statuses and where the manual is.
extern const char kProgramHelp[];

// "flowsynth 1.0.0": the line of --version, with the version of the build.
std::string version_line();

// What the command line asks for.
struct CommandLine {
  enum class Kind {
    Dialogue,  // no arguments: the console dialogue asks for the three names
    Run,       // the names of `files`; a report or card name of "" is standard output
    Help,
    Version,
  };
  Kind kind = Kind::Dialogue;
  RunFiles files;
};

// Reads the arguments (without the program name): `DECK [REPORT [CARDS]]`, -o/--report FILE,
// -c/--cards FILE, "-" for standard input (DECK) or standard output, -h/--help, --version. A
// name is taken as a console answer would take it (trailing blanks are not part of it) and must
// then hold at least a character and no line end; its length is the system's to limit.
// Returns false with `why` set, one line naming the argument and what is wrong with it, for a
// command line that cannot be run.
bool parse_command_line(const std::vector<std::string>& args, CommandLine* cmd, std::string* why);

// The program: reads the command line, then shows the help or the version on `out` (status 0),
// or runs the deck (run_program, the console dialogue on `in` / `out` when there are no
// arguments). A bad command line writes one line on `err` and returns kExitUsage before any file
// is opened. Returns the exit status (records/errors.h).
int program_main(int argc, const char* const* argv, std::FILE* in, std::FILE* out,
                 std::FILE* err);

}  // namespace flowsynth
