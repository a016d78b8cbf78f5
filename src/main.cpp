// flowsynth: analysis and synthetic generation of monthly river flows from card-image decks.
// Without arguments the program asks on the console for the input deck, the report file and the
// card-image file (a blank answer for either output sends it to the console); `flowsynth --help`
// shows the command line that names them instead.
#include <cstdio>

#include "driver/command_line.h"
#include "platform/files.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  // A file grown past the process's size limit is a failed write (status 3), as a full disk is.
  flowsynth::platform::file_size_limit_as_error();
  flowsynth::platform::binary_standard_output();
  return flowsynth::program_main(argc, argv, stdin, stdout, stderr);
}
