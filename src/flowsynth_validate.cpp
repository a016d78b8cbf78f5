// flowsynth-validate: sets the statistics of a run's synthetic flows beside the record's, as
// one HTML page and a CSV of its numbers. `flowsynth-validate --help` shows the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "validate/command.h"
#include "validate/input.h"

int main(int argc, char** argv) {
  // A file grown past the process's size limit is a failed write (status 3), as a full disk is.
  flowsynth::platform::file_size_limit_as_error();
  using namespace flowsynth::validate;
  flowsynth::platform::binary_standard_output();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string out, err;
  const int status = run_validate_command(args, read_run_jobs, &out, &err);
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
  if (std::fflush(stdout) != 0 && status == kExitDone) return kExitOutput;
  return status;
}
