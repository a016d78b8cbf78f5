#include "driver/command_line.h"

#include <cctype>

#include <CLI/CLI.hpp>

#include "records/errors.h"

namespace flowsynth {

const char kProgramHelp[] =
    "usage: flowsynth\n"
    "       flowsynth DECK|- [REPORT [CARDS]]\n"
    "       flowsynth DECK|- [-o REPORT] [-c CARDS]\n"
    "       flowsynth --help | --version\n"
    "\n"
    "Runs the jobs of the card-image deck DECK (unit 1), writing the printed report to REPORT\n"
    "(unit 3) and the card images to CARDS (unit 13). Without arguments it asks for the three\n"
    "file names on the console, where a blank answer sends that output to standard output. With\n"
    "arguments it asks nothing: a report or card file not named, or named \"-\", is standard\n"
    "output.\n"
    "\n"
    "options\n"
    "  -o, --report FILE  the printed report (unit 3)\n"
    "  -c, --cards FILE   the card images (unit 13), which flowsynth reads back as flow or\n"
    "                     statistics cards\n"
    "  -h, --help         this text\n"
    "      --version      the version of the program\n"
    "\n"
    "A DECK of \"-\" is read from standard input: flowsynth-cards to-deck ... | flowsynth - -o\n"
    "r.rpt -c r.crd. A file name on the command line has any length the system allows;\n"
    "trailing blanks are not part of it, as in a console answer (which holds 80 characters).\n"
    "A report or card file that is the deck, or one file named for both, ends the run before\n"
    "anything is written. A file whose name is \"-\" is named \"./-\".\n"
    "\n"
    "exit status\n"
    "  0   the run ended at its ending job and every job ran through\n"
    "  1   the run ended at its ending job, but a job was abandoned for a data error or cut\n"
    "      short (the report and standard error say which)\n"
    "  2   the deck could not be read: a field that is not a number, or the end of the deck\n"
    "      (or of the console answers) before the ending job\n"
    "  3   a file could not be opened, read or written, or an output file is the deck or the\n"
    "      other output\n"
    "  64  a bad command line; no file was opened\n"
    "\n"
    "The manual: man flowsynth; man flowsynth-cards for the CSV converter. The user's guide\n"
    "(README.md) and the example deck are installed in share/doc/flowsynth, beside the bin\n"
    "folder of the program (/usr/share/doc/flowsynth from the Debian package; beside the\n"
    "program itself from the Windows zip).\n";

std::string version_line() { return std::string("flowsynth ") + FLOWSYNTH_VERSION; }

namespace {

// A file name as a console answer would leave it: without its trailing blanks. False with `why`
// set when it cannot name a file: empty (`empty_hint` then follows the complaint), or holding a
// line end. Its length is the system's to limit: the 80 columns of a console answer are the
// dialogue's, not the command line's.
bool take_name(const char* what, std::string name, std::string* out, std::string* why,
               const char* empty_hint = "") {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const std::string the = std::string("the name of the ") + what;
  if (name.empty()) {
    *why = the + " is empty" + empty_hint;
  } else if (name.find_first_of("\r\n") != std::string::npos) {
    *why = the + " holds a line end";
  } else {
    *out = name;
    return true;
  }
  return false;
}

// An output named on the command line: "-" is standard output, given as the empty name.
bool take_output(const char* what, const std::string& name, std::optional<std::string>* out,
                 std::string* why) {
  // For "-" the && below skips take_name, and `out` receives a present but empty string, which is
  // not the same as an optional left unset.
  std::string taken;  // stays empty for "-"
  if (name != "-" && !take_name(what, name, &taken, why, " (\"-\" is standard output)"))
    return false;
  *out = taken;
  return true;
}

}  // namespace

bool parse_command_line(const std::vector<std::string>& args, CommandLine* cmd, std::string* why) {
  *cmd = CommandLine{};
  if (args.empty()) return true;

  CLI::App app;
  app.set_help_flag();  // --help is this program's own text, with the exit statuses
  // "/data/basin.dat" is a file on every platform, never an option (CLI11 reads "/x" as one on
  // Windows unless told not to).
  app.allow_windows_style_options(false);
  std::string deck, report, cards, report_option, cards_option;
  bool help = false, version = false;
  CLI::Option* deck_arg = app.add_option("DECK", deck);
  CLI::Option* report_arg = app.add_option("REPORT", report);
  CLI::Option* cards_arg = app.add_option("CARDS", cards);
  CLI::Option* report_opt = app.add_option("-o,--report", report_option)->type_name("FILE");
  CLI::Option* cards_opt = app.add_option("-c,--cards", cards_option)->type_name("FILE");
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them so
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // "The following argument was not expected: -x", "--report: 1 required FILE missing"
    *why = e.what();
    if (!why->empty()) (*why)[0] = static_cast<char>(std::tolower((*why)[0]));
    return false;
  }
  if (help) {
    cmd->kind = CommandLine::Kind::Help;
    return true;
  }
  if (version) {
    cmd->kind = CommandLine::Kind::Version;
    return true;
  }

  if (deck_arg->count() == 0) {
    *why = "no deck named: flowsynth DECK [REPORT [CARDS]], or no arguments for the console "
           "dialogue";
    return false;
  }
  cmd->kind = CommandLine::Kind::Run;
  if (deck == "-") {
    cmd->files.deck = std::string("-");
    cmd->files.deck_from_input = true;
  } else {
    std::string taken;
    if (!take_name("deck", deck, &taken, why)) return false;
    cmd->files.deck = taken;
  }

  if (report_arg->count() > 0 && report_opt->count() > 0) {
    *why = "the report is named twice: \"" + report + "\" and --report \"" + report_option + "\"";
    return false;
  }
  if (cards_arg->count() > 0 && cards_opt->count() > 0) {
    *why = "the card file is named twice: \"" + cards + "\" and --cards \"" + cards_option + "\"";
    return false;
  }
  if (report_opt->count() > 0) report = report_option;
  if (cards_opt->count() > 0) cards = cards_option;
  // An output not named goes to standard output, as a blank console answer sends it.
  cmd->files.report = std::string();
  cmd->files.cards = std::string();
  if (report_arg->count() + report_opt->count() > 0 &&
      !take_output("report", report, &cmd->files.report, why))
    return false;
  if (cards_arg->count() + cards_opt->count() > 0 &&
      !take_output("card file", cards, &cmd->files.cards, why))
    return false;
  return true;
}

int program_main(int argc, const char* const* argv, std::FILE* in, std::FILE* out,
                 std::FILE* err) {
  // This also catches an argc of 0, for which the range from argv + 1 to argv + argc below would
  // run backwards.
  if (argc <= 1) return run_program(in, out, err, read_clock());
  CommandLine cmd;
  std::string why;
  if (!parse_command_line(std::vector<std::string>(argv + 1, argv + argc), &cmd, &why)) {
    std::fprintf(err, "flowsynth: %s; see flowsynth --help\n", why.c_str());
    return kExitUsage;
  }
  switch (cmd.kind) {
    case CommandLine::Kind::Help:
      std::fputs(kProgramHelp, out);
      break;
    case CommandLine::Kind::Version:
      std::fprintf(out, "%s\n", version_line().c_str());
      break;
    // With at least one argument the parser never answers Dialogue; the case is here to keep the
    // switch complete.
    case CommandLine::Kind::Dialogue:
    case CommandLine::Kind::Run:
      return run_program(in, out, err, read_clock(), cmd.files);
  }
  // Only help and version get here. Buffered output may fail as late as the flush, so its result
  // decides the exit status.
  return std::fflush(out) == 0 ? kExitNormal : kExitFile;
}

}  // namespace flowsynth
