#include "validate/command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "validate/comparison.h"
#include "validate/page.h"
#include "validate/parallel.h"

#ifndef FLOWSYNTH_VERSION
#error "FLOWSYNTH_VERSION, the project's version, is given by the build"
#endif

namespace flowsynth::validate {
namespace {

const char kDescription[] =
    "Compares the synthetic flows of a flowsynth run with the record: per station and month the\n"
    "mean, standard deviation and skew of the flows and of their logarithms, the correlation\n"
    "with the month before and with the other stations; the lowest 12-, 24- and 54-month\n"
    "volumes, the annual totals and the flow-duration curves. The generated years are cut into\n"
    "traces as long as the record, and each recorded statistic is drawn on the distribution of\n"
    "the same statistic over the traces. The page opens with warnings: recorded statistics\n"
    "outside the central 95% of the traces, and months whose generated flows pile up at a bound.";

const char kFooter[] =
    "The page is one HTML file with everything inline (it opens offline in any browser); the\n"
    "CSV holds every number drawn, one row per statistic, station, month and trace or\n"
    "quantile. Each file is written in full before it takes the place of an older one.\n"
    "\n"
    "Exit status: 0 written, 64 a bad command line, 65 the deck and cards give no job to\n"
    "compare (cards that do not match the deck, no generated flows, fewer generated years than\n"
    "the record has), 66 an input file that cannot be read, 73 an output file that cannot be\n"
    "written.";

struct Options {
  std::string deck, cards, report, csv;
  int job = 0;
};

// Whether two names are the same file (both existing), or the same name.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec) &&
         !ec;
}

// Writes `text` to a new file beside `path` and renames it to `path`, so that a failure never
// leaves a part of a report where a whole one was.
bool write_whole(const std::string& path, const std::string& text, std::string* why) {
  const std::filesystem::path target(path);
  std::string tmpl =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  if (target.parent_path().empty()) tmpl = "." + target.filename().string() + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    *why = path + ": cannot be written: " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *why = path + ": cannot be written: " + std::strerror(errno);
      ::close(fd);
      ::unlink(name.data());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // The new file takes the permissions a newly created file would have, not mkstemp's 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0 || ::close(fd) != 0 ||
      std::rename(name.data(), path.c_str()) != 0) {
    *why = path + ": cannot be written: " + std::strerror(errno);
    ::unlink(name.data());
    return false;
  }
  return true;
}

std::string one_line(std::string s) {
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
}

}  // namespace

int run_validate_command(const std::vector<std::string>& args, const JobReader& reader,
                         std::string* out, std::string* err) {
  CLI::App app(kDescription, kProgram);
  app.footer(kFooter);
  Options o;
  app.add_option("CARDS", o.cards, "the card file written by the run of the deck")->required();
  app.add_option("--deck", o.deck, "the deck of the run")->required();
  app.add_option("-o,--output", o.report, "the HTML page to write")->required();
  app.add_option("--csv", o.csv, "also write the numbers drawn, as CSV, to this file");
  app.add_option("--job", o.job,
                 "the job of the deck to compare, from 1 (default: the first job that "
                 "generated flows)")
      ->check(CLI::PositiveNumber);
  app.set_version_flag("--version", std::string(kProgram) + " " + FLOWSYNTH_VERSION,
                       "show the version and exit");
  const std::string usage_hint = std::string(" (") + kProgram + " --help shows the usage)\n";
  std::vector<const char*> argv = {kProgram};
  for (const std::string& a : args) argv.push_back(a.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    *out = app.help();
    if (out->empty() || out->back() != '\n') *out += '\n';
    return kExitDone;
  } catch (const CLI::CallForVersion& e) {
    *out = std::string(e.what()) + "\n";
    return kExitDone;
  } catch (const CLI::ParseError& e) {
    *err = std::string(kProgram) + ": " + one_line(e.what()) + usage_hint;
    return kExitUsage;
  }
  const std::pair<const std::string*, const char*> outputs[] = {{&o.report, "-o"},
                                                                {&o.csv, "--csv"}};
  for (const auto& [path, option] : outputs) {
    if (path->empty()) continue;
    for (const std::string* input : {&o.deck, &o.cards}) {
      if (same_file(*path, *input)) {
        *err = std::string(kProgram) + ": " + option + " " + *path + ": is the input file " +
               *input + ", which is not written over" + usage_hint;
        return kExitUsage;
      }
    }
  }
  if (!o.csv.empty() && same_file(o.csv, o.report)) {
    *err = std::string(kProgram) + ": --csv " + o.csv + ": is the page's file too" + usage_hint;
    return kExitUsage;
  }

  JobSeries job;
  std::string why;
  const int status = reader(o.deck, o.cards, o.job, &job, &why);
  if (status != kExitDone) {
    *err = std::string(kProgram) + ": " + why + "\n";
    return status;
  }
  if (trace_count(job.labels) < 1) {
    *err = std::string(kProgram) + ": " + o.deck + ", job " + std::to_string(job.labels.job) +
           ": " + std::to_string(job.labels.generated_years) + " generated years, fewer than the " +
           std::to_string(job.labels.record_years) +
           " years of the record: no trace as long as the record to compare\n";
    return kExitData;
  }
  const Comparison c = compare(job);
  const SourceNames names{std::filesystem::path(o.deck).filename().string(),
                          std::filesystem::path(o.cards).filename().string()};
  // The page and the CSV are made and written side by side, each by one thread.
  std::string why_page, why_csv;
  bool page_written = false, csv_written = o.csv.empty();
  for_each_index(o.csv.empty() ? 1 : 2, 2, [&](int i) {
    if (i == 0)
      page_written = write_whole(o.report, validation_page(job, c, names), &why_page);
    else
      csv_written = write_whole(o.csv, validation_csv(job, c), &why_csv);
  });
  if (!page_written || !csv_written) {
    *err = std::string(kProgram) + ": " + (page_written ? why_csv : why_page) + "\n";
    return kExitOutput;
  }
  return kExitDone;
}

}  // namespace flowsynth::validate
