#include "csvcards/command.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "csvcards/csv.h"
#include "csvcards/numbers.h"
#include "readback/run_cards.h"
#include "records/errors.h"
#include "records/output_file.h"

#ifndef FLOWSYNTH_VERSION
#define FLOWSYNTH_VERSION "unknown"
#endif

namespace flowsynth::csvcards {

const char kUsage[] =
    "usage: flowsynth-cards to-cards --opening-month M [options] FILE.csv > flows.dat\n"
    "       flowsynth-cards to-csv --opening-month M [options] CARDS > flows.csv\n"
    "       flowsynth-cards to-csv --deck DECK [options] CARDS > flows.csv\n"
    "       flowsynth-cards --help | --version\n"
    "\n"
    "to-cards  reads a CSV table of monthly flows (a header naming the columns station_id,\n"
    "          year, month and flow; one row per station and calendar month; an empty flow,\n"
    "          NA or NaN for a missing month) and writes the flow cards of a flowsynth deck,\n"
    "          in the form flowsynth punches them: one card per station and analysis year,\n"
    "          its year the calendar year in which the analysis year opens, whole flows,\n"
    "          months the table does not have written as missing (-1); then the end card.\n"
    "          Stations come in the order of their first row. A first or last analysis year\n"
    "          with months missing at every station gets a warning naming the --first-year\n"
    "          or --last-year that leaves it out.\n"
    "to-csv    reads the flow cards that flowsynth punches or that to-cards writes, and\n"
    "          writes the CSV table station_id,year,month,flow, the flows as punched; a flow\n"
    "          of -1 or less (a missing month) as an empty flow. Cards with decimal points\n"
    "          (statistics cards) are skipped.\n"
    "          With --deck, CARDS is the card file of a run of DECK, read card by card\n"
    "          against that run (the deck's analysis is run again, its generation is not),\n"
    "          and each flow is a row of job,pass,station_id,kind,period,year,month,flow:\n"
    "          kind recorded, reconstituted (missing in the deck) or generated; period the\n"
    "          generation period, empty for the completed record; year the calendar year of\n"
    "          the record, or the synthetic year number, known by its place in the file also\n"
    "          from 10,000 on, where the card shows ****. A card file that does not match its\n"
    "          deck is an error naming the card and what the run punched there.\n"
    "\n"
    "options of to-cards\n"
    "  --opening-month M      the calendar month (1-12) that opens the analysis year;\n"
    "                         required (10 for water years opening in October)\n"
    "  --station ID=N         card station number N (1-999) for station ID; may be repeated.\n"
    "                         The other stations are numbered too: an ID that is a number\n"
    "                         1-999 keeps it, the rest take the lowest free numbers in order\n"
    "                         of first appearance.\n"
    "  --scale S              card units per CSV unit, default 1 (0.001 writes acre-feet as\n"
    "                         thousands of acre-feet). Flows are rounded to whole units, a\n"
    "                         half away from zero.\n"
    "  --first-year Y         the first and the last analysis year (card year) to write;\n"
    "  --last-year Y          rows outside them are left out. Default: all years.\n"
    "  --negative-as-missing  write a flow that rounds to -1 or less, which a flow card\n"
    "                         would read as a missing month, as a missing month instead of\n"
    "                         failing.\n"
    "  --delimiter C          the character between the fields: , (the default), ; | or tab\n"
    "  --columns K=NAME,...   the header's names of the columns, K being station, year,\n"
    "                         month or flow: --columns station=site_no,flow=value\n"
    "\n"
    "options of to-csv\n"
    "  --opening-month M      the calendar month (1-12) that opens the analysis year; without\n"
    "                         --deck, required. With --deck each job's comes from the deck.\n"
    "  --deck DECK            the deck whose run wrote CARDS\n"
    "  --station ID=N         the identifier to write for card station N; may be repeated\n"
    "  --scale S              the scale given to to-cards: each flow is written divided by S\n"
    "                         (76 at 0.001 as 76000), exactly when the quotient has at most 18\n"
    "                         decimals, else to 7 significant digits, so that to-cards at the\n"
    "                         same scale gives the same cards back. Statistics stay in card\n"
    "                         units.\n"
    "  --statistics FILE      with --deck: the punched statistics as a second table in FILE,\n"
    "                         job,pass,station_id,statistic,other_station_id,month,value, the\n"
    "                         statistic same_month_correlation, lag_one_correlation (with the\n"
    "                         other station's month before), mean, std_dev, skew (of the\n"
    "                         logarithms) or increment. FILE is written whole once the card\n"
    "                         file has been read: beside its name before it takes the place\n"
    "                         of the old one, whose permissions it keeps (a symbolic link is\n"
    "                         followed and kept); a device or a FIFO in place; - after the\n"
    "                         flows table on standard output\n"
    "\n"
    "The result goes to standard output, and only when the whole file converts; the station\n"
    "numbers, the period, the warnings and the errors go to standard error. to-cards refuses\n"
    "more than 5 stations or 100 analysis years (what a deck holds) and a flow over 999999\n"
    "whole units; to-csv without --deck refuses a second card for a station and year (the\n"
    "cards of generated flows or of several jobs: give --deck).\n"
    "\n"
    "exit status\n"
    "  0   done\n"
    "  2   errors in an input file (the card file of to-csv --deck not the run's); nothing\n"
    "      was written\n"
    "  3   a file could not be opened, read or written, or --statistics names an input or\n"
    "      the file of standard output\n"
    "  64  a bad command line; no file was opened\n"
    "\n"
    "The manual: man flowsynth-cards.\n";

namespace {

std::string shown(const char* name, const std::string& value) {
  return std::string(name) + " " + value;
}

bool parse_month(const std::string& value, int* month, std::string* why) {
  if (!parse_whole(value, month)) {
    *why = shown("--opening-month", value) + ": not a whole number";
    return false;
  }
  if (*month < 1 || *month > 12) {
    *why = shown("--opening-month", value) + ": the month must be 1-12";
    return false;
  }
  return true;
}

bool parse_year(const char* name, const std::string& value, std::optional<int>* year,
                std::string* why) {
  int y = 0;
  if (!parse_whole(value, &y)) {
    *why = shown(name, value) + ": not a whole number";
    return false;
  }
  if (y < 0 || y > 9999) {
    *why = shown(name, value) + ": the year must be 0-9999";
    return false;
  }
  *year = y;
  return true;
}

bool parse_scale(const std::string& value, Decimal* scale, std::string* why) {
  const char* bad = nullptr;
  Decimal d;
  if (!parse_decimal(value, &d, &bad)) {
    *why = shown("--scale", value) + ": the scale " + bad;
    return false;
  }
  if (d.mant <= 0) {
    *why = shown("--scale", value) + ": the scale must be a positive number";
    return false;
  }
  *scale = d;
  return true;
}

// "ID=N": the number follows the last '=', so that an identifier may hold one.
bool parse_station(const std::string& value, std::vector<StationNumber>* stations,
                   std::string* why) {
  std::size_t eq = value.rfind('=');
  std::string id = eq == std::string::npos ? std::string() : std::string(trim(value.substr(0, eq)));
  int n = 0;
  if (id.empty() || !parse_whole(value.substr(eq + 1), &n)) {
    *why = shown("--station", value) + ": expected ID=NUMBER, as in --station 09072500=101";
    return false;
  }
  if (n < 1 || n > 999) {
    *why = shown("--station", value) + ": the station number must be 1-999";
    return false;
  }
  for (const StationNumber& s : *stations) {
    if (s.id == id) {
      *why = shown("--station", value) + ": station " + id + " already has a number";
      return false;
    }
    if (s.number == n) {
      *why = shown("--station", value) + ": number " + std::to_string(n) + " is already station " +
             s.id;
      return false;
    }
  }
  stations->push_back({id, n});
  return true;
}

// One character, or "tab"; not a quote, a blank or a line end, which a CSV line cannot be
// split at.
bool parse_delimiter(const std::string& value, char* delimiter, std::string* why) {
  const std::string text = value == "tab" || value == "\\t" ? "\t" : value;
  if (text.size() != 1 || text[0] == '"' || text[0] == ' ' || text[0] == '\n' ||
      text[0] == '\r') {
    *why = shown("--delimiter", value) +
           ": the delimiter is one character other than a quote or a blank: , ; | or tab";
    return false;
  }
  *delimiter = text[0];
  return true;
}

// "station=site_no,flow=value": other header names for some of the columns.
bool parse_columns(const std::string& value, ToCardsOptions* opt, std::string* why) {
  const std::string example = " (as in --columns station=site_no,flow=value)";
  std::size_t at = 0;
  while (at <= value.size()) {
    std::size_t end = value.find(',', at);
    if (end == std::string::npos) end = value.size();
    const std::string pair = value.substr(at, end - at);
    const std::size_t eq = pair.find('=');
    const std::string key(trim(eq == std::string::npos ? pair : pair.substr(0, eq)));
    const std::string name(trim(eq == std::string::npos ? "" : pair.substr(eq + 1)));
    int k = 0;
    while (k < 4 && key != kColumnKeys[k]) ++k;
    if (eq == std::string::npos || name.empty()) {
      *why = shown("--columns", value) + ": \"" + pair + "\" is not KEY=NAME" + example;
      return false;
    }
    if (k == 4) {
      *why = shown("--columns", value) + ": \"" + key +
             "\" is not a column: station, year, month or flow" + example;
      return false;
    }
    if (opt->renamed[static_cast<std::size_t>(k)]) {
      *why = shown("--columns", value) + ": the " + key + " column is named twice";
      return false;
    }
    opt->columns[static_cast<std::size_t>(k)] = name;
    opt->renamed[static_cast<std::size_t>(k)] = true;
    at = end + 1;
  }
  return true;
}

const char kSeeHelp[] = " (flowsynth-cards --help shows the usage)";

}  // namespace

bool parse_command(const std::vector<std::string>& args, Command* cmd, std::string* why) {
  *cmd = Command{};
  // A first word that is neither an option nor a command is a mistyped command, not a file.
  if (!args.empty() && !args[0].empty() && args[0][0] != '-' && args[0] != "to-cards" &&
      args[0] != "to-csv") {
    *why = "\"" + args[0] + "\" is not a command: to-cards or to-csv" + kSeeHelp;
    return false;
  }
  CLI::App app{"", "flowsynth-cards"};
  app.set_help_flag("-h,--help");
  app.set_version_flag("--version", std::string("flowsynth-cards ") + FLOWSYNTH_VERSION);
  // "/data/flows.csv" is a file on every platform, never an option (CLI11 reads "/x" as one on
  // Windows unless told not to); the two commands below take this from the app.
  app.allow_windows_style_options(false);
  // The options as written; their values are checked below, with messages of their own.
  struct Given {
    std::string month, scale, first, last, delimiter, columns;
    std::vector<std::string> stations, files;
    bool negative = false;
  } to_cards, to_csv;
  CLI::App* cards = app.add_subcommand("to-cards");
  cards->add_option("--opening-month", to_cards.month);
  cards->add_option("--station", to_cards.stations)->allow_extra_args(false);
  cards->add_option("--scale", to_cards.scale);
  cards->add_option("--first-year", to_cards.first);
  cards->add_option("--last-year", to_cards.last);
  cards->add_flag("--negative-as-missing", to_cards.negative)->disable_flag_override();
  cards->add_option("--delimiter", to_cards.delimiter);
  cards->add_option("--columns", to_cards.columns);
  cards->add_option("file", to_cards.files);
  CLI::App* csv = app.add_subcommand("to-csv");
  csv->add_option("--opening-month", to_csv.month);
  csv->add_option("--station", to_csv.stations)->allow_extra_args(false);
  csv->add_option("--scale", to_csv.scale);
  csv->add_option("--deck", cmd->deck);
  csv->add_option("--statistics", cmd->statistics);
  csv->add_option("file", to_csv.files);
  try {
    app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
  } catch (const CLI::CallForHelp&) {
    cmd->kind = Command::Kind::Help;
    return true;
  } catch (const CLI::CallForVersion&) {
    cmd->kind = Command::Kind::Version;
    return true;
  } catch (const CLI::ParseError& e) {
    *why = std::string(e.what()) + kSeeHelp;
    return false;
  }
  if (!cards->parsed() && !csv->parsed()) {
    *why = std::string("no command: to-cards or to-csv") + kSeeHelp;
    return false;
  }
  const bool is_cards = cards->parsed();
  cmd->kind = is_cards ? Command::Kind::ToCards : Command::Kind::ToCsv;
  const Given& g = is_cards ? to_cards : to_csv;
  const char* verb = is_cards ? "to-cards" : "to-csv";
  const bool with_deck = !is_cards && !cmd->deck.empty();
  int month = 0;
  if (!g.month.empty()) {
    if (with_deck) {
      *why = "--opening-month: to-csv --deck takes the opening month of each job from the deck";
      return false;
    }
    if (!parse_month(g.month, &month, why)) return false;
  } else if (!with_deck) {
    *why = std::string(verb) +
           " needs --opening-month, the calendar month (1-12) that opens the analysis year" +
           (is_cards ? "" : ", or --deck, the deck of the run");
    return false;
  }
  if (!cmd->statistics.empty() && !with_deck) {
    *why = "--statistics needs --deck: the deck tells which statistic each card holds";
    return false;
  }
  cmd->to_cards.opening_month = cmd->to_csv.opening_month = month;
  auto& stations = is_cards ? cmd->to_cards.stations : cmd->to_csv.stations;
  for (const std::string& s : g.stations)
    if (!parse_station(s, &stations, why)) return false;
  if (!g.scale.empty()) {
    Decimal& scale = is_cards ? cmd->to_cards.scale : cmd->to_csv.scale;
    if (!parse_scale(g.scale, &scale, why)) return false;
    cmd->to_cards.scale_text = g.scale;
  }
  if (is_cards) {
    ToCardsOptions& o = cmd->to_cards;
    if (!g.first.empty() && !parse_year("--first-year", g.first, &o.first_year, why)) return false;
    if (!g.last.empty() && !parse_year("--last-year", g.last, &o.last_year, why)) return false;
    if (o.first_year && o.last_year && *o.first_year > *o.last_year) {
      *why = "--first-year " + std::to_string(*o.first_year) + " is after --last-year " +
             std::to_string(*o.last_year);
      return false;
    }
    o.negative_as_missing = g.negative;
    if (!g.delimiter.empty() && !parse_delimiter(g.delimiter, &o.delimiter, why)) return false;
    if (!g.columns.empty() && !parse_columns(g.columns, &o, why)) return false;
  }
  if (g.files.empty()) {
    *why = std::string(verb) + " needs the name of the file to convert";
    return false;
  }
  if (g.files.size() > 1) {
    *why = "one file at a time: \"" + g.files[0] + "\" and \"" + g.files[1] + "\" given";
    return false;
  }
  cmd->file = g.files[0];
  return true;
}

namespace {

// The statistics table must not be written over the deck or the card file being read, nor over
// the file the flows table goes to (it follows the flows table on standard output, "-").
void check_statistics_file(const Command& cmd) {
  const FilePlace stats = output_place(cmd.statistics);
  for (const std::string* input : {&cmd.file, &cmd.deck}) {
    if (same_file(stats, file_place(*input)))
      throw FatalError{"--statistics " + cmd.statistics + " is the " +
                           (input == &cmd.deck ? "deck" : "card file") +
                           " being read: the statistics table would overwrite it; nothing was "
                           "written",
                       kExitFile};
  }
  if (overwrites_standard_output(cmd.statistics))
    throw FatalError{"--statistics " + cmd.statistics +
                         " is the file of standard output, where the flows table goes: the "
                         "statistics table would overwrite it; nothing was written",
                     kExitFile};
}

// to-csv --deck: the card file checked whole against the run of the deck, then read again
// and written: the flows table to `out` as it is read, the statistics table, gathered
// meanwhile, to its file once the whole card file has been read.
bool run_tables(const Command& cmd, OutUnit& out, Messages& msg) {
  if (!cmd.statistics.empty()) check_statistics_file(cmd);
  RunTables::Opener open;
  MemoryOut* statistics = nullptr;
  if (!cmd.statistics.empty())
    open = [&statistics] {
      auto unit = std::make_unique<MemoryOut>(0, "statistics");
      statistics = unit.get();
      return std::unique_ptr<OutUnit>(std::move(unit));
    };
  RunTables tables(cmd.to_csv, out, open, msg);
  if (!readback::read_run_cards(cmd.deck, cmd.file, tables, msg)) return false;
  if (statistics != nullptr) {
    out.flush();  // the flows table before anything else reaches the files
    const OutputResult written = write_output_file(cmd.statistics, statistics->text());
    if (written.status != 0) throw FatalError{written.why, kExitFile};
  }
  return true;
}

}  // namespace

int run_cards_command(const std::vector<std::string>& args, OutUnit& out, std::string* err) {
  Command cmd;
  std::string why;
  if (!parse_command(args, &cmd, &why)) {
    *err += std::string(kProgram) + ": " + why + "\n";
    return kExitUsage;
  }
  if (cmd.kind == Command::Kind::Help) {
    out.records(kUsage);
    return kExitDone;
  }
  if (cmd.kind == Command::Kind::Version) {
    const std::string v = std::string(kProgram) + " " + FLOWSYNTH_VERSION;
    out.record(v.data(), v.size(), true);
    return kExitDone;
  }
  Messages msg(kProgram);
  bool ok = false;
  try {
    if (cmd.kind == Command::Kind::ToCards) {
      InUnit in = InUnit::open(0, cmd.file, InUnit::kLongLine);
      MemoryOut cards(0, "flow cards");
      ok = csv_to_cards(in, cmd.to_cards, cards, msg);
      if (ok) out.records(cards.text());
    } else if (!cmd.deck.empty()) {
      ok = run_tables(cmd, out, msg);
    } else {
      InUnit in = InUnit::open(0, cmd.file);
      std::string csv;
      ok = cards_to_csv(in, cmd.to_csv, &csv, msg);
      if (ok) out.records(csv);
    }
  } catch (const FatalError& e) {
    *err += std::string(kProgram) + ": " + e.text + "\n";
    return kExitFile;
  }
  for (const std::string& line : ok ? msg.notes() : msg.error_lines()) *err += line + "\n";
  return ok ? kExitDone : kExitData;
}

int cards_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  StreamOut standard_output(0, "standard output", out, false);
  std::string messages;
  int status = kExitFile;
  try {
    status = run_cards_command(args, standard_output, &messages);
    standard_output.flush();
  } catch (const FatalError& e) {
    messages += std::string(kProgram) + ": " + e.text + "\n";
    status = kExitFile;
  }
  std::fwrite(messages.data(), 1, messages.size(), err);
  std::fflush(err);
  return status;
}

}  // namespace flowsynth::csvcards
