#include "csvcards/command.h"

#include <cerrno>
#include <cstring>
#include <set>

#include "csvcards/csv.h"
#include "csvcards/numbers.h"

namespace flowsynth::csvcards {

const char kUsage[] =
    "usage: flowsynth-cards to-cards --opening-month M [options] FILE.csv > flows.dat\n"
    "       flowsynth-cards to-csv --opening-month M [--station ID=N]... FILE > flows.csv\n"
    "       flowsynth-cards --help\n"
    "\n"
    "to-cards  reads a CSV table of monthly flows (a header naming the columns station_id,\n"
    "          year, month and flow; one row per station and calendar month; an empty flow\n"
    "          for a missing month) and writes the flow cards of a flowsynth deck, in the\n"
    "          form flowsynth punches them: one card per station and analysis year, its year\n"
    "          the calendar year in which the analysis year opens, whole flows, months the\n"
    "          table does not have written as missing (-1); then the end card. Stations come\n"
    "          in the order of their first row.\n"
    "to-csv    reads the flow cards that flowsynth punches (recorded and reconstituted\n"
    "          flows, generated flows) or that to-cards writes, and writes the CSV table, the\n"
    "          flows as punched; a flow of -1 or less (a missing month) as an empty flow.\n"
    "          Cards with decimal points (statistics cards) are skipped.\n"
    "\n"
    "options\n"
    "  --opening-month M      the calendar month (1-12) that opens the analysis year;\n"
    "                         required (10 for water years opening in October)\n"
    "  --station ID=N         card station number N (1-999) for station ID; may be repeated.\n"
    "                         to-cards numbers the other stations itself: an ID that is a\n"
    "                         number 1-999 keeps it, the rest take the lowest free numbers in\n"
    "                         order of first appearance. to-csv writes N for an unnamed one.\n"
    "  --scale S              to-cards: card units per CSV unit, default 1 (0.001 writes\n"
    "                         acre-feet as thousands of acre-feet). Flows are rounded to\n"
    "                         whole units, a half away from zero.\n"
    "  --first-year Y         to-cards: the first and the last analysis year (card year) to\n"
    "  --last-year Y          write; rows outside them are left out. Default: all years.\n"
    "  --negative-as-missing  to-cards: write a flow that rounds to -1 or less, which a flow\n"
    "                         card would read as a missing month, as a missing month\n"
    "                         instead of failing.\n"
    "\n"
    "The result goes to standard output, and only when the whole file converts; the station\n"
    "numbers, the period and the errors go to standard error. to-cards refuses more than 5\n"
    "stations or 100 analysis years (what a deck holds) and a flow over 999999 whole units;\n"
    "to-csv refuses a second card for a station and year (give it the cards of one job).\n"
    "Exit status: 0 done, 1 a bad command line, 2 errors in the input file, 3 a file that\n"
    "cannot be read or written.\n";

namespace {

// One option as written: "--name value" or "--name=value".
struct Option {
  std::string name, value;
  bool has_value = false;
};

std::string shown(const Option& o) { return o.name + " " + o.value; }

bool parse_month(const Option& o, int* month, std::string* why) {
  if (!parse_whole(o.value, month)) {
    *why = shown(o) + ": not a whole number";
    return false;
  }
  if (*month < 1 || *month > 12) {
    *why = shown(o) + ": the month must be 1-12";
    return false;
  }
  return true;
}

bool parse_year(const Option& o, std::optional<int>* year, std::string* why) {
  int y = 0;
  if (!parse_whole(o.value, &y)) {
    *why = shown(o) + ": not a whole number";
    return false;
  }
  if (y < 0 || y > 9999) {
    *why = shown(o) + ": the year must be 0-9999";
    return false;
  }
  *year = y;
  return true;
}

bool parse_scale(const Option& o, ToCardsOptions* opt, std::string* why) {
  const char* bad = nullptr;
  Decimal d;
  if (!parse_decimal(o.value, &d, &bad)) {
    *why = shown(o) + ": the scale " + bad;
    return false;
  }
  if (d.mant <= 0) {
    *why = shown(o) + ": the scale must be a positive number";
    return false;
  }
  opt->scale = d;
  opt->scale_text = o.value;
  return true;
}

// "ID=N": the number follows the last '=', so that an identifier may hold one.
bool parse_station(const Option& o, std::vector<StationNumber>* stations, std::string* why) {
  std::size_t eq = o.value.rfind('=');
  std::string id =
      eq == std::string::npos ? std::string() : std::string(trim(o.value.substr(0, eq)));
  int n = 0;
  if (id.empty() || !parse_whole(o.value.substr(eq + 1), &n)) {
    *why = shown(o) + ": expected ID=NUMBER, as in --station 09072500=101";
    return false;
  }
  if (n < 1 || n > 999) {
    *why = shown(o) + ": the station number must be 1-999";
    return false;
  }
  for (const StationNumber& s : *stations) {
    if (s.id == id) {
      *why = shown(o) + ": station " + id + " already has a number";
      return false;
    }
    if (s.number == n) {
      *why = shown(o) + ": number " + std::to_string(n) + " is already station " + s.id;
      return false;
    }
  }
  stations->push_back({id, n});
  return true;
}

// Reads the whole file named on the command line; false with `failure` saying why.
bool read_file(const std::string& path, std::string* content, std::string* failure) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *failure = std::string("cannot open the file: ") + std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  char buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) content->append(buf, n);
  int e = errno;
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) *failure = std::string("cannot read the file: ") + std::strerror(e != 0 ? e : EIO);
  return !bad;
}

}  // namespace

bool parse_command(const std::vector<std::string>& args, Command* cmd, std::string* why) {
  *cmd = Command{};
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      cmd->kind = Command::Kind::Help;
      return true;
    }
  }
  if (args.empty()) {
    *why = "no command: to-cards or to-csv (flowsynth-cards --help shows the usage)";
    return false;
  }
  const std::string& verb = args[0];
  if (verb == "to-cards") {
    cmd->kind = Command::Kind::ToCards;
  } else if (verb == "to-csv") {
    cmd->kind = Command::Kind::ToCsv;
  } else {
    *why = "\"" + verb +
           "\" is not a command: to-cards or to-csv (flowsynth-cards --help shows the usage)";
    return false;
  }
  const bool to_cards = cmd->kind == Command::Kind::ToCards;
  std::vector<std::string> files;
  std::set<std::string> given;
  std::optional<int> month;
  bool options_done = false;
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (options_done || a.size() < 2 || a[0] != '-') {
      files.push_back(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    Option o;
    std::size_t eq = a.find('=');
    o.name = a.substr(0, eq);
    if (eq != std::string::npos) {
      o.value = a.substr(eq + 1);
      o.has_value = true;
    }
    const bool valued = o.name == "--opening-month" || o.name == "--station" ||
                        o.name == "--scale" || o.name == "--first-year" || o.name == "--last-year";
    const bool only_to_cards = o.name == "--scale" || o.name == "--first-year" ||
                               o.name == "--last-year" || o.name == "--negative-as-missing";
    if (!valued && o.name != "--negative-as-missing") {
      *why = o.name + ": not an option (flowsynth-cards --help shows the usage)";
      return false;
    }
    if (only_to_cards && !to_cards) {
      *why = o.name + ": an option of to-cards, not of to-csv";
      return false;
    }
    if (valued && !o.has_value) {
      if (k + 1 >= args.size()) {
        *why = o.name + ": needs a value";
        return false;
      }
      o.value = args[++k];
    }
    if (!valued && o.has_value) {
      *why = a + ": the option takes no value";
      return false;
    }
    if (o.name != "--station" && !given.insert(o.name).second) {
      *why = o.name + ": given twice";
      return false;
    }
    bool ok = true;
    if (o.name == "--opening-month") {
      int m = 0;
      ok = parse_month(o, &m, why);
      month = m;
    } else if (o.name == "--station") {
      ok = parse_station(o, to_cards ? &cmd->to_cards.stations : &cmd->to_csv.stations, why);
    } else if (o.name == "--scale") {
      ok = parse_scale(o, &cmd->to_cards, why);
    } else if (o.name == "--first-year") {
      ok = parse_year(o, &cmd->to_cards.first_year, why);
    } else if (o.name == "--last-year") {
      ok = parse_year(o, &cmd->to_cards.last_year, why);
    } else {
      cmd->to_cards.negative_as_missing = true;
    }
    if (!ok) return false;
  }
  if (!month) {
    *why = verb + " needs --opening-month, the calendar month (1-12) that opens the analysis year";
    return false;
  }
  cmd->to_cards.opening_month = cmd->to_csv.opening_month = *month;
  const auto& first = cmd->to_cards.first_year;
  const auto& last = cmd->to_cards.last_year;
  if (first && last && *first > *last) {
    *why =
        "--first-year " + std::to_string(*first) + " is after --last-year " + std::to_string(*last);
    return false;
  }
  if (files.empty()) {
    *why = verb + " needs the name of the file to convert";
    return false;
  }
  if (files.size() > 1) {
    *why = "one file at a time: \"" + files[0] + "\" and \"" + files[1] + "\" given";
    return false;
  }
  cmd->file = files[0];
  return true;
}

int run_cards_command(const std::vector<std::string>& args, std::string* out, std::string* err) {
  Command cmd;
  std::string why;
  if (!parse_command(args, &cmd, &why)) {
    *err += std::string(kProgram) + ": " + why + "\n";
    return kExitUsage;
  }
  if (cmd.kind == Command::Kind::Help) {
    *out += kUsage;
    return kExitDone;
  }
  std::string content, failure;
  if (!read_file(cmd.file, &content, &failure)) {
    *err += std::string(kProgram) + ": " + cmd.file + ": " + failure + "\n";
    return kExitFile;
  }
  InUnit in(0, cmd.file, std::move(content));
  Messages msg;
  bool ok = false;
  if (cmd.kind == Command::Kind::ToCards) {
    MemoryOut cards(0, "flow cards");
    ok = csv_to_cards(in, cmd.to_cards, cards, msg);
    if (ok) *out += cards.text();
  } else {
    ok = cards_to_csv(in, cmd.to_csv, out, msg);
  }
  for (const std::string& line : ok ? msg.notes() : msg.error_lines()) *err += line + "\n";
  return ok ? kExitDone : kExitData;
}

int cards_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string text, messages;
  int status = run_cards_command(args, &text, &messages);
  errno = 0;
  bool written =
      std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
  if (!written) {
    int e = errno;
    messages += std::string(kProgram) +
                ": standard output: cannot write: " + std::strerror(e != 0 ? e : EIO) + "\n";
    status = kExitFile;
  }
  std::fwrite(messages.data(), 1, messages.size(), err);
  std::fflush(err);
  return status;
}

}  // namespace flowsynth::csvcards
