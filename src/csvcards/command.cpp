/*
 * Runs the flowsynth-cards program: it turns a command line into one conversion or description,
 * and the outcome into an exit status. cards_main hands the words to run_cards_command, which has
 * parse_command fill a Command and then calls the converter that its kind names. The option values
 * are gathered as text first and checked afterwards by small parsers, which return false with the
 * reason in *why. Results go to the OutUnit or a named file, while messages are collected in a
 * string that cards_main writes to the error stream at the end.
 */
#include "csvcards/command.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "csvcards/csv.h"
#include "csvcards/numbers.h"
#include "describe/describe.h"
#include "readback/run_cards.h"
#include "records/errors.h"
#include "records/output_file.h"

#ifndef FLOWSYNTH_VERSION
// Fallback for a build that does not define the macro. It is appended to std::string values below,
// so a definition given by the build has to be a string literal, quotes included.
#define FLOWSYNTH_VERSION "unknown"
#endif

namespace flowsynth::csvcards {

// Printed as it stands by --help. Many limits told here are also coded as plain numbers in the
// parsers below (79 title characters, 3 titles, 2 combinations, 5 tandem groups, 5 consistency
// tests, stations 1-999), so a change of one needs the other.
const char kUsage[] =
    "usage: flowsynth-cards to-cards --opening-month M [options] FILE.csv > flows.dat\n"
    "       flowsynth-cards to-deck --opening-month M [options] FILE.csv [-o DECK]\n"
    "       flowsynth-cards describe DECK\n"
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
    "to-deck   reads the same table with the same options and writes a whole deck of one\n"
    "          job: three title cards, the two job-control cards, the combination, ratio,\n"
    "          tandem-group and consistency-test cards, the flow cards of each pass with\n"
    "          their end card, the pass cards, and the ending job. Every choice that\n"
    "          flowsynth would refuse or read otherwise than meant is refused, one line\n"
    "          each naming the option, before anything is written. Without the choices\n"
    "          below the job is an analysis of every station of the table in one pass,\n"
    "          nothing generated or punched.\n"
    "describe  writes what a deck asks for and what its run will do, job by job, in words:\n"
    "          titles, the eighteen job-control values, stations and their years, groups,\n"
    "          passes, the sections of the report, the years generated, the cards punched,\n"
    "          and what the run will refuse or drop, with the card it is on. The deck is\n"
    "          read by flowsynth's own deck reading, its analysis run in memory; nothing\n"
    "          is generated or written.\n"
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
    "options of to-deck (those of to-cards, and the job's choices; [the job-control value])\n"
    "  -o, --output DECK      write the deck to DECK instead of standard output\n"
    "  --title TEXT           a title card, columns 2-80 (at most 79 characters); up to 3\n"
    "                         times. Default: one line naming the CSV file and its stations\n"
    "  --generate-years N     [NYRG] years of synthetic flows; default 0 (analysis only)\n"
    "  --period-years N       [NYMXG] years of a generation period, 0-100; default 0\n"
    "                         (periods of 100 years, no volume tables of generated flows)\n"
    "  --record-periods N     [MXRCS] years of the periods of the completed record's\n"
    "                         volumes; default 0 (none)\n"
    "  --punch-flows          [IPCHQ 1] punch the completed and the generated flows\n"
    "  --punch-statistics     [IPCHS 1] punch the statistics of the completed record\n"
    "                         (flowsynth punches them only for a record with missing months)\n"
    "  --generalized          [IGNRL 2] condense the statistics into generalized statistics\n"
    "                         and generate from them\n"
    "  --combination ID*F,... [NCOMB] a combination of stations with their factors (at most\n"
    "                         8 characters, no exponent), up to 2 times:\n"
    "                         --combination 09095500*1,09152500*0.5\n"
    "  --tandem DOWN=UP,...   [NTNDM] a tandem group: the downstream station and its upstream\n"
    "                         stations (up to 5), up to 5 times\n"
    "  --consistency IND=DEP  [NCSTY] a consistency test: the independent and the dependent\n"
    "                         station, up to 5 times\n"
    "  --pass ID,ID,...       [NPASS] the stations of a pass, in slot order, once per pass,\n"
    "                         up to 20 passes; stations of earlier passes named in a later\n"
    "                         pass are the ones it keeps, and come first. Without --pass, one\n"
    "                         pass of every station of the table (at most 5). A station in\n"
    "                         no pass is left out. The group cards are read in every pass:\n"
    "                         each station of a group must be in every pass.\n"
    "  --projections N        [NPROJ] number of projections (a job of one pass)\n"
    "  --projection-start YYYY-MM  [IYRPJ, MTHPJ] the analysis year (the calendar year in\n"
    "                         which it opens) and the calendar month where the projections\n"
    "                         start, within the record\n"
    "  --projection-end YYYY  [LYRPJ] the last year of the projections, less than 100 years\n"
    "                         after the first year of the record\n"
    "  The station IDs are those of the CSV table; the deck names them by their card\n"
    "  station numbers, as to-cards numbers them.\n"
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
    "  3   a file could not be opened, read or written, or --statistics or --output names\n"
    "      an input, or --statistics the file of standard output\n"
    "  64  a bad command line, or a choice of to-deck that flowsynth would refuse or\n"
    "      misread; nothing was written\n"
    "describe exits as flowsynth's run of the deck would: 0 for a run that ends at its\n"
    "ending job, 1 when a job will be abandoned or cut short, 2 for a deck that cannot be\n"
    "read to its ending job, 3 for a deck that cannot be opened.\n"
    "\n"
    "The manual: man flowsynth-cards.\n";

namespace {

// The option and its value as typed, the opening words of the value errors: shown("--station",
// "A=0") gives "--station A=0", to which the caller adds a colon and the reason.
std::string shown(const char* name, const std::string& value) {
  return std::string(name) + " " + value;
}

// The message carries no program name: run_cards_command puts it in front. *month may already hold
// a refused number when this returns false, so the caller must not use it then.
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

// *year is assigned only after both tests pass, so an option that was refused or not given leaves
// the optional empty, which stands for no limit on that side.
bool parse_year(const char* name, const std::string& value, std::optional<int>* year,
                std::string* why) {
  int y = 0;
  if (!parse_whole(value, &y)) {
    *why = shown(name, value) + ": not a whole number";
    return false;
  }
  // Four digits at most: the flow card gives the year four columns (the I4 after the station in
  // the punch format of the flow listing), so 10000 would not fit.
  if (y < 0 || y > 9999) {
    *why = shown(name, value) + ": the year must be 0-9999";
    return false;
  }
  *year = y;
  return true;
}

// The text is read into a Decimal, not a binary fraction, so a scale such as 0.001 keeps its
// decimal digits. *scale keeps its former value when the text is refused.
bool parse_scale(const std::string& value, Decimal* scale, std::string* why) {
  // parse_decimal reports its complaint through this pointer; the message puts it after "the
  // scale", so it has to read as the rest of that sentence.
  const char* bad = nullptr;
  Decimal d;
  if (!parse_decimal(value, &d, &bad)) {
    *why = shown("--scale", value) + ": the scale " + bad;
    return false;
  }
  // Refuses zero as well as negative scales. to-csv divides the flows by the scale, so zero would
  // leave it without a quotient.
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
  // With "A=B=7" the split falls at the second sign: identifier "A=B", number 7. Without any '='
  // the identifier is left empty, which the test below refuses.
  std::size_t eq = value.rfind('=');
  std::string id = eq == std::string::npos ? std::string() : std::string(trim(value.substr(0, eq)));
  int n = 0;
  // The empty identifier must be tested first. When there is no '=', eq + 1 wraps round to 0 and
  // the substring would be the whole value, so "101" alone would otherwise pass as a number.
  if (id.empty() || !parse_whole(value.substr(eq + 1), &n)) {
    *why = shown("--station", value) + ": expected ID=NUMBER, as in --station 09072500=101";
    return false;
  }
  if (n < 1 || n > 999) {
    *why = shown("--station", value) + ": the station number must be 1-999";
    return false;
  }
  // Keeps the list one to one in both directions: an identifier has one number and a number one
  // identifier. Repeating the very same pair is refused too, as its identifier is already there.
  // The search is linear, which is enough for a list typed by hand.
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
  // The second spelling is a backslash followed by the letter t, two characters, which is what
  // arrives when the shell does not turn \t into a tab. Both spellings become the one tab
  // character before the length is tested.
  const std::string text = value == "tab" || value == "\\t" ? "\t" : value;
  // The length comes first, so that text[0] is read only when there is exactly one character. The
  // length counts bytes: a character that takes several bytes in UTF-8 is refused.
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
  // The bound is <= so that a trailing comma is noticed: "flow=value," leaves at equal to the
  // size, the last pair is empty, and it is refused as not KEY=NAME. After a last pair without a
  // comma, at becomes size + 1 and the loop ends.
  while (at <= value.size()) {
    std::size_t end = value.find(',', at);
    if (end == std::string::npos) end = value.size();
    const std::string pair = value.substr(at, end - at);
    // The first '=' splits the pair, so a header name may itself hold one: "flow=a=b" names the
    // column "a=b". In --station it is the last one that counts.
    const std::size_t eq = pair.find('=');
    const std::string key(trim(eq == std::string::npos ? pair : pair.substr(0, eq)));
    const std::string name(trim(eq == std::string::npos ? "" : pair.substr(eq + 1)));
    // k becomes the position of the key in kColumnKeys and serves as the index into columns and
    // renamed, so the three arrays must keep the same order. k = 4 means that no key matched.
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
    // renamed tells a name given here from a default name, so giving a column its own default name
    // also counts as naming it, and a second naming is refused rather than replacing the first.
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

// Ends the errors about the command itself and those raised by CLI11. Errors in an option's value
// do without it, since they tell what was expected.
const char kSeeHelp[] = " (flowsynth-cards --help shows the usage)";

// A whole number lo-hi of a job-control value or a count.
bool parse_count(const char* name, const std::string& value, int lo, int hi, int* n,
                 std::string* why) {
  // The number is stored in *n before its range is tested, and parse_deck_choices relies on this:
  // after a refused --period-years it looks at the stored value to choose its message.
  if (!parse_whole(value, n)) {
    *why = shown(name, value) + ": not a whole number";
    return false;
  }
  if (*n < lo || *n > hi) {
    *why = shown(name, value) + ": must be " + std::to_string(lo) + "-" + std::to_string(hi);
    return false;
  }
  return true;
}

// Cuts value at each occurrence of the character and trims the parts. Empty parts are kept, so
// there is one part more than there are separators: "a,,b" gives three, "a," gives two and an
// empty string gives one. The callers depend on this to notice a missing entry.
std::vector<std::string> split(const std::string& value, char at) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = value.find(at, from);
    // For the last part end is npos, which as a length means the rest of the string. from can
    // equal the size after a trailing separator; substr allows that and gives an empty part.
    parts.emplace_back(trim(value.substr(from, end == std::string::npos ? end : end - from)));
    if (end == std::string::npos) return parts;
    from = end + 1;
  }
}

// A list of station identifiers, none empty.
bool parse_ids(const char* name, const std::string& text, const std::string& list, int most,
               std::vector<std::string>* ids, std::string* why) {
  *ids = split(list, ',');
  // An empty list arrives here as one empty part and is refused by this same test, so a list that
  // is accepted has at least one identifier. text is the whole option value for the messages, list
  // the part of it that holds the identifiers.
  for (const std::string& id : *ids)
    if (id.empty()) {
      *why = shown(name, text) + ": an empty station identifier";
      return false;
    }
  if (static_cast<int>(ids->size()) > most) {
    *why = shown(name, text) + ": " + std::to_string(ids->size()) + " stations; at most " +
           std::to_string(most);
    return false;
  }
  return true;
}

// The choices of to-deck as written on the command line.
struct DeckGiven {
  // Kept as text so that the messages can quote what was typed. An empty string in a single-valued
  // field means that the option was not given, and the default in DeckChoices then stands.
  std::vector<std::string> titles, combinations, tandems, consistency, passes;
  std::string generate, period, record, projections, start, end;
  bool punch_flows = false, punch_statistics = false, generalized = false;
};

// The length is measured in bytes: columns 2 to 80 are 80 - 2 + 1 = 79 of them. Text outside ASCII
// is refused by the character test, not converted.
bool parse_title(const std::string& value, std::string* why) {
  if (value.size() > 79) {
    *why = shown("--title", value) + ": " + std::to_string(value.size()) +
           " characters; a title card holds 79 (columns 2-80)";
    return false;
  }
  // A byte of 128 or more fails on every platform: where char is signed it is negative and so
  // below the blank, where it is unsigned it is above '~'. The blank itself passes.
  for (char c : value)
    if (c < ' ' || c > '~') {
      *why = shown("--title", value) +
             ": a title card holds printable ASCII characters only, no tab or line end";
      return false;
    }
  return true;
}

// "09095500*1,09152500*0.5": the stations of a combination with their factors.
bool parse_combination(const std::string& value, DeckChoices* c, std::string* why) {
  std::vector<DeckChoices::Member> members;
  for (const std::string& part : split(value, ',')) {
    // The last '*' separates the factor, so an identifier may hold one. A part without '*' gives
    // two empty strings and is refused just below.
    const std::size_t star = part.rfind('*');
    const std::string id(trim(star == std::string::npos ? "" : part.substr(0, star)));
    const std::string factor(trim(star == std::string::npos ? "" : part.substr(star + 1)));
    if (id.empty() || factor.empty()) {
      *why = shown("--combination", value) + ": \"" + part +
             "\" is not ID*FACTOR (as in --combination 09095500*1,09152500*0.5)";
      return false;
    }
    // d serves the check alone. The member keeps the factor as typed, since its text, not a number
    // printed anew, is what has to fit the ratio card.
    Decimal d;
    const char* bad = nullptr;
    // The search for e or E is a test of its own: it refuses a factor such as 1e3 even where
    // parse_decimal reads it.
    if (!parse_decimal(factor, &d, &bad) || factor.find_first_of("eE") != std::string::npos) {
      *why = shown("--combination", value) + ": the factor " + factor +
             " is not a decimal number without an exponent";
      return false;
    }
    // Counted with the sign, the point and any zeros typed: 0.123456 has 8 characters and fits,
    // 0.1234567 has 9 and is refused instead of being cut or rounded.
    if (factor.size() > 8) {
      *why = shown("--combination", value) + ": the factor " + factor +
             " is wider than the 8 columns of its field on the ratio card";
      return false;
    }
    members.push_back({id, factor});
  }
  if (members.size() > 5) {
    *why = shown("--combination", value) + ": " + std::to_string(members.size()) +
           " stations; a combination has at most 5";
    return false;
  }
  // The members and the text of the option are appended together, so that entry i of one list
  // belongs to entry i of the other. The tandem, consistency and pass lists below follow the same
  // rule. Nothing is appended for a value that was refused.
  c->combinations.push_back(std::move(members));
  c->combination_texts.push_back(value);
  return true;
}

// Checks the form of the choices and copies them to *c, stopping at the first error; *c may then
// be partly filled. Whether the stations named exist in the table cannot be told here, where no
// file has been read: csv_to_deck gets the choices later and returns its own list of refusals.
bool parse_deck_choices(const DeckGiven& g, DeckChoices* c, std::string* why) {
  // For the repeated options with a limit on their number, the count is tested before any value is
  // looked at, so four titles are reported as four titles even when one of them is too long.
  if (g.titles.size() > 3) {
    *why = "--title given " + std::to_string(g.titles.size()) + " times: a deck has 3 title cards";
    return false;
  }
  for (const std::string& t : g.titles)
    if (!parse_title(t, why)) return false;
  c->titles = g.titles;
  // Eight nines fill the eight columns of the field; one more would need a ninth.
  constexpr int kField = 99999999;  // the largest value of an I8 field
  if (!g.generate.empty() &&
      !parse_count("--generate-years", g.generate, 0, kField, &c->generate_years, why))
    return false;
  if (!g.period.empty() &&
      !parse_count("--period-years", g.period, 0, kMaxYears, &c->period_years, why)) {
    // parse_count leaves the number it refused in period_years. Only a number above the limit gets
    // the extra reason: 101 does, a negative number does not.
    if (c->period_years > kMaxYears)
      *why += " (a generation period longer than the flow table's 100 years ends the job)";
    return false;
  }
  if (!g.record.empty() &&
      !parse_count("--record-periods", g.record, 0, kField, &c->record_periods, why))
    return false;
  c->punch_flows = g.punch_flows;
  c->punch_statistics = g.punch_statistics;
  c->generalized = g.generalized;
  if (g.combinations.size() > 2) {
    *why = "--combination given " + std::to_string(g.combinations.size()) +
           " times: a job has at most 2 combinations";
    return false;
  }
  for (const std::string& v : g.combinations)
    if (!parse_combination(v, c, why)) return false;
  if (g.tandems.size() > 5) {
    *why = "--tandem given " + std::to_string(g.tandems.size()) +
           " times: a job has at most 5 tandem groups";
    return false;
  }
  for (const std::string& v : g.tandems) {
    // The first '=' separates the downstream station: 105=102,103,104 gives down 105 and the
    // upstream list 102, 103, 104.
    const std::size_t eq = v.find('=');
    DeckChoices::Tandem t;
    t.down = std::string(trim(eq == std::string::npos ? "" : v.substr(0, eq)));
    // A value without '=' has to be turned away here: below, eq + 1 would wrap round to 0 and the
    // whole value would be taken as the upstream list.
    if (t.down.empty() || eq == std::string::npos) {
      *why = shown("--tandem", v) + ": expected DOWN=UP,UP,... (as in --tandem 105=102,103,104)";
      return false;
    }
    if (!parse_ids("--tandem", v, v.substr(eq + 1), 5, &t.up, why)) return false;
    c->tandems.push_back(std::move(t));
    c->tandem_texts.push_back(v);
  }
  if (g.consistency.size() > 5) {
    *why = "--consistency given " + std::to_string(g.consistency.size()) +
           " times: a job has at most 5 consistency tests";
    return false;
  }
  for (const std::string& v : g.consistency) {
    const std::vector<std::string> ids = split(v, '=');
    // Exactly two parts means exactly one '='. "102=103=104" gives three and is refused, and
    // "102=" gives two of which the second is empty.
    if (ids.size() != 2 || ids[0].empty() || ids[1].empty()) {
      *why = shown("--consistency", v) + ": expected IND=DEP (as in --consistency 102=103)";
      return false;
    }
    c->consistency.emplace_back(ids[0], ids[1]);
    c->consistency_texts.push_back(v);
  }
  for (const std::string& v : g.passes) {
    std::vector<std::string> ids;
    // Here the whole value is the list, so it is passed twice, as the text to quote and as the
    // identifiers to split. The order typed is kept, since it is the slot order of the pass.
    if (!parse_ids("--pass", v, v, 100, &ids, why)) return false;
    c->passes.push_back(std::move(ids));
    c->pass_texts.push_back(v);
  }
  if (!g.projections.empty() &&
      !parse_count("--projections", g.projections, 0, kField, &c->projections, why))
    return false;
  if (!g.start.empty()) {
    // The value is cut at the first dash: 1950-04 gives year 1950 and month 4. Without a dash the
    // first condition below ends the test, before dash is used as a length or a position.
    const std::size_t dash = g.start.find('-');
    int year = 0, month = 0;
    if (dash == std::string::npos || !parse_whole(g.start.substr(0, dash), &year) ||
        !parse_whole(g.start.substr(dash + 1), &month)) {
      *why = shown("--projection-start", g.start) + ": expected YYYY-MM, as in 1950-04";
      return false;
    }
    if (year < 0 || year > 9999) {
      *why = shown("--projection-start", g.start) + ": the year must be 0-9999";
      return false;
    }
    if (month < 1 || month > 12) {
      *why = shown("--projection-start", g.start) + ": the month must be 1-12";
      return false;
    }
    // Stored as typed. The year is the analysis year, which for an opening month of 10 and month 4
    // is not the calendar year of that month, so no correction belongs here.
    c->projection_year = year;
    c->projection_month = month;
  }
  if (!g.end.empty()) {
    int year = 0;
    if (!parse_count("--projection-end", g.end, 0, 9999, &year, why)) return false;
    c->projection_end = year;
  }
  return true;
}

}  // namespace

// Works in two stages: CLI11 sorts the words into options and files as plain text, then the values
// are checked here in a fixed order, and the first error found is the one reported. On false *cmd
// may be partly filled and must not be run.
bool parse_command(const std::vector<std::string>& args, Command* cmd, std::string* why) {
  *cmd = Command{};
  // A first word that is neither an option nor a command is a mistyped command, not a file.
  if (!args.empty() && !args[0].empty() && args[0][0] != '-' && args[0] != "to-cards" &&
      args[0] != "to-deck" && args[0] != "describe" && args[0] != "to-csv") {
    *why = "\"" + args[0] + "\" is not a command: to-cards, to-deck, describe or to-csv" + kSeeHelp;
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
    // The options are bound to these members by reference, so the structures must stay alive until
    // parse has returned. An empty string means that the option was not given.
    std::string month, scale, first, last, delimiter, columns;
    std::vector<std::string> stations, files;
    bool negative = false;
  } to_cards, to_deck, to_csv, describe;
  // to-deck reads the table with the options of to-cards.
  auto table_options = [](CLI::App* a, Given& g) {
    a->add_option("--opening-month", g.month);
    // An option bound to a vector would otherwise go on taking the words after its value: in
    // "--station A=1 flows.csv" the file name would be read as a second station. With this it
    // takes one value each time it is given.
    a->add_option("--station", g.stations)->allow_extra_args(false);
    a->add_option("--scale", g.scale);
    a->add_option("--first-year", g.first);
    a->add_option("--last-year", g.last);
    // Refuses a value attached to the flag, such as --negative-as-missing=false, so that the flag
    // means one thing wherever it stands.
    a->add_flag("--negative-as-missing", g.negative)->disable_flag_override();
    a->add_option("--delimiter", g.delimiter);
    a->add_option("--columns", g.columns);
    // A list although one file is wanted: a second name is then gathered too, and the check at the
    // end can name both in its own message.
    a->add_option("file", g.files);
  };
  CLI::App* cards = app.add_subcommand("to-cards");
  table_options(cards, to_cards);
  CLI::App* deck = app.add_subcommand("to-deck");
  table_options(deck, to_deck);
  DeckGiven choices;
  // Bound to the Command directly, like --deck and --statistics below: a file name has no form to
  // check at this stage, and an empty string stands for not given.
  deck->add_option("-o,--output", cmd->output);
  deck->add_option("--title", choices.titles)->allow_extra_args(false);
  deck->add_option("--generate-years", choices.generate);
  deck->add_option("--period-years", choices.period);
  deck->add_option("--record-periods", choices.record);
  deck->add_flag("--punch-flows", choices.punch_flows)->disable_flag_override();
  deck->add_flag("--punch-statistics", choices.punch_statistics)->disable_flag_override();
  deck->add_flag("--generalized", choices.generalized)->disable_flag_override();
  deck->add_option("--combination", choices.combinations)->allow_extra_args(false);
  deck->add_option("--tandem", choices.tandems)->allow_extra_args(false);
  deck->add_option("--consistency", choices.consistency)->allow_extra_args(false);
  deck->add_option("--pass", choices.passes)->allow_extra_args(false);
  deck->add_option("--projections", choices.projections);
  deck->add_option("--projection-start", choices.start);
  deck->add_option("--projection-end", choices.end);
  CLI::App* desc = app.add_subcommand("describe");
  desc->add_option("file", describe.files);
  CLI::App* csv = app.add_subcommand("to-csv");
  csv->add_option("--opening-month", to_csv.month);
  csv->add_option("--station", to_csv.stations)->allow_extra_args(false);
  csv->add_option("--scale", to_csv.scale);
  csv->add_option("--deck", cmd->deck);
  csv->add_option("--statistics", cmd->statistics);
  csv->add_option("file", to_csv.files);
  try {
    // This form of parse takes the words in reverse order, as it uses them up from the back of the
    // vector. For "to-csv --deck D" it must be given D, --deck, to-csv, hence the reverse
    // iterators.
    app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
  } catch (const CLI::CallForHelp&) {
    // Help and version arrive as exceptions derived from ParseError, so they have to be caught
    // before it; otherwise a request for help would end as a bad command line. They return at
    // once, without the checks below, so --help works with no file or opening month.
    cmd->kind = Command::Kind::Help;
    return true;
  } catch (const CLI::CallForVersion&) {
    cmd->kind = Command::Kind::Version;
    return true;
  } catch (const CLI::ParseError& e) {
    *why = std::string(e.what()) + kSeeHelp;
    return false;
  }
  // The app does not require a command, so an empty command line parses without an error and is
  // caught here.
  if (!cards->parsed() && !csv->parsed() && !deck->parsed() && !desc->parsed()) {
    *why = std::string("no command: to-cards, to-deck, describe or to-csv") + kSeeHelp;
    return false;
  }
  if (desc->parsed()) {
    // describe is finished here, ahead of the checks that follow: it has no table options and
    // would fail the test for an opening month.
    cmd->kind = Command::Kind::Describe;
    if (describe.files.size() != 1) {
      *why = describe.files.empty() ? "describe needs the name of the deck"
                                    : "one deck at a time: \"" + describe.files[0] + "\" and \"" +
                                          describe.files[1] + "\" given";
      return false;
    }
    cmd->file = describe.files[0];
    return true;
  }
  const bool is_deck = deck->parsed();
  // True for to-deck as well, which reads the same table. Wherever the two differ below, is_deck
  // has to be asked first.
  const bool is_cards = cards->parsed() || is_deck;
  cmd->kind = is_deck    ? Command::Kind::ToDeck
              : is_cards ? Command::Kind::ToCards
                         : Command::Kind::ToCsv;
  const Given& g = is_deck ? to_deck : is_cards ? to_cards : to_csv;
  const char* verb = is_deck ? "to-deck" : is_cards ? "to-cards" : "to-csv";
  // Three cases share the next test: with --deck an opening month is refused, without it one is
  // required, and the commands that read a table have no --deck and so require it.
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
  // Stored in both option sets, of which the command uses its own. For to-csv --deck the value
  // stays 0, which is no month: the deck gives the opening month of each job instead.
  cmd->to_cards.opening_month = cmd->to_csv.opening_month = month;
  auto& stations = is_cards ? cmd->to_cards.stations : cmd->to_csv.stations;
  // The values go in one by one, in the order typed, because parse_station compares each with
  // those already accepted to find duplicates.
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
    // Equal years pass and select a single analysis year. The test needs both limits; one alone
    // leaves the other side open.
    if (o.first_year && o.last_year && *o.first_year > *o.last_year) {
      *why = "--first-year " + std::to_string(*o.first_year) + " is after --last-year " +
             std::to_string(*o.last_year);
      return false;
    }
    o.negative_as_missing = g.negative;
    if (!g.delimiter.empty() && !parse_delimiter(g.delimiter, &o.delimiter, why)) return false;
    if (!g.columns.empty() && !parse_columns(g.columns, &o, why)) return false;
  }
  // Comes after the table options, so that an error in those is reported before one in the choices
  // of the deck.
  if (is_deck && !parse_deck_choices(choices, &cmd->choices, why)) return false;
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
  // The loop runs over the addresses of the two names, which lets the message tell by comparison
  // which of them was hit. Places are compared, not names, so that another spelling of the same
  // path can be recognised.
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
  // Done before anything is opened for reading or writing, so a refusal leaves both inputs and the
  // output as they were.
  if (!cmd.statistics.empty()) check_statistics_file(cmd);
  RunTables::Opener open;
  // A borrowed pointer to the unit that open creates. The unit itself is handed over to the caller
  // of open, so the pointer must be used while tables is still in being. It stays null when open
  // is not called, and then no statistics file is written.
  MemoryOut* statistics = nullptr;
  // Without --statistics, open remains an empty function, and that is how RunTables is told that
  // no statistics table is wanted.
  if (!cmd.statistics.empty())
    open = [&statistics] {
      auto unit = std::make_unique<MemoryOut>(0, "statistics");
      statistics = unit.get();
      return std::unique_ptr<OutUnit>(std::move(unit));
    };
  RunTables tables(cmd.to_csv, out, open, msg);
  // On a mismatch the statistics gathered so far are dropped with tables, and the file named by
  // --statistics is not touched.
  if (!readback::read_run_cards(cmd.deck, cmd.file, tables, msg)) return false;
  if (statistics != nullptr) {
    out.flush();  // the flows table before anything else reaches the files
    const OutputResult written = write_output_file(cmd.statistics, statistics->text());
    if (written.status != 0) throw FatalError{written.why, kExitFile};
  }
  return true;
}

// to-deck: the deck, whole, to standard output or to the --output file (written as the other
// outputs of the companion programs are: records/output_file.h), only when the table reads and
// every choice can be run; a refused choice is a line of its own, status 64.
int write_deck(const Command& cmd, OutUnit& out, Messages& msg, std::string* err) {
  if (!cmd.output.empty() && same_file(output_place(cmd.output), file_place(cmd.file)))
    throw FatalError{"--output " + cmd.output +
                         " is the CSV file being read: the deck would overwrite it; nothing was "
                         "written",
                     kExitFile};
  InUnit in = InUnit::open(0, cmd.file, InUnit::kLongLine);
  // The deck is built in memory, so that neither standard output nor an existing deck file is
  // touched until csv_to_deck has succeeded.
  MemoryOut text(0, "deck");
  std::vector<std::string> refused;
  const DeckWritten w =
      csv_to_deck(in, ToDeckOptions{cmd.to_cards, cmd.choices}, text, msg, &refused);
  // The two failures differ in status: a refused choice is a fault of the command line and returns
  // kExitUsage, an error in the table is a fault of the data and returns kExitData.
  if (w == DeckWritten::kChoicesRefused) {
    for (const std::string& line : refused) *err += std::string(kProgram) + ": " + line + "\n";
    *err += std::string(kProgram) + ": nothing was written\n";
    return kExitUsage;
  }
  if (w == DeckWritten::kCsvErrors) {
    for (const std::string& line : msg.error_lines()) *err += line + "\n";
    return kExitData;
  }
  // "-" means standard output, the same as giving no --output.
  if (cmd.output.empty() || cmd.output == "-") {
    out.records(text.text());
  } else {
    const OutputResult written = write_output_file(cmd.output, text.text());
    if (written.status != 0) throw FatalError{written.why, kExitFile};
  }
  // The notes are added once the deck has been written. When the writing fails, the exception
  // passes this line by and the error stands without them.
  for (const std::string& line : msg.notes()) *err += line + "\n";
  return kExitDone;
}

}  // namespace

// Returns the exit status. Messages are appended to *err and not printed, so the caller decides
// when they appear. A FatalError is turned into a status here, except one thrown while help or
// version is written, which lies outside the try block and reaches cards_main.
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
    // to-deck returns from here with the status and messages that write_deck has settled, since it
    // has an outcome the others lack, the refused choice. The conversions below share ok and the
    // common ending.
    if (cmd.kind == Command::Kind::ToDeck) return write_deck(cmd, out, msg, err);
    if (cmd.kind == Command::Kind::Describe) {
      InUnit deck = InUnit::open(1, cmd.file);
      std::string text;
      const describe::Prediction p = describe::describe_deck(deck, cmd.file, &text);
      // The description is written whatever the predicted status is: a deck whose run would end
      // with status 1 is still described, and the status is passed on as that of this program.
      out.records(text);
      return p.status;
    }
    if (cmd.kind == Command::Kind::ToCards) {
      InUnit in = InUnit::open(0, cmd.file, InUnit::kLongLine);
      // The cards are held in memory and copied to out only when the whole table has converted, so
      // a table with an error in its last row leaves no cards behind.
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
  // Either the notes of a conversion that succeeded or the errors of one that failed, not both:
  // warnings are left out when there are errors.
  for (const std::string& line : ok ? msg.notes() : msg.error_lines()) *err += line + "\n";
  return ok ? kExitDone : kExitData;
}

int cards_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  // Skips the program name. The test of argc covers a start without any arguments at all, when
  // there is no name to skip and the vector has to be empty.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  StreamOut standard_output(0, "standard output", out, false);
  std::string messages;
  int status = kExitFile;
  try {
    status = run_cards_command(args, standard_output, &messages);
    // Must stay inside the try block: output still waiting in the buffer is written here, and a
    // FatalError at this point has to turn a status of 0 into kExitFile.
    standard_output.flush();
  } catch (const FatalError& e) {
    messages += std::string(kProgram) + ": " + e.text + "\n";
    status = kExitFile;
  }
  // Written in one piece after standard output has been flushed, so on a terminal the messages
  // follow the result and are not mixed into it.
  std::fwrite(messages.data(), 1, messages.size(), err);
  std::fflush(err);
  return status;
}

}  // namespace flowsynth::csvcards
