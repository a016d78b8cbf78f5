// Helpers shared by the tests: small decks built in the test, runs in memory with a fixed
// stamp, golden files, and runs of the real executable.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "driver/run.h"
#include "job/job.h"
#include "job/messages.h"
#include "records/errors.h"
#include "records/units.h"

namespace flowsynth::test {

inline constexpr const char kStamp[] = " 5-MAR-2001 09:07:03.04";

// Joins card images into a deck, one line each.
std::string deck(const std::vector<std::string>& cards);

// The result of a whole run in memory.
struct RunResult {
  int status = 0;
  std::string report, cards, diagnostic;
  std::string notes;  // what would go to standard error for abandoned jobs
};
RunResult run_deck(const std::string& deck_text);

// Reads a file of the test tree (relative to tests/); empty when it does not exist.
std::string read_test_file(const std::string& rel);
// Compares `actual` with tests/<rel>; with FLOWSYNTH_UPDATE_GOLDEN=1 in the environment the file
// is rewritten instead. Returns an empty string when they agree, else a description.
std::string compare_golden(const std::string& rel, const std::string& actual);

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

// Runs the real executable with the given console answers in a private temporary directory;
// files named in `files` are created there first (a name ending in '/' is made a folder).
// Standard output goes to `stdout_path` when given (/dev/full), else it is captured in `out`.
// Returns status, stdout, stderr and the report and card files named.
struct ExeResult {
  int status = 0;
  std::string out, err, report, cards;
  std::map<std::string, std::string> folder;  // the files left in the directory, by name
};
ExeResult run_executable(const std::string& answers,
                         const std::vector<std::pair<std::string, std::string>>& files,
                         const std::string& report_name = "report.txt",
                         const std::string& cards_name = "cards.txt",
                         const std::string& stdout_path = "");

// Runs `binary` (FLOWSYNTH_BINARY, FLOWSYNTH_CARDS_BINARY) with `arguments` in the same way,
// with `answers` on standard input; `folder` holds what it left.
ExeResult run_command(const std::string& binary, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& files,
                      const std::string& answers = "");

// An in-memory unit pair for stage-level tests.
struct Io {
  MemoryOut report{3, "report"};
  MemoryOut cards{13, "cards"};
  InUnit deck{1, "deck", ""};
  Units units;
  explicit Io(const std::string& deck_text = "");
};

// Runs `stage`, a stage of job J on `io`, which is to end the job: writes what the job loop
// writes of its end (the report line of a data error, the note on standard error) and returns
// true; false when the stage ran to its end.
template <class Stage>
bool ends_the_job(Job& J, Io& io, Stage stage) {
  try {
    stage();
  } catch (const JobEnd& e) {
    report_job_end(J, io.units, e);
    return true;
  }
  return false;
}

}  // namespace flowsynth::test
