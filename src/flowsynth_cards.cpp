// flowsynth-cards: converts CSV tables of monthly flows into the flow cards of a flowsynth deck,
// and the flow cards that flowsynth punches back into CSV tables. `flowsynth-cards --help`
// shows the command line.
#include <cstdio>

#include "csvcards/command.h"
#include "platform/files.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  // A file grown past the process's size limit is a failed write (status 3), as a full disk is.
  flowsynth::platform::file_size_limit_as_error();
  flowsynth::platform::binary_standard_output();
  return flowsynth::csvcards::cards_main(argc, argv, stdout, stderr);
}
