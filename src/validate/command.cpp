/*
 * Carries a command line through to a validation page and an optional CSV, and returns an exit
 * status. The arguments are parsed and checked first, then the output places are compared with the
 * inputs and with each other, and only then does the given reader load the jobs. Every job is
 * compared before anything is written, so a failure up to that point leaves the outputs untouched.
 * The page and the CSV are then produced side by side, and the first failure found becomes the one
 * message.
 */
#include "validate/command.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "records/output_file.h"
#include "records/units.h"
#include "validate/comparison.h"
#include "validate/page.h"
#include "validate/parallel.h"

#ifndef FLOWSYNTH_VERSION
#error "FLOWSYNTH_VERSION, the project's version, is given by the build"
#endif

namespace flowsynth::validate {
namespace {

// This text repeats the options, the refusals and the exit statuses that the code below carries
// out, so a change to any of them has to be made here too.
const char kHelp[] =
    "usage: flowsynth-validate --deck DECK CARDS -o PAGE [--csv FILE] [--job N]\n"
    "       flowsynth-validate --help | --version\n"
    "\n"
    "Compares the synthetic flows of a run of flowsynth with the record of its deck and with\n"
    "the statistics its generation was built from. DECK is the deck and CARDS the card file of\n"
    "its run. Every job that generated flows has a section of the page: what it generated, and\n"
    "in words which statistics the generation was built from (the completed record's, those\n"
    "rebuilt from generalized statistics, or the statistics cards). The generated years are\n"
    "cut into traces as long as the record (the years generated when they are fewer; each\n"
    "projection of a job of projections; a generation period of a job of statistics cards),\n"
    "and each statistic is drawn as its distribution over the traces with the record's value\n"
    "and the target, the statistic the generation was built from: per station and month the\n"
    "mean, standard deviation and skew of the flows and of their logarithms and the correlation\n"
    "with the month before, per pair of stations the same-month correlation, per station the\n"
    "lowest 12, 24 and 54 months, the annual totals and the flow-duration curve; the record\n"
    "and three traces are drawn month by month. Each section opens with warnings: months whose\n"
    "generated flows pile up at a bound or a floor, targets outside the central 95% of the\n"
    "traces (the generation does not keep its own target), recorded values outside it where\n"
    "the traces keep the target (the target differs from the record by the deck's choice), and\n"
    "the other recorded statistics outside it. PAGE is one HTML file with everything inline:\n"
    "it opens offline in any browser.\n"
    "\n"
    "options\n"
    "      --deck DECK    the deck of the run (required)\n"
    "  -o, --output PAGE  the page to write (required)\n"
    "      --csv FILE     also every number the page draws, one row per job, statistic,\n"
    "                     station, month and trace, quantile, recorded value or target\n"
    "      --job N        the job of the deck to compare, from 1; by default every job that\n"
    "                     generated flows\n"
    "  -h, --help         this text\n"
    "      --version      the version of the program\n"
    "\n"
    "PAGE or FILE - is standard output. A file is written whole beside its name before it\n"
    "takes the place of the old one, whose permissions it keeps (a symbolic link is followed\n"
    "and kept); a device, a FIFO or standard output is written in place. Neither may be the\n"
    "deck, the card file or the other.\n"
    "\n"
    "exit status\n"
    "  0   the page (and the CSV) written\n"
    "  2   the deck and cards give no job to compare: cards that are not those of the run of\n"
    "      the deck, no generated flows, no whole generated year\n"
    "  3   the deck or the card file cannot be read, the page or the CSV cannot be written,\n"
    "      or one of them is the deck, the card file or the other (nothing written)\n"
    "  64  a bad command line; nothing was read or written\n"
    "\n"
    "The manual: man flowsynth-validate.\n";

// Filled by the parser through references. A job of 0, kept when --job is absent, asks the reader
// for every job that generated flows.
struct Options {
  std::string deck, cards, report, csv;
  int job = 0;
};

// Messages on err are a single line, so line breaks inside a parser's message become spaces.
std::string one_line(std::string s) {
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
}

}  // namespace

// A run that succeeds in writing its files leaves both out and err as they were; each of the other
// endings sets just one of them.
int run_validate_command(const std::vector<std::string>& args, const JobReader& reader,
                         std::string* out, std::string* err) {
  CLI::App app;
  app.set_help_flag();  // --help is the command's own text, with the exit statuses
  // "/data/basin.crd" is a file on every platform, never an option (CLI11 reads "/x" as one on
  // Windows unless told not to).
  app.allow_windows_style_options(false);
  // The parser holds references to these variables and to job_text, so they must live until parse
  // has returned. None of the options is marked as required, which lets --help and --version work
  // alone; the missing ones are reported by hand further down.
  Options o;
  bool help = false, version = false;
  app.add_option("CARDS", o.cards);
  app.add_option("--deck", o.deck);
  app.add_option("-o,--output", o.report);
  app.add_option("--csv", o.csv);
  // The number is taken as text so that the command can check it strictly and word its own
  // message.
  std::string job_text;
  CLI::Option* job_option = app.add_option("--job", job_text);
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  const std::string usage_hint = std::string(" (") + kProgram + " --help shows the usage)\n";
  // The first letter is lowered because the reason follows the program's name and a colon. The
  // cast to unsigned char is needed, since tolower is undefined for other negative values.
  const auto usage = [&](std::string why) {
    if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    *err = std::string(kProgram) + ": " + one_line(why) + usage_hint;
    return kExitUsage;
  };
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them so
  // ParseError is the base of the parser's errors, so an unknown option or a missing value ends
  // here with the usage status.
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    return usage(e.what());
  }
  // Help comes before version when both are given, and both come before the checks for missing
  // names.
  if (help) {
    *out = kHelp;
    return kExitDone;
  }
  if (version) {
    *out = std::string(kProgram) + " " + FLOWSYNTH_VERSION + "\n";
    return kExitDone;
  }
  if (o.deck.empty()) return usage("no deck named: --deck DECK, the deck of the run");
  if (o.cards.empty()) return usage("no card file named: CARDS, the card file of the run");
  if (o.report.empty()) return usage("no page named: -o PAGE, the HTML file to write");
  if (job_option->count() > 0) {
    const char* end = job_text.data() + job_text.size();
    const auto [at, ec] = std::from_chars(job_text.data(), end, o.job);
    // The whole text has to be used up: "3x" stops at the x, and a number too large for an int
    // sets ec. "0" and "-1" are whole numbers, so they pass here and are turned away by the next
    // check.
    if (ec != std::errc() || at != end) return usage("--job " + job_text + ": not a whole number");
    if (o.job < 1) return usage("--job " + job_text + ": the jobs of a deck count from 1");
  }
  // An output that is an input, or the page's file named for the CSV too (by any spelling or
  // link), is refused before anything is read or written.
  const FilePlace page_place = output_place(o.report);
  // Without --csv an empty place stands in for the CSV in the comparisons below.
  const FilePlace csv_place = o.csv.empty() ? FilePlace{} : output_place(o.csv);
  const auto refused = [&](const std::string& why) {
    *err = std::string(kProgram) + ": " + why + "; nothing was written\n";
    return kExitOutput;
  };
  // Both outputs are held against both inputs before the reader runs; otherwise writing the page
  // could replace the deck or the cards it was made from.
  for (const std::string* input : {&o.deck, &o.cards}) {
    const FilePlace in = file_place(*input);
    if (same_file(page_place, in))
      return refused("-o " + o.report + ": is the input file " + *input +
                     ", which is not written over");
    if (same_file(csv_place, in))
      return refused("--csv " + o.csv + ": is the input file " + *input +
                     ", which is not written over");
  }
  // Two threads write the outputs at the same time further down, so they must not share a file.
  if (same_file(csv_place, page_place))
    return refused("--csv " + o.csv + ": is the page's file too");

  std::vector<JobSeries> jobs;
  std::string why;
  // The reader's status is passed on unchanged, with its one-line reason behind the program's
  // name.
  const int status = reader(o.deck, o.cards, o.job, &jobs, &why);
  if (status != kExitDone) {
    *err = std::string(kProgram) + ": " + why + "\n";
    return status;
  }
  std::vector<Comparison> compared;
  for (const JobSeries& job : jobs) {
    // One job without a whole trace ends the command for all of them, even if earlier jobs were
    // already compared.
    if (trace_count(job.labels) < 1) {
      *err = std::string(kProgram) + ": " + o.deck + ", job " + std::to_string(job.labels.job) +
             ": no whole generated year on " + o.cards + " to compare\n";
      return kExitData;
    }
    compared.push_back(compare(job));
  }
  // Only the part after the last slash is handed to the page: "/data/basin.crd" becomes
  // "basin.crd", and a name without a slash stays whole.
  const auto base_name = [](const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  };
  const SourceNames names{base_name(o.deck), base_name(o.cards)};
  // The page and the CSV are made and written side by side, each by one thread.
  OutputResult page, csv;
  // Index 0 makes the page and index 1 the CSV, which is left out when no file was named. Each
  // index assigns only its own result, and the results are read after the call.
  for_each_index(o.csv.empty() ? 1 : 2, 2, [&](int i) {
    if (i == 0)
      page = write_output_file(o.report, validation_page(jobs, compared, names));
    else
      csv = write_output_file(o.csv, validation_csv(jobs, compared));
  });
  // The page is looked at first, so its reason is the one reported when both fail. A failure of
  // one does not undo the other, which may already be in place. Without --csv the second result
  // keeps its initial state, which has to count as success here.
  for (const OutputResult* r : {&page, &csv}) {
    if (r->status != 0) {
      *err = std::string(kProgram) + ": " + r->why + "\n";
      return kExitOutput;
    }
  }
  return kExitDone;
}

}  // namespace flowsynth::validate
